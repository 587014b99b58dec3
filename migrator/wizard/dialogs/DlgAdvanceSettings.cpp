/*
 * Lets the user edit the folder-name mapping. The grid's first rows are the fixed folders, named
 * from the profile, followed by the user's own Notes/GroupWise pairs from the user-folder file;
 * two check boxes are also kept in the profile. OnInitDialog fills the grid, the buttons add,
 * remove or reset rows, and Apply writes the fixed names to the profile and the user pairs to the
 * file. OK asks whether to save a grid that differs from what is stored, then stores the check
 * boxes and closes. Much of the code relies on the row order: fixed rows first, user rows from
 * FIXED_FOLDER_ROW_COUNT on.
 */
#include "DlgAdvanceSettings.h"

#include "DialogSupport.h"
#include "DlgAddUserFolder.h"
#include "OsMessageBox.h"
#include "UserFolderFile.h"
#include "WizardSeams.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// OnApply only ever clears this flag, so a caller that needs the outcome sets it to true first, as
// OnOK does.
bool g_bApplySucceeded = false;

namespace {
enum { COLUMN_DEFAULT = 0, COLUMN_NOTES = 1, COLUMN_GROUPWISE = 2, COLUMN_COUNT = 3 };

const QColor FIXED_CELL_BACKGROUND(199, 199, 199);

void Say(const QString& text, unsigned icon = MB_ICONEXCLAMATION) {
    // The box has an empty title, and its icon defaults to the exclamation mark.
    OsMessageBox(text, QString(), MB_OK | icon);
}

QString Key(const QString& section, const QString& key) {
    return section + '/' + key;
}

// Column 0 names the row's kind: on grey, and it cannot be edited. It stays readable and selectable,
// so a click on it selects its row as a click on the names does.
QTableWidgetItem* FixedCell(const QString& text) {
    auto* cell = new QTableWidgetItem(text);
    // Without ItemIsEditable the cell cannot be edited in place.
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cell->setBackground(FIXED_CELL_BACKGROUND);
    return cell;
}
} // namespace

CDlgAdvanceSettings::CDlgAdvanceSettings(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ADVANCE_SETTINGS_TITLE);
    m_checkListAllViews = new QCheckBox(ADVANCE_LIST_ALL_VIEWS);
    m_checkEditNames = new QCheckBox(ADVANCE_EDIT_NAMES);
    m_groupEditNames = new QGroupBox(ADVANCE_EDIT_GROUP);
    m_wndFolderGrid = new QTableWidget(0, COLUMN_COUNT);
    m_wndFolderGrid->setMinimumSize(414, 179);
    // Whole rows are selected, several at a time, so Remove Folder can drop more than one pair at
    // once.
    m_wndFolderGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndFolderGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndFolderGrid->verticalHeader()->hide();
    // Each row is six pixels taller than one line of the grid's font.
    m_wndFolderGrid->verticalHeader()->setDefaultSectionSize(m_wndFolderGrid->fontMetrics().height() + 6);
    // The header only names the columns: clicking it neither sorts nor selects.
    m_wndFolderGrid->horizontalHeader()->setSectionsClickable(false);
    m_wndFolderGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_wndFolderGrid->setSortingEnabled(false);
    NameControl(m_wndFolderGrid, ADVANCE_EDIT_GROUP);
    m_buttonAddUserFolder = new QPushButton(QStringLiteral("Add &User Folder"));
    m_buttonRemoveFolder = new QPushButton(QStringLiteral("&Remove Folder"));
    m_buttonUseDefault = new QPushButton(QStringLiteral("Use &Default"));
    m_buttonApply = new QPushButton(QStringLiteral("&Apply"));
    m_buttonOK = new QPushButton(QStringLiteral("&OK"));
    m_buttonOK->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("&Cancel"));

    auto* editButtons = new QVBoxLayout;
    editButtons->addWidget(m_buttonAddUserFolder);
    editButtons->addWidget(m_buttonRemoveFolder);
    editButtons->addWidget(m_buttonUseDefault);
    editButtons->addStretch();
    editButtons->addWidget(m_buttonApply);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(m_wndFolderGrid, 1);
    gridRow->addLayout(editButtons);
    auto* group = new QVBoxLayout(m_groupEditNames);
    group->addWidget(m_checkEditNames);
    group->addLayout(gridRow);
    auto* endButtons = new QHBoxLayout;
    endButtons->addStretch();
    endButtons->addWidget(m_buttonOK);
    endButtons->addWidget(m_buttonCancel);
    endButtons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_checkListAllViews);
    layout->addWidget(m_groupEditNames, 1);
    layout->addLayout(endButtons);

    // The grid and its buttons follow the box however it changes: a click, Space, or a screen reader's
    // action.
    connect(m_checkEditNames, &QCheckBox::toggled, this, &CDlgAdvanceSettings::OnEditNames);
    connect(m_buttonAddUserFolder, &QPushButton::clicked, this, &CDlgAdvanceSettings::OnAddUserFolder);
    connect(m_buttonRemoveFolder, &QPushButton::clicked, this, &CDlgAdvanceSettings::OnRemoveFolder);
    connect(m_buttonUseDefault, &QPushButton::clicked, this, &CDlgAdvanceSettings::OnUseDefault);
    connect(m_buttonApply, &QPushButton::clicked, this, &CDlgAdvanceSettings::OnApply);
    connect(m_buttonOK, &QPushButton::clicked, this, &CDlgAdvanceSettings::OnOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The grid keeps the arrow keys; Tab goes on from it to its buttons, OK and Cancel.
    UseDialogKeys(this);

    // Called last, after the connections, so the toggled signal is already connected when the
    // saved state of the check box is applied.
    OnInitDialog();
}

