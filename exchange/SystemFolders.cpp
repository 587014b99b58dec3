/*
 * Holds the twelve pairs of Notes system folder names and the names they get on the GroupWise
 * side, and maps a single name through them.
 */
#include "SystemFolders.h"

// Built once, on the first call, and returned by reference, so every caller walks the same pairs
// in the same order.
const std::vector<SystemFolderName>& SystemFolderNameMap() {
    static const std::vector<SystemFolderName> map = {
        {QStringLiteral("($Inbox)"), QStringLiteral("Inbox")},
        {QStringLiteral("($All)"), QStringLiteral("All")},
        {QStringLiteral("($Sent)"), QStringLiteral("Sent")},
        {QStringLiteral("($Trash)"), QStringLiteral("Trash")},
        {QStringLiteral("My Contacts"), QStringLiteral("My Contacts")},
        {QStringLiteral("($Alarms)"), QStringLiteral("Alarms")},
        {QStringLiteral("($JunkMail)"), QStringLiteral("Junk Mails")},
        {QStringLiteral("($Drafts)"), QStringLiteral("Drafts")},
        {QStringLiteral("($Meetings)"), QStringLiteral("Calendar")},
        {QStringLiteral("($ToDo)"), QStringLiteral("To Do")},
        {QStringLiteral("($Journal)"), QStringLiteral("Journals")},
        {QStringLiteral("($Follow-Up)"), QStringLiteral("Follow Up")},
    };
    return map;
}

// Scans the pairs in order and returns the first exact match. "($Sent)" gives "Sent", while
// "($sent)" or "Sent" come back unchanged.
QString MapSystemFolderNameText(const QString& name) {
    for (const SystemFolderName& pair : SystemFolderNameMap())
        if (pair.notesName == name)
            return pair.groupWiseName;
    return name;
}
