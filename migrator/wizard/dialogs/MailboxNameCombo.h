#pragma once
// The mailbox-name combo box of the database file and Domino server dialogs, and the rules a typed
// mailbox (group) name must pass.
#include <QComboBox>
#include <QString>
#include <QStringList>

class QCheckBox;

inline const QString MAILBOX_NAME_PLACEHOLDER =
    QStringLiteral("-- Select or Add Novell GroupWise Mailbox name --");
inline const QString MAILBOX_NAME_CHECK_TEXT =
    QStringLiteral("Allow user to select or add GroupWise MailBox name.");
// The combo's name for screen readers: what the check box above it says it holds.
inline const QString MAILBOX_NAME_ACCESSIBLE_NAME = QStringLiteral("GroupWise MailBox name");

inline const QString GROUP_NAME_MISSING_DATABASE_DIALOG =
    QStringLiteral("Select or Add Novell GroupWise Mailbox name.");
inline const QString GROUP_NAME_MISSING_DOMINO_DIALOG =
    QStringLiteral("Please select or add Novell GroupWise Mailbox name.");
inline const QString GROUP_NAME_BLANK = QStringLiteral("Please add a valid Novell GroupWise Mailbox name.");
inline const QString GROUP_NAME_TOO_LONG = QStringLiteral("Group name cannot exceed 30 character length.");
inline constexpr int GROUP_NAME_MAX_LENGTH = 30;
// The characters a group name may not hold, in the order the message lists them.
inline const QString GROUP_NAME_FORBIDDEN = QStringLiteral("\\/:*?\"<>|");
inline const QString GROUP_NAME_BAD_CHARACTER =
    QStringLiteral("A Group name cannot contain any of the following characters:\n\r ") +
    GROUP_NAME_FORBIDDEN;

enum class GroupNameRule { Accepted, Missing, Blank, TooLong, BadCharacter };

// Checks a typed group name. Accepted: `name` receives it in upper case. Otherwise `message` receives
// the text to show, which for a missing name depends on the dialog.
GroupNameRule CheckGroupName(const QString& text, bool dominoDialog, QString* name, QString* message);

class CMailboxNameCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CMailboxNameCombo(QWidget* parent = nullptr);

    // Adds a string at its place in the sorted list (case does not decide the order).
    void AddString(const QString& text);
    // The text of the edit field.
    void GetEditText(QString& text) const;
    // Whether the list holds `text`, compared without regard to case.
    bool HoldsString(const QString& text) const;
    // Adds each non-empty name the list does not hold yet.
    void AddMissingNames(const QStringList& names);
    void SelectPlaceholder();
    void showPopup() override;

signals:
    // The drop-down is about to open: a dialog may rebuild the list first.
    void DropDownOpening();
};

// The group a dialog's files join: DEFAULT_GROUP_NAME while `allow` (the dialog's check box for
// choosing a mailbox name) is unchecked, otherwise the combo's text as CheckGroupName judges it.
GroupNameRule ChosenGroupName(const QCheckBox* allow, const CMailboxNameCombo* combo, bool dominoDialog,
                              QString* name, QString* message);
