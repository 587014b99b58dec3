#pragma once
// CMainFrame: the wizard's one main window and the hub of the main program. It owns the database the
// folder selection step browses (path, server, group), the request of the last Export, the one Notes
// reader, the folder mapper, the current engine link, the wait dialog and the shared image list, and
// offers the operations through which the steps, dialogs and worker threads reach the Notes side. A
// run's values come only from its request; a run reaches the reader through RunSession.
//
// The reader is used by one caller at a time: every operation below that touches the reader or the
// folder mapper holds the reader lock for its whole length. A worker that holds it never waits for
// the user-interface thread (the controls the reader fills pass their calls on queued), so the
// user-interface thread waits on it only as long as the current Notes operation takes. The stop
// flags are atomic and never need the lock.
#include "DlgDominoServerFiles.h"
#include "DlgPleaseWait.h"
#include "EngineLink.h"
#include "FolderMapper.h"
#include "ImageList.h"
#include "LotusNotesReader.h"
#include "MigrationSession.h"
#include "MigrationWorker.h"
#include "WizardTypes.h"

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <vector>

class C3QuenlySaveNsfToPst;
class CDlgLargeItemPrompt;
class CDlgPleaseWait;
class CFilterAndMigrationPropertySheet;
class CPavrelEmlConverterGuiView;
class CQuenlyCommonBaseView;
class QStatusBar;
class QToolBar;

inline const QString APP_TITLE = QStringLiteral("Pavrel Migrator");
inline const QString HELP_FILE_NAME = QStringLiteral("Pavrel Migrator.html");
inline const QString MSG_HELP_MISSING_SUFFIX = QStringLiteral(" file not exist, please reinstall software.");
// The guide is there but the desktop has no program for it; %1 is the guide's full path.
inline const QString MSG_HELP_NOT_OPENED = QStringLiteral(
    "The user guide \"%1\" could not be opened: no program on this computer opens HTML files. Open it "
    "with a web browser.");
inline const QString MSG_NOTES_MISSING =
    QStringLiteral("Unable to locate Lotus notes, please install lotusnotes on this computer.");
inline const QString MSG_CLOSE_QUESTION = QStringLiteral("Are you sure you want to close the application?");
// What the status bar shows while no command's prompt is shown.
inline const QString STATUS_BAR_IDLE_TEXT = QStringLiteral("Ready");

