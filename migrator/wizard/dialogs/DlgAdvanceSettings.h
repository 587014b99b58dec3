#pragma once
// The advanced settings: whether the folder tree lists every view, whether folder mapping is on, and
// the folder mapping itself. The four fixed rows (Inbox, Trash, To Do, Tasks) keep their names in the
// profile; the user's own pairs live in "UserFolder.txt", read and written through UserFolderFile.h
// as the folder mapper reads it. Edits stay in the grid until Apply, or the Yes of OK, stores them.
#include "ProfileKeys.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

inline const QString ADVANCE_SETTINGS_TITLE = QStringLiteral("Advance Settings");
inline const QString ADVANCE_LIST_ALL_VIEWS = QStringLiteral("Show \"View Folders\".");
inline const QString ADVANCE_EDIT_NAMES =
    QStringLiteral("Edit Name of Lotus Notes folders to be migrated to GroupWise Mailbox.");
inline const QString ADVANCE_EDIT_GROUP = QStringLiteral("Edit Folder Name");
inline const QString ADVANCE_COLUMN_DEFAULT = QStringLiteral("Default Lotus Notes Folders");
inline const QString ADVANCE_COLUMN_NOTES = QStringLiteral("Lotus Notes Folders");
inline const QString ADVANCE_COLUMN_GROUPWISE = QStringLiteral("GroupWise Folders");
inline const QString ADVANCE_USER_ROW = QStringLiteral("User Defined Folder");
inline const QString ADVANCE_BLANK_NAME =
    QStringLiteral("Folder Name cannot be left blank. Please enter Folder Name.");
inline const QString ADVANCE_ALREADY_MAPPED_SUFFIX =
    QStringLiteral("' Lotus notes folder is already maped to a GroupWise folder.");
inline const QString ADVANCE_FIXED_ROWS_STAY = QStringLiteral("Cannot remove starting four rows.");
inline const QString ADVANCE_SAVE_QUESTION =
    QStringLiteral("Do you want to save the changes you made in Advance Settings?");
// "UserFolder.txt" could not be written (the fixed rows were stored all the same): %1 the file, %2 the
// reason.
inline const QString ADVANCE_WRITE_FAILED = QStringLiteral(
    "The user defined folders could not be saved in \"%1\" (%2). The names of the four fixed folders "
    "were saved.");

// Set by OK right before it applies; Apply clears it when it refuses to store or could not store the
// user defined folders.
extern bool g_bApplySucceeded;

class CDlgAdvanceSettings : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAdvanceSettings(QWidget* parent = nullptr);

    void OnOK();
    void OnEditNames();
    void OnUseDefault();
    void OnApply();
    void OnAddUserFolder();
    void OnRemoveFolder();

    void AddGridRow(const QString& fixedName, const QString& notesName, const QString& groupWiseName);
    // Fills row `row` with the three texts; with `newRow` a row is appended instead. A missing row
    // does nothing.
    void SetRowTexts(int row, const QStringList& texts, bool newRow);
    // Appends the three texts of the row; a missing row appends nothing.
    void GetRowTexts(int row, QStringList* texts) const;
    void MoveGridRow(int target, int source);
    // The text in `column` of the fixed row whose column 0 is `fixedName` (case counts); empty when
    // none of the four rows has that name.
    QString GetFixedRowText(const QString& fixedName, int column) const;
    void AddUserRows(const QStringList& notesNames, const QStringList& groupWiseNames);
    void GetUserRows(QStringList* notesNames, QStringList* groupWiseNames) const;
    // The names the grid holds: the four fixed rows, then the user rows.
    void GetGridFolderNames(QStringList* notesNames, QStringList* groupWiseNames) const;
    // The names stored now, in the same order.
    void GetSavedFolderNames(QStringList* notesNames, QStringList* groupWiseNames) const;
    // True when the lists differ in size or in any name at the same place, letter case included: a
    // name retyped in capitals, rows in another order and two names swapped are all changes to store.
    static bool FolderNamesDiffer(const QStringList& saved, const QStringList& current);
    // True when column 1 of any row holds the name, compared without case.
    bool IsNotesFolderMapped(const QString& notesName) const;
    static bool WriteUserFolders(const QStringList& notesNames, const QStringList& groupWiseNames,
                                 QString* error);
    static void ReadUserFolders(QStringList* notesNames, QStringList* groupWiseNames);

    QCheckBox* m_checkListAllViews = nullptr;
    QCheckBox* m_checkEditNames = nullptr;
    QGroupBox* m_groupEditNames = nullptr;
    QTableWidget* m_wndFolderGrid = nullptr;
    QPushButton* m_buttonAddUserFolder = nullptr;
    QPushButton* m_buttonRemoveFolder = nullptr;
    QPushButton* m_buttonUseDefault = nullptr;
    QPushButton* m_buttonApply = nullptr;
    QPushButton* m_buttonOK = nullptr;
    QPushButton* m_buttonCancel = nullptr;

    QStringList m_arrUserNotesFolders;
    QStringList m_arrUserGroupWiseFolders;
    QString m_strFixedNotesNames[FIXED_FOLDER_ROW_COUNT];
    QString m_strFixedGroupWiseNames[FIXED_FOLDER_ROW_COUNT];

private:
    void OnInitDialog();
    bool IsRowSelected(int row) const;
};