void CDlgAdvanceSettings::OnInitDialog() {
    m_wndFolderGrid->setHorizontalHeaderLabels(
        {ADVANCE_COLUMN_DEFAULT, ADVANCE_COLUMN_NOTES, ADVANCE_COLUMN_GROUPWISE});
    m_wndFolderGrid->setColumnWidth(COLUMN_DEFAULT, 150);
    m_wndFolderGrid->setColumnWidth(COLUMN_NOTES, 120);
    m_wndFolderGrid->setColumnWidth(COLUMN_GROUPWISE, 123);
    // Sorted-column marking on. The grid is never sorted (its header takes no clicks, and its rows keep
    // the mapping's order: the four fixed rows first, then the user's pairs as "UserFolder.txt" holds
    // them), so the mark stands on no column; the headings keep room for it.
    m_wndFolderGrid->horizontalHeader()->setSortIndicatorShown(true);
    m_wndFolderGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FitColumnsToHeadings(m_wndFolderGrid, m_wndFolderGrid->horizontalHeader());

    const auto profile = OpenProfile();
    for (int i = 0; i < FIXED_FOLDER_ROW_COUNT; ++i) {
        const FixedFolderRow& row = FIXED_FOLDER_ROWS[i];
        // A name missing from the profile defaults to its own key, the same value Use Default puts
        // back.
        m_strFixedNotesNames[i] =
            profile->value(Key(PROFILE_SECTION_FIXED_NOTES_NAMES, row.notesKey), row.notesKey).toString();
        m_strFixedGroupWiseNames[i] =
            profile->value(Key(PROFILE_SECTION_FIXED_FOLDERS, row.groupWiseKey), row.groupWiseKey).toString();
    }
    // The fixed names are kept in members and then shown as the first rows.
    for (int i = 0; i < FIXED_FOLDER_ROW_COUNT; ++i)
        AddGridRow(FIXED_FOLDER_ROWS[i].folder, m_strFixedNotesNames[i], m_strFixedGroupWiseNames[i]);

    ReadUserFolders(&m_arrUserNotesFolders, &m_arrUserGroupWiseFolders);
    // The user pairs follow the fixed rows.
    AddUserRows(m_arrUserNotesFolders, m_arrUserGroupWiseFolders);

    m_checkListAllViews->setChecked(
        profile->value(Key(PROFILE_SECTION_ADVANCED_SETTINGS, PROFILE_KEY_ADVANCED_CHECK), 0).toInt() != 0);
    m_checkEditNames->setChecked(
        profile->value(Key(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK), 0).toInt() != 0);
    // Called directly because setChecked emits no toggled signal when the box stays unchecked, and
    // the grid must still be disabled in that case.
    OnEditNames();
}

