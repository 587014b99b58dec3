#pragma once
// Collects Notes databases for one GroupWise mailbox: local files chosen through the file chooser and
// databases of Domino servers through the Domino server dialog. The caller copies the result as a
// FileGroup, whatever the dialog returns: a dialog closed without a successful OK yields no files.
#include "WizardTypes.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CMailboxNameCombo;
class QCheckBox;
class QPushButton;
class QTreeWidget;

inline const QString DATABASE_FILES_TITLE = QStringLiteral("Select Lotus Notes database files");
inline const QString DATABASE_FILES_FILTER = QStringLiteral("NSF File(*.nsf)");
// The title of the file chooser of Add From Local, which opens in the Notes data folder.
inline const QString DATABASE_FILES_CHOOSER_TITLE =
    QStringLiteral("Select Lotus Notes database files (.nsf) to add");
inline const QString DATABASE_FILES_DUPLICATE = QStringLiteral(" already exist in the list.");
inline const QString DATABASE_FILES_MISSING =
    QStringLiteral("Either file or path does not exist. Please select another file.");
inline const QString DATABASE_FILES_NONE = QStringLiteral("At least one database file must be added.");

class CDlgSelectDatabaseFiles : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSelectDatabaseFiles(QWidget* parent = nullptr);

    // The names of the groups already listed; offered in the mailbox-name combo (may be null).
    void SetGroupNames(const QStringList* names) { m_pGroupNames = names; }
    // Sets the target's group name to the result's and appends the result's files.
    void CopyResult(FileGroup* target) const;
    // Rows for databases of `server` chosen in a Domino server dialog that this dialog opened.
    void AddServerFiles(const QString& server, const QStringList& paths);

    void OnAddFromLocal();
    void OnAddDominoFiles();
    void OnRemoveFile();
    void OnRemoveAllFiles();
    void OnOk();

    QTreeWidget* m_listFiles = nullptr;
    QPushButton* m_buttonAddLocal = nullptr;
    QPushButton* m_buttonAddDomino = nullptr;
    QPushButton* m_buttonRemoveFile = nullptr;
    QPushButton* m_buttonRemoveAll = nullptr;
    QCheckBox* m_checkMailboxName = nullptr;
    CMailboxNameCombo* m_comboMailboxName = nullptr;
    QPushButton* m_buttonOk = nullptr;
    QPushButton* m_buttonCancel = nullptr;
    FileGroup m_result;
    QString m_strMailboxName; // the combo's text when it last lost the focus

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The files the user picked that exist, in the chooser's order; a message for each one missing.
    bool ChooseLocalFiles(QStringList* paths);
    // A row for the database unless the list holds the same path on the same server.
    void AddRow(const QString& path, const QString& server, const QString& kind);
    void UpdateRemoveButtons();

    const QStringList* m_pGroupNames = nullptr;
    bool m_bInitialised = false;
};
