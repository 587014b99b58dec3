#pragma once
// Finds or takes Domino server names, lists the databases of the chosen server on a worker thread,
// and hands the checked ones to the dialog's owner: the source files step, or a database file dialog
// that opened this one.
#include "StopToken.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class CDlgSelectDatabaseFiles;
class CMailboxNameCombo;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

inline const QString DOMINO_FILES_TITLE = QStringLiteral("Domino Server File Selection");
inline const QString DOMINO_NO_SERVER_NAME = QStringLiteral("Please provide domino server name to add.");
inline const QString DOMINO_SERVER_LISTED = QStringLiteral(" Domino Server already exist in the list.");
inline const QString DOMINO_SEARCH_QUESTION =
    QStringLiteral("The enumeration of server information can take several minutes.\r\n\r\nDo you want to "
                   "enumerate the server now?");
inline const QString DOMINO_SEARCHING = QStringLiteral("Please wait enumerating server");
inline const QString DOMINO_LISTING = QStringLiteral("Please wait while finding NSF file in server");
inline const QString DOMINO_STOP_QUESTION = QStringLiteral("Are you sure you want to stop current process ?");
inline const QString DOMINO_NO_FILE_CHECKED = QStringLiteral("Please select file from the list.");
inline const QString DOMINO_FILES_ADDED = QStringLiteral(
    "Selected Files are added, If you want to select files from other Domino Server then click on that "
    "Domino "
    "Server Name in the list or click on Finish button to proceed with the Migration process.");
inline const QString DOMINO_WAIT_FOR_SEARCH = QStringLiteral("Please wait while searching finish.");
inline const QString DOMINO_SERVER_LIST_HEADING = QStringLiteral("Domino Server Name(s)");
inline const QString DOMINO_DATABASE_LIST_HEADING = QStringLiteral("Domino Server nsf Files");
// Names for screen readers of the controls that show no text of their own.
inline const QString DOMINO_SERVER_ENTRY_NAME = QStringLiteral("Domino Server Name");
inline const QString DOMINO_ANIMATION_NAME = QStringLiteral("Search progress");

// The server and database listing as the dialog's workers reach it. The main frame provides it; the
// calls run on a worker thread.
class IDominoServerListing {
public:
    virtual ~IDominoServerListing() = default;
    // Names of the servers the installation knows, on a reader of its own (never the main reader).
    virtual bool EnumerateDominoServers(QStringList* servers) = 0;
    // The databases of `server` on the main reader; `stop` ends the listing early.
    virtual bool EnumerateServerFiles(const QString& server, QStringList* paths, QStringList* names,
                                      const StopToken& stop) = 0;
    virtual QString GetLastErrorText() = 0;
    virtual QString GetReaderErrorText() = 0;
    // A stop for one listing.
    virtual StopToken NewReaderStop() = 0;
};

// The listing that new dialogs use; the main frame sets it when it is created.
void SetDominoServerListing(IDominoServerListing* listing);
IDominoServerListing* GetDominoServerListing();

// The source files step takes the chosen databases as a group of its own.
class IDominoFileGroupOwner {
public:
    virtual ~IDominoFileGroupOwner() = default;
    virtual void AddDominoFileGroup(const QString& groupName, const QString& server,
                                    const QStringList& paths) = 0;
};

// The server whose databases the listing worker lists; written before the worker starts.
extern QString g_strDominoServer;

class CDlgDominoServerFiles : public QDialog {
    Q_OBJECT
public:
    explicit CDlgDominoServerFiles(QWidget* parent = nullptr);
    // Waits for a running worker (a listing is asked to stop first); never leaves the main reader's
    // stop flag raised.
    ~CDlgDominoServerFiles() override;

    void SetGroupNames(const QStringList* names) { m_pGroupNames = names; }
    // Owner kind 1: the source files step.
    void SetOwner(IDominoFileGroupOwner* view);
    // Owner kind 0: a database file dialog; the files join its mailbox, so there is no name here.
    void SetOwner(CDlgSelectDatabaseFiles* dialog);
    // Another listing than the one set for the program (tests).
    void SetListing(IDominoServerListing* listing) { m_pListing = listing; }

    bool IsBusy() const { return m_bBusy; }

    void OnAddDominoServer();
    void OnSearchDominoServer();
    // Lists the databases of the selected server (empties the list when none is selected).
    void OnServerClick();
    void OnStop();
    void OnAdd();
    void OnSelectAll(bool check);

    QLineEdit* m_editServer = nullptr;
    QPushButton* m_buttonAddServer = nullptr;
    QTreeWidget* m_listServers = nullptr;
    QPushButton* m_buttonSearch = nullptr;
    QPushButton* m_buttonStop = nullptr;
    QLabel* m_labelStatus = nullptr;
    QProgressBar* m_animation = nullptr;
    QTreeWidget* m_listDatabases = nullptr;
    QPushButton* m_buttonSelectAll = nullptr;
    QPushButton* m_buttonUnselectAll = nullptr;
    QCheckBox* m_checkMailboxName = nullptr;
    CMailboxNameCombo* m_comboMailboxName = nullptr;
    QPushButton* m_buttonAdd = nullptr;
    QPushButton* m_buttonFinish = nullptr;
    int m_nOwnerKind = 1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape and the close box: the dialog ends, unless a worker runs.
    void reject() override;
    // The server list lists a server on a click (once the mouse button is let go), Enter or Space;
    // a click on its empty space selects no server.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Work { None, Search, Listing };

    void OnInitDialog();
    void SetBusyLook(bool busy);
    void StartWorker(Work work);
    void OnWorkerFinished();
    void OnMailboxDropDown();
    void EndWorker();
    void OnServerSelectionChanged();
    // A key pressed in the server list; true when the list must not see it.
    bool ServerListKey(QKeyEvent* event);
    // Selects the server that was selected when the running worker started.
    void RestoreServerSelection();

    IDominoServerListing* m_pListing = nullptr;
    const QStringList* m_pGroupNames = nullptr;
    IDominoFileGroupOwner* m_pOwnerView = nullptr;
    CDlgSelectDatabaseFiles* m_pOwnerDialog = nullptr;
    bool m_bInitialised = false;
    bool m_bBusy = false;
    Work m_work = Work::None;
    std::unique_ptr<QThread> m_pWorker;
    StopToken m_listingStop;   // the stop of the database listing that runs, if one does
    QString m_strListedServer; // the server whose databases the list shows
    QString m_strHeldServer;   // the server selected while a worker runs
    bool m_bPressing = false;  // a mouse button is down on the server list
    bool m_bSelectingQuietly = false; // the dialog itself changes the server list's selection
    // Written by the worker, read once it has finished.
    QStringList m_results;
};