void CDlgAdvanceSettings::OnEditNames() {
    const bool on = m_checkEditNames->isChecked();
    m_wndFolderGrid->setEnabled(on);
    m_buttonUseDefault->setEnabled(on);
    m_buttonApply->setEnabled(on);
    m_buttonAddUserFolder->setEnabled(on);
    m_buttonRemoveFolder->setEnabled(on);
}

void CDlgAdvanceSettings::OnUseDefault() {
    // Every row goes, the user's pairs as well as the fixed ones, and only the fixed rows come
    // back, named by their keys. Nothing is stored until Apply or OK.
    m_wndFolderGrid->setRowCount(0);
    for (const FixedFolderRow& row : FIXED_FOLDER_ROWS)
        AddGridRow(row.folder, row.notesKey, row.groupWiseKey);
}

void CDlgAdvanceSettings::OnApply() {
    QStringList notesNames, groupWiseNames;
    for (const FixedFolderRow& row : FIXED_FOLDER_ROWS) {
        // Fixed rows are found by their first-column name; a row that is not found reads as empty
        // and so stops the save below.
        notesNames << GetFixedRowText(row.folder, COLUMN_NOTES);
        groupWiseNames << GetFixedRowText(row.folder, COLUMN_GROUPWISE);
    }
    // Only the fixed names are checked; an empty user pair is written as it is.
    for (const QString& name : notesNames + groupWiseNames) {
        // Any empty name stops Apply before anything is written.
        if (name.isEmpty()) {
            Say(ADVANCE_BLANK_NAME);
            g_bApplySucceeded = false;
            return;
        }
    }
    // The fixed rows live in the profile and are stored whatever becomes of "UserFolder.txt".
    const auto profile = OpenProfile();
    // Both lists were filled in FIXED_FOLDER_ROWS order, so index i belongs to row i.
    for (int i = 0; i < FIXED_FOLDER_ROW_COUNT; ++i)
        profile->setValue(Key(PROFILE_SECTION_FIXED_NOTES_NAMES, FIXED_FOLDER_ROWS[i].notesKey),
                          notesNames.at(i));
    for (int i = 0; i < FIXED_FOLDER_ROW_COUNT; ++i)
        profile->setValue(Key(PROFILE_SECTION_FIXED_FOLDERS, FIXED_FOLDER_ROWS[i].groupWiseKey),
                          groupWiseNames.at(i));
    profile->sync();
    // The user's pairs: when the file cannot be written the user hears what was not saved, and OK
    // keeps the dialog open with the pairs still in the grid.
    QStringList userNotes, userGroupWise;
    GetUserRows(&userNotes, &userGroupWise);
    QString error;
    if (!WriteUserFolders(userNotes, userGroupWise, &error)) {
        Say(ADVANCE_WRITE_FAILED.arg(UserFolderFilePath(), error));
        g_bApplySucceeded = false;
    }
}

