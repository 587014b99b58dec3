#pragma once
// Asks for one user-defined folder pair of the advanced settings: a Notes folder name and the
// GroupWise folder it goes to. Both names are kept without the blanks around them.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

inline const QString ADD_USER_FOLDER_TITLE = QStringLiteral("Add User defined folder");
inline const QString ADD_USER_FOLDER_PROMPT =
    QStringLiteral("Add a Lotus Notes folder name and a destination GroupWise folder name.");
inline const QString ADD_USER_FOLDER_NOTES_LABEL = QStringLiteral("Lotus Notes Folder Name:");
inline const QString ADD_USER_FOLDER_GROUPWISE_LABEL = QStringLiteral("GroupWise Folders:");
inline const QString ADD_USER_FOLDER_NOTES_EMPTY = QStringLiteral("Lotus Notes folder name is empty.");
inline const QString ADD_USER_FOLDER_GROUPWISE_EMPTY = QStringLiteral("GroupWise folder name is empty.");
inline const QString ADD_USER_FOLDER_NOTES_BLANK =
    QStringLiteral("Please specify a valid Lotus Notes folder name.");
inline const QString ADD_USER_FOLDER_GROUPWISE_BLANK =
    QStringLiteral("Please specify a valid GroupWise folder name.");

class CDlgAddUserFolder : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAddUserFolder(QWidget* parent = nullptr);

    // The accepted pair.
    void GetFolderNames(QString* notesName, QString* groupWiseName) const;

    QLineEdit* m_editNotesFolder = nullptr;
    QLineEdit* m_editGroupWiseFolder = nullptr;
    QPushButton* m_buttonAdd = nullptr;
    QPushButton* m_buttonCancel = nullptr;

private:
    void OnAdd();

    QString m_strNotesFolderName;
    QString m_strGroupWiseFolderName;
};
