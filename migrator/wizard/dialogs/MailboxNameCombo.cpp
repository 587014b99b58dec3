/*
 * Judges typed group names and provides the mailbox-name combo, which AddString keeps in
 * case-insensitive order and HoldsString and AddMissingNames keep free of duplicate names.
 * ChosenGroupName joins a dialog's check box with its combo: unchecked means the default group,
 * checked means the combo's text as CheckGroupName judges it.
 */
#include "MailboxNameCombo.h"

#include "DialogSupport.h"
#include "WizardTypes.h"

#include <QCheckBox>
#include <QLineEdit>

GroupNameRule CheckGroupName(const QString& text, bool dominoDialog, QString* name, QString* message) {
    GroupNameRule rule = GroupNameRule::Accepted;
    // The checks run in this order and stop at the first that fails. Examples: the placeholder in
    // any case gives Missing, "   " gives Blank, 31 characters give TooLong, and "A/B" gives
    // BadCharacter.
    if (text.isEmpty() || text.compare(MAILBOX_NAME_PLACEHOLDER, Qt::CaseInsensitive) == 0) {
        rule = GroupNameRule::Missing;
        *message = dominoDialog ? GROUP_NAME_MISSING_DOMINO_DIALOG : GROUP_NAME_MISSING_DATABASE_DIALOG;
    } else if (QString(text).remove(' ').isEmpty()) {
        rule = GroupNameRule::Blank;
        *message = GROUP_NAME_BLANK;
    } else if (text.size() > GROUP_NAME_MAX_LENGTH) {
        rule = GroupNameRule::TooLong;
        *message = GROUP_NAME_TOO_LONG;
    } else {
        for (const QChar c : GROUP_NAME_FORBIDDEN)
            if (text.contains(c)) {
                rule = GroupNameRule::BadCharacter;
                *message = GROUP_NAME_BAD_CHARACTER;
                break;
            }
    }
    // A refused text leaves `name` as the caller set it; `message` is written only on refusal.
    if (rule == GroupNameRule::Accepted)
        *name = text.toUpper();
    return rule;
}

CMailboxNameCombo::CMailboxNameCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text never becomes an item; the list changes only through the class's own calls.
    setInsertPolicy(QComboBox::NoInsert);
    NameControl(this, MAILBOX_NAME_ACCESSIBLE_NAME);
}

void CMailboxNameCombo::AddString(const QString& text) {
    int at = 0;
    // The scan passes equal items too, so a new string lands after them. Example: adding "beta" to
    // ["alpha", "Gamma"] inserts it at index 1.
    while (at < count() && itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    insertItem(at, text);
}

void CMailboxNameCombo::GetEditText(QString& text) const {
    text = currentText();
}

bool CMailboxNameCombo::HoldsString(const QString& text) const {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CMailboxNameCombo::AddMissingNames(const QStringList& names) {
    for (const QString& name : names)
        if (!name.isEmpty() && !HoldsString(name))
            AddString(name);
}

void CMailboxNameCombo::SelectPlaceholder() {
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == MAILBOX_NAME_PLACEHOLDER) {
            setCurrentIndex(i);
            return;
        }
}

void CMailboxNameCombo::showPopup() {
    // Emitted before the list opens, so a listener's changes show in it.
    emit DropDownOpening();
    QComboBox::showPopup();
}

GroupNameRule ChosenGroupName(const QCheckBox* allow, const CMailboxNameCombo* combo, bool dominoDialog,
                              QString* name, QString* message) {
    *name = DEFAULT_GROUP_NAME;
    if (!allow->isChecked())
        return GroupNameRule::Accepted;
    QString text;
    combo->GetEditText(text);
    return CheckGroupName(text, dominoDialog, name, message);
}