void CDlgAdvanceSettings::OnOK() {
    // With the box unchecked the grid is not compared, and its changes are dropped.
    if (m_checkEditNames->isChecked()) {
        QStringList savedNotes, savedGroupWise, currentNotes, currentGroupWise;
        GetSavedFolderNames(&savedNotes, &savedGroupWise);
        GetGridFolderNames(&currentNotes, &currentGroupWise);
        // Both sides list the fixed names first and the user pairs after them, so any added,
        // removed, renamed or reordered pair counts as a change.
        if (FolderNamesDiffer(savedNotes, currentNotes) ||
            FolderNamesDiffer(savedGroupWise, currentGroupWise)) {
            const int answer =
                OsMessageBox(ADVANCE_SAVE_QUESTION, QString(), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
            // Yes saves, and closes only if Apply succeeded. No closes without saving the grid.
            // Cancel, or any other answer, keeps the dialog open.
            if (answer == IDYES) {
                g_bApplySucceeded = true;
                OnApply();
                if (!g_bApplySucceeded)
                    return;
            } else if (answer != IDNO) {
                return;
            }
        }
    }
    // The check boxes are stored whenever this point is reached, even after the user answered No.
    const auto profile = OpenProfile();
    profile->setValue(Key(PROFILE_SECTION_ADVANCED_SETTINGS, PROFILE_KEY_ADVANCED_CHECK),
                      m_checkListAllViews->isChecked() ? 1 : 0);
    profile->setValue(Key(PROFILE_SECTION_MAPPING_SWITCH, PROFILE_KEY_MAPPING_CHECK),
                      m_checkEditNames->isChecked() ? 1 : 0);
    profile->sync();
    accept();
}

void CDlgAdvanceSettings::OnAddUserFolder() {
    CDlgAddUserFolder dialog(this);
    if (RunModalDialog(&dialog) != QDialog::Accepted)
        return;
    QString notesName, groupWiseName;
    dialog.GetFolderNames(&notesName, &groupWiseName);
    // The name is compared with every row's Notes name, fixed rows included, without regard to
    // case: "inbox" is refused when a row holds "Inbox".
    if (IsNotesFolderMapped(notesName)) {
        Say(QLatin1Char('\'') + notesName + ADVANCE_ALREADY_MAPPED_SUFFIX);
        return;
    }
    // The new pair goes after all other rows.
    AddGridRow(ADVANCE_USER_ROW, notesName, groupWiseName);
}

void CDlgAdvanceSettings::OnRemoveFolder() {
    const int count = m_wndFolderGrid->rowCount();
    if (count == 0)
        return;
    // Compacts the grid in place. Each row that stays is copied down to index kept, selected user
    // rows are skipped, and the leftover rows at the end are removed.
    int kept = 0;
    // Example with four fixed rows and user rows 4, 5 and 6, where 4 and 6 are selected: row 5 is
    // copied to 4, kept ends at 5, and rows 6 and 5 are removed.
    for (int i = 0; i < count; ++i) {
        if (IsRowSelected(i) && i >= FIXED_FOLDER_ROW_COUNT)
            continue;
        // A selected fixed row stays in the grid, and each selected fixed row shows a message box
        // of its own.
        if (IsRowSelected(i))
            Say(ADVANCE_FIXED_ROWS_STAY, MB_ICONERROR);
        if (kept != i)
            MoveGridRow(kept, i);
        ++kept;
    }
    if (kept != 0 && kept < count) {
        // Rows are removed from the end, so the rows still to be removed keep their indices.
        for (int i = count - 1; i >= kept; --i)
            m_wndFolderGrid->removeRow(i);
    }
    // The selection belonged to rows that are gone or have moved.
    m_wndFolderGrid->clearSelection();
}

bool CDlgAdvanceSettings::IsRowSelected(int row) const {
    // A row counts as selected when any one of its cells is.
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        const QModelIndex index = m_wndFolderGrid->model()->index(row, column);
        if (m_wndFolderGrid->selectionModel()->isSelected(index))
            return true;
    }
    return false;
}

void CDlgAdvanceSettings::AddGridRow(const QString& fixedName, const QString& notesName,
                                     const QString& groupWiseName) {
    SetRowTexts(m_wndFolderGrid->rowCount(), {fixedName, notesName, groupWiseName}, true);
}

void CDlgAdvanceSettings::SetRowTexts(int row, const QStringList& texts, bool newRow) {
    // A new row is always appended, whatever row was passed; an existing row out of range is left
    // alone.
    if (newRow) {
        row = m_wndFolderGrid->rowCount();
        m_wndFolderGrid->insertRow(row);
    } else if (row < 0 || row >= m_wndFolderGrid->rowCount()) {
        return;
    }
    // The items are replaced, so column 0 is always a fixed cell, and any missing text becomes an
    // empty cell.
    m_wndFolderGrid->setItem(row, COLUMN_DEFAULT, FixedCell(texts.value(COLUMN_DEFAULT)));
    m_wndFolderGrid->setItem(row, COLUMN_NOTES, new QTableWidgetItem(texts.value(COLUMN_NOTES)));
    m_wndFolderGrid->setItem(row, COLUMN_GROUPWISE, new QTableWidgetItem(texts.value(COLUMN_GROUPWISE)));
}

void CDlgAdvanceSettings::GetRowTexts(int row, QStringList* texts) const {
    if (row < 0 || row >= m_wndFolderGrid->rowCount())
        return;
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        const QTableWidgetItem* cell = m_wndFolderGrid->item(row, column);
        // A cell with no item reads as empty, so a row in range always adds three entries.
        texts->append(cell ? cell->text() : QString());
    }
}

void CDlgAdvanceSettings::MoveGridRow(int target, int source) {
    QStringList texts;
    GetRowTexts(source, &texts);
    SetRowTexts(target, texts, false);
}

