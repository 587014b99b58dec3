#pragma once
// Step 1: the source databases. The user lists Notes databases under GroupWise mailbox (group) names,
// then either exports every listed database (the options sheet, then the migration step) or opens
// one in the folder selection step.
#include "DlgDominoServerFiles.h"
#include "QuenlyCommonBaseView.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class CFileListGrid;
class QPushButton;

inline const QString MSG_ADD_FILE_TO_EXPORT =
    QStringLiteral("Please add file to convert and then click on Export button.");
inline const QString MSG_SELECT_FILE_TO_PREVIEW =
    QStringLiteral("Please select file from list to see preview.");
inline const QString MSG_ENTER_NSF_FILE = QStringLiteral("Please enter .NSF file.");
inline const QString MSG_LIST_EMPTY = QStringLiteral("List is empty.");
inline const QString MSG_SELECT_ROW_TO_REMOVE = QStringLiteral("Please select a row to remove.");

// Command ids of the step's own buttons.
enum : int {
    IDC_ADD_FILES = 100,
    IDC_REMOVE_FILE = 200,
    IDC_REMOVE_ALL_FILES = 300,
    IDC_ADD_DOMINO_FILES = 500,
    IDC_EXPAND_ALL = 600,
    IDC_COLLAPSE_ALL = 700,
};

class C1QuenlyWelcomeView : public CQuenlyCommonBaseView, public IDominoFileGroupOwner {
    Q_OBJECT
public:
    explicit C1QuenlyWelcomeView(QWidget* parent = nullptr);
    ~C1QuenlyWelcomeView() override;

    void OnInitialUpdate() override;
    bool OnStepActivate() override;
    void OnStepNext() override { OnExport(); }
    void OnStepPreview() override { OnPreview(); }
    qint64 HandleMessage(quint32 message, quint64 wParam = 0, qint64 lParam = 0) override;

    // Ctrl+O on this step: the choice of local database files.
    virtual void LocateNsfFile() { OnAddFiles(); }
    // The Domino server dialog's databases, as a group of their own.
    void AddDominoFileGroup(const QString& groupName, const QString& server,
                            const QStringList& paths) override;
    // Turns the list into the groups a run reads, in list order.
    void BuildFileGroups();

    void OnAddFiles();
    void OnAddDominoFiles();
    void OnRemoveFile();
    void OnRemoveAllFiles();
    void OnExpandAll();
    void OnCollapseAll();
    void OnExport();
    void OnPreview();
    bool OnActivateStep();

    QPushButton* GetCommandButton(int id) const;
    // The tooltip of a child by its command id; "" for any other id.
    static QString GetToolTipText(int id);

    CFileListGrid* m_pFileList = nullptr;
    QList<FileGroup*> m_fileGroups; // built by Export, read by the migration through the frame
    QStringList m_groupNames;       // handed to the add-files dialogs

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Any change to the list makes the built groups stale: the next Export builds them again.
    void DiscardFileGroups();
    // Expand All is enabled while a group of the list is closed, Collapse All while one is open:
    // neither is offered where it has nothing to do (an empty list, every group already so).
    void UpdateExpandCollapse();
    void LayOut();
    void AddFileGroup(const FileGroup& group);

    QPushButton* m_pAddFiles = nullptr;
    QPushButton* m_pRemoveFile = nullptr;
    QPushButton* m_pRemoveAllFiles = nullptr;
    QPushButton* m_pAddDominoFiles = nullptr;
    QPushButton* m_pExpandAll = nullptr;
    QPushButton* m_pCollapseAll = nullptr;
    const QEvent* m_pHandledKey = nullptr; // the last key that ran a command, and where
    QPointer<QWidget> m_pHandledAt;
};
