/*
 * Gathers database rows of file, server and kind, each adding a mailbox name derived from its path
 * to the combo. Local rows come from the file chooser; server rows arrive through AddServerFiles,
 * called by a Domino server dialog this one opens with itself as owner. OK checks the group name
 * and then the row count, fills m_result and ends the dialog, after which the caller reads the
 * files through CopyResult. Icons, button states and the combo's names are set on the first show,
 * so group names given after construction are still offered.
 */
#include "DlgSelectDatabaseFiles.h"

#include "DialogSupport.h"
#include "DlgDominoServerFiles.h"
#include "FileChooser.h"
#include "MailboxNameCombo.h"
#include "NotesInstallation.h"
#include "SystemImageList.h"
#include "WizardSeams.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum Column { COLUMN_FILE = 0, COLUMN_SERVER = 1, COLUMN_KIND = 2 };

// Where the user's local databases lie: the data folder of the Notes installation (empty when there
// is none to read). The library throws its status instead of returning it once the reader's session
// has switched throwing on.
QString NotesDataFolder() {
    NotesInstallation installation;
    try {
        if (NotesInstallation::Load(NotesInstallation::Location(), &installation) != LNNOERROR)
            return QString();
    } catch (LNSTATUS) {
        return QString();
    }
    return installation.GetDataFolder();
}
} // namespace

CDlgSelectDatabaseFiles::CDlgSelectDatabaseFiles(QWidget* parent) : QDialog(parent) {
    setWindowTitle(DATABASE_FILES_TITLE);
    m_listFiles = new QTreeWidget;
    m_listFiles->setColumnCount(3);
    m_listFiles->setHeaderLabels(
        {QStringLiteral("Database File "), QStringLiteral("Domino Server Name"), QStringLiteral("Type")});
    m_listFiles->setColumnWidth(COLUMN_FILE, 250);
    m_listFiles->setColumnWidth(COLUMN_SERVER, 120);
    m_listFiles->setColumnWidth(COLUMN_KIND, 110);
    m_listFiles->setRootIsDecorated(false);
    m_listFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list's name for screen readers is the file column's heading text.
    NameControl(m_listFiles, m_listFiles->headerItem()->text(COLUMN_FILE));
    FitColumnsToHeadings(m_listFiles, m_listFiles->header());

    m_buttonAddLocal = new QPushButton(QStringLiteral("Add From &Local"));
    m_buttonAddDomino = new QPushButton(QStringLiteral("Add &Domino File(s)"));
    m_buttonRemoveFile = new QPushButton(QStringLiteral("&Remove File"));
    m_buttonRemoveAll = new QPushButton(QStringLiteral("Remove &All Files"));
    m_checkMailboxName = new QCheckBox(MAILBOX_NAME_CHECK_TEXT);
    m_comboMailboxName = new CMailboxNameCombo;
    // The placeholder goes in as an ordinary sorted item, so SelectPlaceholder finds it by its
    // text, not by an index.
    m_comboMailboxName->AddString(MAILBOX_NAME_PLACEHOLDER);
    m_buttonOk = new QPushButton(QStringLiteral("&Ok"));
    m_buttonOk->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("&Cancel"));

    auto* addButtons = new QHBoxLayout;
    for (QPushButton* button : {m_buttonAddLocal, m_buttonAddDomino, m_buttonRemoveFile, m_buttonRemoveAll})
        addButtons->addWidget(button);
    auto* okButtons = new QHBoxLayout;
    okButtons->addStretch();
    okButtons->addWidget(m_buttonOk);
    okButtons->addWidget(m_buttonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listFiles);
    layout->addLayout(addButtons);
    layout->addWidget(m_checkMailboxName);
    layout->addWidget(m_comboMailboxName);
    layout->addLayout(okButtons);

    connect(m_buttonAddLocal, &QPushButton::clicked, this, &CDlgSelectDatabaseFiles::OnAddFromLocal);
    connect(m_buttonAddDomino, &QPushButton::clicked, this, &CDlgSelectDatabaseFiles::OnAddDominoFiles);
    connect(m_buttonRemoveFile, &QPushButton::clicked, this, &CDlgSelectDatabaseFiles::OnRemoveFile);
    connect(m_buttonRemoveAll, &QPushButton::clicked, this, &CDlgSelectDatabaseFiles::OnRemoveAllFiles);
    connect(m_buttonOk, &QPushButton::clicked, this, &CDlgSelectDatabaseFiles::OnOk);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The combo follows the check box; OnInitDialog starts both off.
    connect(m_checkMailboxName, &QCheckBox::toggled, m_comboMailboxName, &QWidget::setEnabled);
    connect(m_comboMailboxName->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { m_comboMailboxName->GetEditText(m_strMailboxName); });
    connect(m_listFiles, &QTreeWidget::itemSelectionChanged, this, [this] {
        // With no rows, the button is left to UpdateRemoveButtons, which every handler that
        // changes the rows calls afterwards.
        if (m_listFiles->topLevelItemCount() > 0)
            m_buttonRemoveFile->setEnabled(!m_listFiles->selectedItems().isEmpty());
    });
    // Enter presses the focused button (Cancel, Add From Local), and Ok only from a control that is no
    // button.
    UseDialogKeys(this);
}

