/*
 * The first wizard step's page: a grouped list of database files, six command buttons beside it,
 * and the Preview and Export buttons handed on to the frame. The COMMANDS table gives each button
 * its id, caption, tooltip, Ctrl key and icon, and eventFilter turns those Ctrl keys into button
 * clicks. Adding or removing files throws away m_fileGroups; OnExport builds it again from the
 * list and gives the frame a pointer to it before the options sheet runs. After each change
 * UpdateExpandCollapse makes Expand All and Collapse All follow the groups' open state, and LayOut
 * places every control from the buttons' preferred widths.
 */
#include "1QuenlyWelcomeView.h"

#include "DlgSelectDatabaseFiles.h"
#include "FileListGrid.h"
#include "MainFrame.h"
#include "OsMessageBox.h"
#include "WizardSeams.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolTip>

namespace {
// One row per command button: the id it sends, a caption whose & marks the Alt letter, its
// tooltip, the key that runs it with Ctrl, and its icon's name under :/wizard/.
struct CommandSpec {
    int id;
    const char* caption;
    const char* tooltip;
    Qt::Key key;
    const char* icon;
};
// The constructor pairs these rows with its buttons array by index, so the two must keep the same
// order, or a button gets another command's caption and id.
const CommandSpec COMMANDS[] = {
    {IDC_ADD_FILES, "&Add File(s)", "Add Local File. (Ctrl + A)", Qt::Key_A, "icon281_add_local"},
    {IDC_REMOVE_FILE, "&Remove File", "Remove selected file. (Ctrl + R)", Qt::Key_R, "icon284_remove_file"},
    {IDC_REMOVE_ALL_FILES, "Remove A&ll Files", "Remove all files. (Ctrl + L)", Qt::Key_L,
     "icon285_remove_all"},
    {IDC_ADD_DOMINO_FILES, "Add &Domino File(s)", "Add files from domino server. (Ctrl + D)", Qt::Key_D,
     "icon282_add_domino"},
    {IDC_EXPAND_ALL, "&Expand All", "Expand all groups of grid control. (Ctrl + E)", Qt::Key_E,
     "icon283_expand_all"},
    {IDC_COLLAPSE_ALL, "&Collapse All", "Collapse all groups of grid control. (Ctrl + C)", Qt::Key_C,
     "icon288_collapse_all"},
};
} // namespace