QString CDlgAdvanceSettings::GetFixedRowText(const QString& fixedName, int column) const {
    // Only the fixed rows are searched.
    for (int row = 0; row < FIXED_FOLDER_ROW_COUNT && row < m_wndFolderGrid->rowCount(); ++row) {
        const QTableWidgetItem* name = m_wndFolderGrid->item(row, COLUMN_DEFAULT);
        if (name && name->text() == fixedName) {
            const QTableWidgetItem* cell = m_wndFolderGrid->item(row, column);
            return cell ? cell->text() : QString();
        }
    }
    return QString();
}

void CDlgAdvanceSettings::AddUserRows(const QStringList& notesNames, const QStringList& groupWiseNames) {
    // With newRow true each pair is appended after the existing rows; a Notes name with no
    // GroupWise partner gets an empty one.
    for (int i = 0; i < notesNames.size(); ++i)
        SetRowTexts(0, {ADVANCE_USER_ROW, notesNames.at(i), groupWiseNames.value(i)}, true);
}

void CDlgAdvanceSettings::GetUserRows(QStringList* notesNames, QStringList* groupWiseNames) const {
    // Every row from FIXED_FOLDER_ROW_COUNT on is a user row; its names are appended to whatever
    // the lists already hold.
    for (int row = FIXED_FOLDER_ROW_COUNT; row < m_wndFolderGrid->rowCount(); ++row) {
        QStringList texts;
        GetRowTexts(row, &texts);
        notesNames->append(texts.value(COLUMN_NOTES));
        groupWiseNames->append(texts.value(COLUMN_GROUPWISE));
    }
}

void CDlgAdvanceSettings::GetGridFolderNames(QStringList* notesNames, QStringList* groupWiseNames) const {
    for (const FixedFolderRow& row : FIXED_FOLDER_ROWS)
        notesNames->append(GetFixedRowText(row.folder, COLUMN_NOTES));
    for (const FixedFolderRow& row : FIXED_FOLDER_ROWS)
        groupWiseNames->append(GetFixedRowText(row.folder, COLUMN_GROUPWISE));
    // The user pairs come after the fixed names, in the same layout as the lists
    // GetSavedFolderNames builds.
    GetUserRows(notesNames, groupWiseNames);
}

void CDlgAdvanceSettings::GetSavedFolderNames(QStringList* notesNames, QStringList* groupWiseNames) const {
    const auto profile = OpenProfile();
    // The defaults are the same as in OnInitDialog, so a name never saved compares equal to the
    // grid's default.
    for (const FixedFolderRow& row : FIXED_FOLDER_ROWS)
        notesNames->append(
            profile->value(Key(PROFILE_SECTION_FIXED_NOTES_NAMES, row.notesKey), row.notesKey).toString());
    for (const FixedFolderRow& row : FIXED_FOLDER_ROWS)
        groupWiseNames->append(
            profile->value(Key(PROFILE_SECTION_FIXED_FOLDERS, row.groupWiseKey), row.groupWiseKey)
                .toString());
    ReadUserFolders(notesNames, groupWiseNames);
}

bool CDlgAdvanceSettings::FolderNamesDiffer(const QStringList& saved, const QStringList& current) {
    // Pair by pair and exactly: a change only of case or of order is still what the user typed.
    return saved != current;
}

bool CDlgAdvanceSettings::IsNotesFolderMapped(const QString& notesName) const {
    for (int row = 0; row < m_wndFolderGrid->rowCount(); ++row) {
        const QTableWidgetItem* cell = m_wndFolderGrid->item(row, COLUMN_NOTES);
        // Case is ignored here, unlike in FolderNamesDiffer.
        if (cell && cell->text().compare(notesName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CDlgAdvanceSettings::WriteUserFolders(const QStringList& notesNames, const QStringList& groupWiseNames,
                                           QString* error) {
    // The result and the error text come from WriteUserFolderFile; OnApply shows that error
    // together with the file path.
    return WriteUserFolderFile(UserFolderFilePath(), notesNames, groupWiseNames, error);
}

void CDlgAdvanceSettings::ReadUserFolders(QStringList* notesNames, QStringList* groupWiseNames) {
    ReadUserFolderFile(UserFolderFilePath(), notesNames, groupWiseNames);
}