void CDlgSelectDatabaseFiles::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDlgSelectDatabaseFiles::OnInitDialog() {
    const struct {
        QPushButton* button;
        const char* icon;
    } icons[] = {{m_buttonAddLocal, "icon281_add_local"},
                 {m_buttonAddDomino, "icon282_add_domino"},
                 {m_buttonRemoveFile, "icon284_remove_file"},
                 {m_buttonRemoveAll, "icon285_remove_all"}};
    for (const auto& entry : icons) {
        // For example, the first entry loads ":/wizard/icon281_add_local.png".
        entry.button->setIcon(QIcon(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(entry.icon))));
        entry.button->setIconSize(QSize(16, 16));
    }
    m_buttonRemoveFile->setEnabled(false);
    m_buttonRemoveAll->setEnabled(false);
    if (m_pGroupNames)
        m_comboMailboxName->AddMissingNames(*m_pGroupNames);
    // With the placeholder shown and the box cleared, ChosenGroupName yields DEFAULT_GROUP_NAME
    // until the user checks the box.
    m_comboMailboxName->SelectPlaceholder();
    m_checkMailboxName->setChecked(false);
    m_comboMailboxName->setEnabled(false);
}

bool CDlgSelectDatabaseFiles::ChooseLocalFiles(QStringList* paths) {
    const QStringList chosen =
        ChooseOpenFiles(this, DATABASE_FILES_CHOOSER_TITLE, NotesDataFolder(), DATABASE_FILES_FILTER);
    for (const QString& path : chosen) {
        if (QFileInfo::exists(path))
            paths->append(path);
        else
            ShowWarning(DATABASE_FILES_MISSING);
    }
    // True only when at least one chosen file exists; callers pass an empty list.
    return !paths->isEmpty();
}

void CDlgSelectDatabaseFiles::AddRow(const QString& path, const QString& server, const QString& kind) {
    // The same path on another server, or a local file and a server database of the same path, are
    // different databases.
    for (int i = 0; i < m_listFiles->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_listFiles->topLevelItem(i);
        // Both parts compare without regard to case, and local rows hold an empty server. Example:
        // a local "C:\A.NSF" next to a local "c:\a.nsf" is refused with a warning, while the same
        // path on server "S1" gets a row of its own.
        if (row->text(COLUMN_FILE).compare(path, Qt::CaseInsensitive) == 0 &&
            row->text(COLUMN_SERVER).compare(server, Qt::CaseInsensitive) == 0) {
            ShowWarning(path + DATABASE_FILES_DUPLICATE);
            return;
        }
    }
    auto* row = new QTreeWidgetItem({path, server, kind});
    const int icon = CSystemImageList::GetFileIconIndex(path, true);
    row->setIcon(COLUMN_FILE, CSystemImageList::GetSystemImageList(true)->GetIcon(icon));
    m_listFiles->addTopLevelItem(row);
    // The derived name joins the combo only when the combo lacks it under any case.
    const QString name = MailboxNameFromPath(path);
    if (!name.isEmpty() && !m_comboMailboxName->HoldsString(name))
        m_comboMailboxName->AddString(name);
}