C1QuenlyWelcomeView::C1QuenlyWelcomeView(QWidget* parent) : CQuenlyCommonBaseView(parent) {
    m_pFileList = new CFileListGrid(this);
    m_pFileList->Create(this);

    QPushButton** buttons[] = {&m_pAddFiles,       &m_pRemoveFile, &m_pRemoveAllFiles,
                               &m_pAddDominoFiles, &m_pExpandAll,  &m_pCollapseAll};
    // 6 is the number of rows in COMMANDS and of entries in buttons.
    for (int i = 0; i < 6; ++i) {
        // The underlined letter of the caption presses the button with Alt; the Ctrl keys run the
        // commands as well (see eventFilter).
        auto* button = new QPushButton(QString::fromLatin1(COMMANDS[i].caption), this);
        // OnInitialUpdate reads this id back to find the button's tooltip.
        button->setProperty("commandId", COMMANDS[i].id);
        button->setIconSize(QSize(16, 16));
        button->setAutoDefault(true); // Enter presses the focused button
        // Only a starting size: LayOut gives every button its real geometry on each resize.
        button->resize(118, 23);
        *buttons[i] = button;
    }
    connect(m_pAddFiles, &QPushButton::clicked, this, [this] { OnAddFiles(); });
    connect(m_pRemoveFile, &QPushButton::clicked, this, [this] { OnRemoveFile(); });
    connect(m_pRemoveAllFiles, &QPushButton::clicked, this, [this] { OnRemoveAllFiles(); });
    connect(m_pAddDominoFiles, &QPushButton::clicked, this, [this] { OnAddDominoFiles(); });
    connect(m_pExpandAll, &QPushButton::clicked, this, [this] { OnExpandAll(); });
    connect(m_pCollapseAll, &QPushButton::clicked, this, [this] { OnCollapseAll(); });
    // A group opened or closed by its own arrow or key changes what the two buttons can do.
    connect(m_pFileList, &QTreeWidget::itemExpanded, this, [this] { UpdateExpandCollapse(); });
    connect(m_pFileList, &QTreeWidget::itemCollapsed, this, [this] { UpdateExpandCollapse(); });

    // Tab goes through the page as it reads: the command buttons of the wide layout from left to
    // right, the list, Preview, Export.
    SetTabOrder({m_pCollapseAll, m_pExpandAll, m_pAddFiles, m_pAddDominoFiles, m_pRemoveFile,
                 m_pRemoveAllFiles, m_pFileList, m_pPreviewButton, m_pNextButton});

    // Every key bound for this page or one of its children passes through eventFilter first.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter; a child created later does not.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

C1QuenlyWelcomeView::~C1QuenlyWelcomeView() {
    // The view owns the FileGroup objects that BuildFileGroups allocated.
    DiscardFileGroups();
}

// Every id in COMMANDS maps to a button; any other id gives null, and eventFilter tests for that
// before clicking.
QPushButton* C1QuenlyWelcomeView::GetCommandButton(int id) const {
    switch (id) {
    case IDC_ADD_FILES:
        return m_pAddFiles;
    case IDC_REMOVE_FILE:
        return m_pRemoveFile;
    case IDC_REMOVE_ALL_FILES:
        return m_pRemoveAllFiles;
    case IDC_ADD_DOMINO_FILES:
        return m_pAddDominoFiles;
    case IDC_EXPAND_ALL:
        return m_pExpandAll;
    case IDC_COLLAPSE_ALL:
        return m_pCollapseAll;
    default:
        return nullptr;
    }
}

// A linear search of COMMANDS; an unknown id gives an empty string.
QString C1QuenlyWelcomeView::GetToolTipText(int id) {
    for (const CommandSpec& command : COMMANDS)
        if (command.id == id)
            return QString::fromLatin1(command.tooltip);
    return QString();
}

void C1QuenlyWelcomeView::OnInitialUpdate() {
    CQuenlyCommonBaseView::OnInitialUpdate();
    m_pNextButton->setIcon(QIcon(QStringLiteral(":/wizard/tb_export.png")));
    for (const CommandSpec& command : COMMANDS)
        GetCommandButton(command.id)
            ->setIcon(QIcon(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(command.icon))));
    // The buttons' enabled state needs the list's groups, so it is set here as well.
    UpdateExpandCollapse();
    SetCurrentStep(TAB_SELECT_FILES);
    HideStopButton();
    HideExitButton();
    HideBackButton(); // nothing comes before the first step
    m_pNextButton->setText(QStringLiteral("Export"));
    for (QPushButton* button :
         {m_pAddFiles, m_pRemoveFile, m_pRemoveAllFiles, m_pAddDominoFiles, m_pExpandAll, m_pCollapseAll})
        button->setToolTip(GetToolTipText(button->property("commandId").toInt()));
}

// Messages this step handles return 1; everything else goes to the base view.
qint64 C1QuenlyWelcomeView::HandleMessage(quint32 message, quint64 wParam, qint64 lParam) {
    switch (message) {
    case WM_LOCATE_NSF:
        LocateNsfFile();
        return 1;
    case WM_ADD_DOMINO_FILES:
        OnAddDominoFiles();
        return 1;
    case WM_START_EXPORT:
        OnStepNext();
        return 1;
    default:
        return CQuenlyCommonBaseView::HandleMessage(message, wParam, lParam);
    }
}

bool C1QuenlyWelcomeView::eventFilter(QObject* watched, QEvent* event) {
    // A key that nobody takes travels up through the parents, and through this filter again; it
    // runs its command once, where it started.
    const bool onItsWayUp = event == m_pHandledKey && m_pHandledAt && watched != m_pHandledAt &&
                            watched->isWidgetType() &&
                            static_cast<QWidget*>(watched)->isAncestorOf(m_pHandledAt);
    if (event->type() == QEvent::KeyPress && !onItsWayUp) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Modifiers must be exactly Ctrl: Ctrl+Shift+A matches no command.
        if (key->modifiers() == Qt::ControlModifier) {
            for (const CommandSpec& command : COMMANDS) {
                if (key->key() != command.key)
                    continue;
                // The key is recorded even when its button is disabled, so it does not run the
                // command at an ancestor either.
                m_pHandledKey = event;
                m_pHandledAt = qobject_cast<QWidget*>(watched);
                if (QPushButton* button = GetCommandButton(command.id); button && button->isEnabled())
                    button->click();
                break;
            }
        }
    }
    // The key goes on to its receiver as it would without the step's keys.
    return CQuenlyCommonBaseView::eventFilter(watched, event);
}

void C1QuenlyWelcomeView::resizeEvent(QResizeEvent* event) {
    CQuenlyCommonBaseView::resizeEvent(event);
    LayOut();
}

