/*
 * Shows two line edits, one for a Notes folder name and one for a GroupWise folder name. Add
 * checks both fields and accepts the dialog, after which GetFolderNames returns the two names
 * without the spaces around them. A name that is empty or made only of spaces shows a warning and
 * keeps the dialog open.
 */
#include "DlgAddUserFolder.h"

#include "DialogSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* PlainLabel(const QString& text) {
    auto* label = new QLabel(text);
    // Plain text, so the prompt is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Only space characters count as blanks here; a tab is part of the name.
QString WithoutBlanksAround(const QString& text) {
    int first = 0, last = int(text.size());
    // Example: "  Inbox\t " becomes "Inbox\t".
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.mid(first, last - first);
}
} // namespace

CDlgAddUserFolder::CDlgAddUserFolder(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ADD_USER_FOLDER_TITLE);
    m_editNotesFolder = new QLineEdit;
    m_editGroupWiseFolder = new QLineEdit;
    m_buttonAdd = new QPushButton(QStringLiteral("&Add"));
    // As the dialog's default button, Add is pressed by Enter.
    m_buttonAdd->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("&Cancel"));

    auto* names = new QGridLayout;
    names->addWidget(NewLabelFor(ADD_USER_FOLDER_NOTES_LABEL, m_editNotesFolder), 0, 0);
    names->addWidget(m_editNotesFolder, 0, 1);
    names->addWidget(NewLabelFor(ADD_USER_FOLDER_GROUPWISE_LABEL, m_editGroupWiseFolder), 1, 0);
    names->addWidget(m_editGroupWiseFolder, 1, 1);
    names->setColumnMinimumWidth(1, 230);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonAdd);
    buttons->addWidget(m_buttonCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(ADD_USER_FOLDER_PROMPT));
    layout->addLayout(names);
    layout->addLayout(buttons);

    connect(m_buttonAdd, &QPushButton::clicked, this, &CDlgAddUserFolder::OnAdd);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    UseDialogKeys(this);
}

// Both names stay empty until Add has accepted the dialog; both pointers must be valid.
void CDlgAddUserFolder::GetFolderNames(QString* notesName, QString* groupWiseName) const {
    *notesName = m_strNotesFolderName;
    *groupWiseName = m_strGroupWiseFolderName;
}

void CDlgAddUserFolder::OnAdd() {
    const QString notesName = m_editNotesFolder->text();
    const QString groupWiseName = m_editGroupWiseFolder->text();
    // Both fields are checked for emptiness before either is checked for spaces: a Notes name of "
    // " with an empty GroupWise name warns that the GroupWise name is empty.
    if (notesName.isEmpty()) {
        ShowWarning(ADD_USER_FOLDER_NOTES_EMPTY);
        return;
    }
    if (groupWiseName.isEmpty()) {
        ShowWarning(ADD_USER_FOLDER_GROUPWISE_EMPTY);
        return;
    }
    const QString notesTrimmed = WithoutBlanksAround(notesName);
    if (notesTrimmed.isEmpty()) {
        ShowWarning(ADD_USER_FOLDER_NOTES_BLANK);
        return;
    }
    const QString groupWiseTrimmed = WithoutBlanksAround(groupWiseName);
    if (groupWiseTrimmed.isEmpty()) {
        ShowWarning(ADD_USER_FOLDER_GROUPWISE_BLANK);
        return;
    }
    // Only the trimmed names are kept; the edits still show what was typed.
    m_strNotesFolderName = notesTrimmed;
    m_strGroupWiseFolderName = groupWiseTrimmed;
    accept();
}