void CDlgSelectDatabaseFiles::UpdateRemoveButtons() {
    const bool rows = m_listFiles->topLevelItemCount() > 0;
    m_buttonRemoveAll->setEnabled(rows);
    // Remove File needs rows and at least one selected row; Remove All needs rows.
    m_buttonRemoveFile->setEnabled(rows && !m_listFiles->selectedItems().isEmpty());
}

void CDlgSelectDatabaseFiles::OnAddFromLocal() {
    QStringList paths;
    if (ChooseLocalFiles(&paths))
        for (const QString& path : paths)
            AddRow(path, QString(), FILE_KIND_LOCAL);
    // Runs even when nothing was chosen, so the buttons always match the list.
    UpdateRemoveButtons();
}

void CDlgSelectDatabaseFiles::AddServerFiles(const QString& server, const QStringList& paths) {
    for (const QString& path : paths)
        AddRow(path, server, FILE_KIND_REMOTE);
    UpdateRemoveButtons();
}

void CDlgSelectDatabaseFiles::OnAddDominoFiles() {
    // The child dialog, with this dialog as its owner, adds its checked databases through
    // AddServerFiles while it runs, so its return value is not needed.
    CDlgDominoServerFiles dialog(this);
    dialog.SetGroupNames(m_pGroupNames);
    dialog.SetOwner(this);
    RunModalDialog(&dialog);
    UpdateRemoveButtons();
}

void CDlgSelectDatabaseFiles::OnRemoveFile() {
    // The selection is copied before the loop because each delete takes its row out of the tree
    // and the selection with it.
    const QList<QTreeWidgetItem*> selected = m_listFiles->selectedItems();
    for (QTreeWidgetItem* row : selected) {
        // The row's derived name leaves the choices, even when another row derives the same name.
        const QString name = MailboxNameFromPath(row->text(COLUMN_FILE));
        // Only the first item matching without regard to case is removed.
        for (int i = 0; i < m_comboMailboxName->count(); ++i)
            if (m_comboMailboxName->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
                m_comboMailboxName->removeItem(i);
                break;
            }
        delete row;
    }
    UpdateRemoveButtons();
}

void CDlgSelectDatabaseFiles::OnRemoveAllFiles() {
    // The combo is rebuilt from the placeholder and the group names, which drops every
    // path-derived name; the check box keeps its state.
    m_listFiles->clear();
    m_comboMailboxName->clear();
    m_comboMailboxName->AddString(MAILBOX_NAME_PLACEHOLDER);
    if (m_pGroupNames)
        m_comboMailboxName->AddMissingNames(*m_pGroupNames);
    m_comboMailboxName->SelectPlaceholder();
    UpdateRemoveButtons();
}

void CDlgSelectDatabaseFiles::OnOk() {
    QString name, message;
    // False picks the database dialog's message for a missing name; an unchecked box is always
    // Accepted.
    const GroupNameRule rule =
        ChosenGroupName(m_checkMailboxName, m_comboMailboxName, false, &name, &message);
    if (rule != GroupNameRule::Accepted) {
        ShowWarning(message);
        if (rule == GroupNameRule::BadCharacter)
            m_comboMailboxName->setFocus();
        return;
    }
    // The name is judged before the rows, so a bad name warns first even when the list is empty.
    if (m_listFiles->topLevelItemCount() == 0) {
        ShowWarning(DATABASE_FILES_NONE);
        return;
    }
    m_result.GroupName = name;
    for (int i = 0; i < m_listFiles->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_listFiles->topLevelItem(i);
        // Files are appended only on a successful OK; every failed check above returns before
        // this.
        m_result.AddFile(row->text(COLUMN_FILE), row->text(COLUMN_SERVER), row->text(COLUMN_KIND));
    }
    // The dialog always ends with the cancel result; its caller copies the result either way.
    done(QDialog::Rejected);
}

void CDlgSelectDatabaseFiles::CopyResult(FileGroup* target) const {
    // The target keeps its own files; the result's three lists share each index, so file i goes
    // with server i and kind i.
    target->GroupName = m_result.GroupName;
    for (int i = 0; i < m_result.FileCount(); ++i)
        target->AddFile(m_result.Files[i], m_result.Servers[i], m_result.Kinds[i]);
}