void C1QuenlyWelcomeView::LayOut() {
    // Each command button gets the width its caption and icon need.
    std::array<int, 6> needed;
    // Widths are gathered in this left-to-right order, the order the buttons also take in the tab
    // order.
    const QPushButton* buttons[] = {m_pCollapseAll,    m_pExpandAll,  m_pAddFiles,
                                    m_pAddDominoFiles, m_pRemoveFile, m_pRemoveAllFiles};
    for (size_t i = 0; i < needed.size(); ++i)
        needed[i] = buttons[i]->sizeHint().width();
    const SourceStepLayout layout = GetSourceStepLayout(width(), height(), needed);
    m_pNextButton->setGeometry(layout.exportButton);
    m_pPreviewButton->setGeometry(layout.previewButton);
    m_pFileList->setGeometry(layout.list);
    m_pCollapseAll->setGeometry(layout.collapseAll);
    m_pExpandAll->setGeometry(layout.expandAll);
    m_pAddFiles->setGeometry(layout.addFiles);
    m_pAddDominoFiles->setGeometry(layout.addDominoFiles);
    m_pRemoveFile->setGeometry(layout.removeFile);
    m_pRemoveAllFiles->setGeometry(layout.removeAllFiles);
}

void C1QuenlyWelcomeView::DiscardFileGroups() {
    qDeleteAll(m_fileGroups);
    m_fileGroups.clear();
}

void C1QuenlyWelcomeView::BuildFileGroups() {
    // Starts the list's group walk from the beginning; each GetNextFileGroup call then fills one
    // new group.
    m_pFileList->ResetGroupIteration();
    for (;;) {
        auto* group = new FileGroup;
        // The group that got no data is deleted, so m_fileGroups holds only filled groups.
        if (!m_pFileList->GetNextFileGroup(group)) {
            delete group;
            break;
        }
        // Appends without clearing; OnExport calls this only while m_fileGroups is empty.
        m_fileGroups.append(group);
    }
}

void C1QuenlyWelcomeView::AddFileGroup(const FileGroup& group) {
    // Clears the built groups so that the next Export includes the new group.
    DiscardFileGroups();
    m_pFileList->AddFileGroup(group);
    UpdateExpandCollapse();
}

void C1QuenlyWelcomeView::UpdateExpandCollapse() {
    bool anyOpen = false;
    bool anyClosed = false;
    // Example: one open group and one closed group enable both buttons; an empty list enables
    // neither.
    for (int i = 0; i < m_pFileList->topLevelItemCount(); ++i)
        (m_pFileList->topLevelItem(i)->isExpanded() ? anyOpen : anyClosed) = true;
    m_pExpandAll->setEnabled(anyClosed);
    m_pCollapseAll->setEnabled(anyOpen);
}

void C1QuenlyWelcomeView::AddDominoFileGroup(const QString& groupName, const QString& server,
                                             const QStringList& paths) {
    FileGroup group;
    group.GroupName = groupName;
    for (const QString& path : paths)
        group.AddFile(path, server, FILE_KIND_REMOTE);
    // A group with no files leaves the list and the built groups as they were.
    if (group.FileCount() == 0)
        return;
    AddFileGroup(group);
    // Remove All is enabled here once the list has rows; nothing in this method disables it.
    if (m_pFileList->GetRowCount() > 0)
        m_pRemoveAllFiles->setEnabled(true);
}

void C1QuenlyWelcomeView::OnAddFiles() {
    FileGroup group;
    CDlgSelectDatabaseFiles dialog(nullptr);
    // Refilled each time, so the dialog sees the group names the list has now.
    m_groupNames.clear();
    m_pFileList->GetGroupNames(&m_groupNames);
    dialog.SetGroupNames(&m_groupNames);
    RunModalDialog(&dialog);
    // A cancelled dialog yields no files.
    dialog.CopyResult(&group);
    // Called even when nothing was chosen, which still discards the built groups.
    AddFileGroup(group);
    if (m_pFileList->GetRowCount() > 0)
        m_pRemoveAllFiles->setEnabled(true);
}

void C1QuenlyWelcomeView::OnAddDominoFiles() {
    CDlgDominoServerFiles dialog(nullptr);
    m_groupNames.clear();
    m_pFileList->GetGroupNames(&m_groupNames);
    dialog.SetGroupNames(&m_groupNames);
    // The dialog gets this view as its owner, and the chosen databases come back through
    // AddDominoFileGroup.
    dialog.SetOwner(this);
    RunModalDialog(&dialog);
}