// Command ids of the menu bar, the toolbar and the accelerators.
enum : int {
    ID_HELP_CONTENTS = 32772,
    ID_ADD_FILES = 32773,
    ID_ADD_DOMINO_FILES = 32774,
    ID_EXPORT = 32775,
    ID_ADVANCE_SETTINGS = 32776,
    ID_FILE_OPEN = 57601,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

// Makes one step page; the main view makes its three pages through these, in tab order.
using StepViewFactory = std::function<CQuenlyCommonBaseView*()>;
std::vector<StepViewFactory> DefaultStepViewFactories();

class CMainFrame;
// Set at the end of window creation; the engine link sends the frame's window with every record.
extern std::atomic<CMainFrame*> g_pMainFrame;
// Set by the Domino server dialog.
extern std::atomic<CMainFrame*> g_pDominoDialogFrame;
// The working directory when the main window was created, with one trailing "/": the help file is
// looked for there.
extern QString g_strAppFolder;

// The frame is the facade of the migration worker and the server listing of the Domino dialog.
class CMainFrame : public QMainWindow,
                   public IMigrationFacade,
                   public IDominoServerListing,
                   public IStopProcessTarget {
    Q_OBJECT
public:
    explicit CMainFrame(std::vector<StepViewFactory> stepFactories = DefaultStepViewFactories(),
                        QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the window's contents: main view, status bar, bars, Notes session, wait dialog, image
    // list, settings. False (after telling the user) when Notes cannot be found.
    bool Create();

    // Step changes. The new step's activation hook has run when these return.
    int GoToNextStep(int currentTab);
    int GoToPreviousStep(int currentTab);
    // The options sheet of an Export of `mode` (for chosen folders, of `folders` of the database the
    // folder selection step opened). True when it was finished: the run's request is then made from
    // it once (GetRunRequest).
    bool RunOptionsSheet(MigrationMode mode, const QStringList& folders = QStringList());
    // The request of the last Export whose options sheet was finished.
    const MigrationRequest& GetRunRequest() const { return m_runRequest; }

    // The database the folder selection step browses; callable from any thread.
    void SetNsfPath(const QString& path);
    QString GetNsfPath() const;
    void SetServerName(const QString& server);
    QString GetServerName() const;
    void SetGroupName(const QString& name);
    QString GetGroupName() const;
    // The last Domino server listing's failure, and the reader's error text of the last operation.
    QString GetLastErrorText() override;
    QString GetReaderErrorText() override;

    // Notes operations; each holds the reader lock while it runs.
    // `stop` is the operation's stop (NewReaderStop): it ends this operation and no other.
    bool EnumerateFolders(QStringList* folders, bool silent, const StopToken& stop);
    void ListFolderItems(IItemListWnd* list, const QString& folderPath, const StopToken& stop);
    QString GetItemPreview(LNNOTEID noteId, PreviewKind* kind, QStringList* names, QStringList* sizes);
    bool EnumerateDominoServers(QStringList* servers) override;
    bool EnumerateServerFiles(const QString& server, QStringList* paths, QStringList* names,
                              const StopToken& stop) override;
    // Any other use of the reader or the folder mapper, under the same lock.
    void WithReader(const std::function<void(CLotusNotesReader& reader, CFolderMapper& mapper)>& work);
    // A stop for one operation on the reader; the frame knows every one that is alive. A stop needs
    // no lock, so it reaches a running operation.
    StopToken NewReaderStop() override;
    // Stops every operation on the reader that is alive (other Notes work before a run, the window
    // going away).
    void StopReaderWork();

    // A run's reader, folder mapper and engine link, each operation under the frame's locks.
    CMigrationSession& RunSession() override;
    // Stops the current engine, if one was started. Callable from any thread.
    void StopEngine();

    // The wait dialog, shown and hidden for a worker; callable from any thread.
    void ShowWaitDialog(const QString& text);
    void HideWaitDialog();
    CDlgPleaseWait* GetWaitDialog() const { return m_pWaitDialog; }

    void EnableFileCommands();
    void DisableFileCommands();
    // Sets the enabled state of every command from the current step and the file-command flag.
    void UpdateCommandUI();
    QAction* GetCommand(int id) const;

    // Worker threads of the steps and dialogs. Registered threads are stopped and waited for before
    // the window goes away; a thread is never terminated.
    void RegisterWorker(QThread* thread);
    // Raises every stop flag, stops the engine and waits for every registered worker to end. Safe to
    // call more than once. From then on the window is going: IsShuttingDown is true.
    void StopAllWork();
    // True once the window's work is being stopped for good (the window closes): a run that ends now
    // shows its result on the page but asks nothing more, so no box outlives the window.
    bool IsShuttingDown() const { return m_bShuttingDown.load(); }
    // Waits for every registered worker to end, with events flowing meanwhile; raises no flag.
    void WaitForWorkers();

    // Relayed from the wait dialog's Stop: reaches the current step's stop hook.
    void OnStopProcess() override;
    void OnHelp();
    void OnAdvanceSettings();
    void OnAbout();
    // Reads the advanced settings switch into the reader's list-all-views flag.
    void ReadAdvancedSettingsFlag();

    // Members that the steps, dialogs and workers use directly (user-interface thread unless said).
    QStatusBar* m_wndStatusBar = nullptr;
    CPavrelEmlConverterGuiView* m_pMainView = nullptr;
    std::atomic<CEngineLink*> m_pEngineLink{nullptr};
    CImageList m_imageList;
    QList<FileGroup*>* m_pFileGroups = nullptr; // the first step's list; not owned
    std::atomic<qint32> m_nWizardStep{STEP_NONE};
    std::atomic<bool> m_bFileCommandsEnabled{false};
    std::atomic<bool> m_bRestart{false};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateCommands();
    void CreateBars();
    bool BuildImageList();
    void SaveCommandBars();
    void RestoreCommandBars();

    std::vector<StepViewFactory> m_stepFactories;
    mutable QMutex m_stateLock; // the browsed database's strings and the last listing error
    QString m_strNsfPath;
    QString m_strGroupName;
    QString m_strServerName;
    QString m_strLastError;

    QMutex m_readerLock;
    QMutex m_engineLock; // replacing and stopping the link
    CLotusNotesReader m_reader;
    CFolderMapper m_folderMapper;
    // The reader, the mapper and m_pEngineLink working together, under m_readerLock and m_engineLock.
    CMigrationSession m_session{m_reader, m_folderMapper, m_pEngineLink, &m_readerLock, &m_engineLock};
    MigrationRequest m_runRequest;
    QMutex m_stopsLock;
    std::vector<std::weak_ptr<CStopToken>> m_readerStops;

    CDlgPleaseWait* m_pWaitDialog = nullptr;
    // The question before a large body is previewed; the reader asks it through its interface.
    CDlgLargeItemPrompt* m_pLargeItemPrompt = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QList<QAction*> m_commands;
    QList<QPointer<QThread>> m_workers;
    QMutex m_workersLock;
    bool m_bClosing = false;
    std::atomic<bool> m_bShuttingDown{false};
};
