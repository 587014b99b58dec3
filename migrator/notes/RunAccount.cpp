#include "RunAccount.h"

#include <numeric>

namespace {
template <typename List, typename Count> int Sum(const List& list, Count count) {
    return std::accumulate(list.begin(), list.end(), 0,
                           [&](int total, const auto& element) { return total + count(element); });
}

QString Items(int count) {
    return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
}

QString Was(int count) {
    return count == 1 ? QStringLiteral("was") : QStringLiteral("were");
}
} // namespace

bool FolderAccount::IsWhole() const {
    return notRead.isEmpty() && read && !placedElsewhere && NotMigratedCount() == 0 && incomplete.isEmpty();
}

AccountTotals& AccountTotals::operator+=(const AccountTotals& other) {
    listed += other.listed;
    written += other.written;
    leftOut += other.leftOut;
    alreadyWritten += other.alreadyWritten;
    notMigrated += other.notMigrated;
    incomplete += other.incomplete;
    return *this;
}

AccountTotals FolderAccount::Totals() const {
    AccountTotals totals;
    totals.listed = listed;
    totals.written = written;
    totals.leftOut = leftOut;
    totals.alreadyWritten = alreadyWritten;
    totals.notMigrated = NotMigratedCount();
    totals.incomplete = int(incomplete.size());
    return totals;
}

AccountTotals DatabaseAccount::Totals() const {
    AccountTotals totals;
    for (const FolderAccount& folder : folders)
        totals += folder.Totals();
    return totals;
}

int DatabaseAccount::FoldersRead() const {
    return Sum(folders, [](const FolderAccount& f) { return f.read ? 1 : 0; });
}

bool DatabaseAccount::IsWhole() const {
    if (!error.isEmpty() || !stopped.isEmpty())
        return false;
    // A folder left out on purpose (not chosen) takes nothing from the database's being whole.
    for (const FolderAccount& folder : folders)
        if (folder.notRead != REASON_NOT_CHOSEN_ALL && !folder.IsWhole())
            return false;
    return true;
}

FolderAccount& DatabaseAccount::AddFolder(const QString& notesFolder) {
    FolderAccount folder;
    folder.notesFolder = notesFolder;
    folders.append(folder);
    return folders.last();
}

AccountTotals RunAccount::Totals() const {
    AccountTotals totals;
    for (const DatabaseAccount& database : databases)
        totals += database.Totals();
    return totals;
}

int RunAccount::DatabasesNotWhole() const {
    return Sum(databases, [](const DatabaseAccount& d) { return d.IsWhole() ? 0 : 1; });
}
bool RunAccount::IsWhole() const {
    return DatabasesNotWhole() == 0;
}

DatabaseAccount& RunAccount::AddDatabase(const QString& path, const QString& server,
                                         const QString& mailboxName) {
    DatabaseAccount database;
    database.path = path;
    database.server = server;
    database.mailboxName = mailboxName;
    databases.append(database);
    return databases.last();
}

namespace {
// The sentences shared by a run and a database: items not migrated, items without a part, folders
// placed elsewhere or not read.
QStringList ItemShortfalls(int listed, int notMigrated, int incomplete, int placedElsewhere, int notRead) {
    QStringList parts;
    if (notMigrated > 0)
        parts << QStringLiteral("%1 of %2 could not be migrated").arg(notMigrated).arg(Items(listed));
    if (incomplete > 0)
        parts << QStringLiteral("%1 %2 migrated without a part (a value, a body or an attachment)")
                     .arg(Items(incomplete), Was(incomplete));
    if (placedElsewhere > 0)
        parts << QStringLiteral("%1 could not be made in the mailbox; %2 items went to another folder")
                     .arg(placedElsewhere == 1 ? QStringLiteral("1 folder")
                                               : QStringLiteral("%1 folders").arg(placedElsewhere),
                          placedElsewhere == 1 ? QStringLiteral("its") : QStringLiteral("their"));
    if (notRead > 0)
        parts << QStringLiteral("%1 could not be read")
                     .arg(notRead == 1 ? QStringLiteral("1 folder")
                                       : QStringLiteral("%1 folders").arg(notRead));
    return parts;
}

int PlacedElsewhere(const DatabaseAccount& database) {
    return Sum(database.folders, [](const FolderAccount& f) { return f.placedElsewhere ? 1 : 0; });
}

// Folders that were meant to be read and were not (neither left out by choice nor cut off by a stop,
// which the database's own line tells).
int FoldersNotRead(const DatabaseAccount& database) {
    if (!database.stopped.isEmpty())
        return 0;
    return Sum(database.folders, [](const FolderAccount& f) {
        return !f.notRead.isEmpty() && f.notRead != REASON_NOT_CHOSEN_ALL ? 1 : 0;
    });
}

QString Sentence(const QStringList& parts) {
    if (parts.isEmpty())
        return QString();
    QString text = parts.join(QStringLiteral("; ")) + QLatin1Char('.');
    text[0] = text[0].toUpper();
    return text;
}
} // namespace

QString RunShortfallText(const RunAccount& account) {
    int placed = 0;
    int notRead = 0;
    int notOpened = 0;
    int stopped = 0;
    for (const DatabaseAccount& database : account.databases) {
        placed += PlacedElsewhere(database);
        notRead += FoldersNotRead(database);
        notOpened += database.error.isEmpty() ? 0 : 1;
        stopped += database.stopped.isEmpty() ? 0 : 1;
    }
    const AccountTotals totals = account.Totals();
    QStringList parts = ItemShortfalls(totals.listed, totals.notMigrated, totals.incomplete, placed, notRead);
    const int databases = int(account.databases.size());
    if (notOpened > 0)
        parts << QStringLiteral("%1 of %2 %3 could not be migrated")
                     .arg(notOpened)
                     .arg(databases)
                     .arg(databases == 1 ? QStringLiteral("database") : QStringLiteral("databases"));
    if (stopped > 0 && parts.isEmpty())
        parts << QStringLiteral("the run ended before every item was migrated");
    return Sentence(parts);
}

QString DatabaseShortfallText(const DatabaseAccount& database) {
    QStringList parts;
    if (!database.error.isEmpty())
        parts << database.error;
    const AccountTotals totals = database.Totals();
    parts << ItemShortfalls(totals.listed, totals.notMigrated, totals.incomplete, PlacedElsewhere(database),
                            FoldersNotRead(database));
    if (!database.stopped.isEmpty())
        parts << DatabaseProgressText(database);
    return Sentence(parts);
}

QString DatabaseProgressText(const DatabaseAccount& database) {
    const AccountTotals totals = database.Totals();
    return QStringLiteral("%1 of %2 written, folder %3 of %4")
        .arg(totals.written)
        .arg(Items(totals.listed))
        .arg(database.FoldersRead())
        .arg(database.foldersListed);
}