void C1QuenlyWelcomeView::OnRemoveFile() {
    if (m_pFileList->GetRowCount() == 0) {
        OsMessageBox(MSG_LIST_EMPTY);
        UpdateExpandCollapse();
        return;
    }
    if (!m_pFileList->HasSelection()) {
        OsMessageBox(MSG_SELECT_ROW_TO_REMOVE);
        return;
    }
    DiscardFileGroups();
    // Row and count are read before removal. Example: with 5 rows and row 4 selected, 4 + 1 >= 5,
    // so the selection is cleared rather than left past the end.
    const int row = m_pFileList->GetCurrentRow();
    const int count = m_pFileList->GetRowCount();
    m_pFileList->RemoveSelectedRow();
    if (row + 1 >= count)
        m_pFileList->SelectRow(-1);
    // The last file of a group takes the group with it, the last of the list leaves nothing to open.
    UpdateExpandCollapse();
}

void C1QuenlyWelcomeView::OnRemoveAllFiles() {
    // Built groups are dropped even when the list is already empty.
    DiscardFileGroups();
    if (m_pFileList->GetRowCount() > 0)
        m_pFileList->RemoveAllRows();
    else
        OsMessageBox(MSG_LIST_EMPTY);
    UpdateExpandCollapse();
}

void C1QuenlyWelcomeView::OnExpandAll() {
    // Focus moves to the list first, so the keyboard goes on there after the click.
    m_pFileList->setFocus();
    if (m_pFileList->GetRowCount() > 0)
        m_pFileList->expandAll();
    UpdateExpandCollapse();
}

void C1QuenlyWelcomeView::OnCollapseAll() {
    if (m_pFileList->GetRowCount() > 0)
        m_pFileList->collapseAll();
    UpdateExpandCollapse();
}

void C1QuenlyWelcomeView::OnExport() {
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    if (m_pFileList->GetRowCount() == 0) {
        OsMessageBox(MSG_ADD_FILE_TO_EXPORT);
        return;
    }
    // Groups built by an earlier Export are reused while the list has not changed since.
    if (m_fileGroups.isEmpty())
        BuildFileGroups();
    // The frame keeps a pointer to this view's own list; DiscardFileGroups empties that list in
    // place rather than replacing it.
    frame->m_pFileGroups = &m_fileGroups;

    if (!frame->RunOptionsSheet(MIGRATION_MODE_ALL_FILES))
        return;

    // The row count is checked again after the sheet closes, before moving to the next step.
    if (m_pFileList->GetRowCount() == 0) {
        OsMessageBox(MSG_ADD_FILE_TO_EXPORT);
        return;
    }
    frame->GoToNextStep(TAB_SELECT_FOLDERS);
}

void C1QuenlyWelcomeView::OnPreview() {
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    QStringList row;
    if (!m_pFileList->HasSelection() || !m_pFileList->GetSelectedRow(&row)) {
        OsMessageBox(MSG_SELECT_FILE_TO_PREVIEW);
        return;
    }
    // GetSelectedRow's columns give the group, file and server in that order.
    const QString& group = row[0];
    const QString& file = row[1];
    const QString& server = row[2];
    // A case-insensitive substring test: "mail.nsf.bak" passes and "mail.ns" fails.
    if (!file.toUpper().contains(QStringLiteral(".NSF"))) {
        OsMessageBox(MSG_ENTER_NSF_FILE);
        return;
    }
    frame->SetNsfPath(file);
    frame->SetGroupName(group);
    frame->SetServerName(server);
    frame->GoToNextStep(TAB_SELECT_FILES);
}

bool C1QuenlyWelcomeView::OnStepActivate() {
    return OnActivateStep();
}

bool C1QuenlyWelcomeView::OnActivateStep() {
    CMainFrame* frame = GetMainFrame();
    if (frame) {
        frame->m_nWizardStep = STEP_SELECT_FILES;
        // exchange clears the restart flag as it reads it, so one restart request empties the list
        // only once.
        if (frame->m_bRestart.exchange(false))
            OnRemoveAllFiles();
    }
    LayOut();
    m_pFileList->show();
    m_pAddFiles->show();
    m_pRemoveFile->show();
    m_pRemoveAllFiles->show();
    for (QWidget* control : std::initializer_list<QWidget*>{m_pFileList, m_pAddFiles, m_pAddDominoFiles,
                                                            m_pRemoveFile, m_pRemoveAllFiles})
        control->setEnabled(true);
    // Each activation drops the built groups and resets the group walk, so Export builds from the
    // list as it is now.
    DiscardFileGroups();
    m_pFileList->ResetGroupIteration();
    HideBackButton();
    HideStopButton();
    m_pPreviewButton->show();
    return true;
}
