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

QString Folders(int count) {
    return count == 1 ? QStringLiteral("1 folder") : QStringLiteral("%1 folders").arg(count);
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
    deleted += other.deleted;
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
    totals.deleted = deleted;
    totals.notMigrated = NotMigratedCount();
    totals.incomplete = int(incomplete.size());
    return totals;
}

AccountTotals DatabaseAccount::Totals() const {
    AccountTotals totals;
    for (const FolderAccount& folder : folders)
        totals += folder.Totals();
    // Documents no folder lists, and the items of a database the run never reached, are items the run
    // had to carry and did not.
    const int missing = int(inNoFolder.size()) + notReached;
    totals.listed += missing;
    totals.notMigrated += missing;
    return totals;
}

int DatabaseAccount::FoldersRead() const {
    return Sum(folders, [](const FolderAccount& f) { return f.read ? 1 : 0; });
}

bool DatabaseAccount::IsWhole() const {
    if (!error.isEmpty() || !stopped.isEmpty() || !inNoFolder.isEmpty() || notReached > 0)
        return false;
    for (const FolderAccount& folder : folders)
        if (!folder.IsWhole())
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
int PlacedElsewhere(const DatabaseAccount& database) {
    return Sum(database.folders, [](const FolderAccount& f) { return f.placedElsewhere ? 1 : 0; });
}

// The items that did reach the mailbox, in a folder other than their own.
int WrittenElsewhere(const DatabaseAccount& database) {
    return Sum(database.folders, [](const FolderAccount& f) { return f.placedElsewhere ? f.written : 0; });
}

// Folders that were meant to be read and could not be (a folder the run did not reach is counted
// with its items, and the database's own line tells why).
int FoldersNotRead(const DatabaseAccount& database) {
    return Sum(database.folders, [](const FolderAccount& f) {
        return !f.notRead.isEmpty() && !f.notRead.startsWith(REASON_NOT_REACHED_PREFIX) ? 1 : 0;
    });
}

// The sentences shared by a run and a database: items not migrated, items without a part, folders
// placed elsewhere or not read.
QStringList ItemShortfalls(const AccountTotals& totals, int placedElsewhere, int writtenElsewhere,
                           int notRead) {
    QStringList parts;
    if (totals.notMigrated > 0)
        parts << QStringLiteral("%1 of %2 could not be migrated")
                     .arg(totals.notMigrated)
                     .arg(Items(totals.ToCarry()));
    if (totals.incomplete > 0)
        parts << QStringLiteral("%1 %2 migrated without a part (a value, a body or an attachment)")
                     .arg(Items(totals.incomplete), Was(totals.incomplete));
    if (placedElsewhere > 0) {
        QString text = QStringLiteral("%1 could not be made in the mailbox").arg(Folders(placedElsewhere));
        if (writtenElsewhere > 0)
            text += QStringLiteral("; %1 of their items went to another folder").arg(writtenElsewhere);
        parts << text;
    }
    if (notRead > 0)
        parts << QStringLiteral("%1 could not be read").arg(Folders(notRead));
    return parts;
}

QString Sentence(const QStringList& parts) {
    if (parts.isEmpty())
        return QString();
    QString text = parts.join(QStringLiteral("; ")) + QLatin1Char('.');
    text[0] = text[0].toUpper();
    return text;
}

// A database none of whose items arrived: it could not be opened, its engine did not start, the run
// never reached it, or the engine refused everything it was given.
bool NothingArrived(const DatabaseAccount& database) {
    if (!database.error.isEmpty())
        return true;
    const AccountTotals totals = database.Totals();
    return totals.written == 0 && totals.notMigrated > 0;
}
} // namespace

QString RunShortfallText(const RunAccount& account) {
    int placed = 0;
    int writtenElsewhere = 0;
    int notRead = 0;
    int nothingArrived = 0;
    int stopped = 0;
    for (const DatabaseAccount& database : account.databases) {
        placed += PlacedElsewhere(database);
        writtenElsewhere += WrittenElsewhere(database);
        notRead += FoldersNotRead(database);
        nothingArrived += NothingArrived(database) ? 1 : 0;
        stopped += database.stopped.isEmpty() ? 0 : 1;
    }
    QStringList parts = ItemShortfalls(account.Totals(), placed, writtenElsewhere, notRead);
    const int databases = int(account.databases.size());
    if (nothingArrived > 0)
        parts << QStringLiteral("%1 of %2 %3 could not be migrated")
                     .arg(nothingArrived)
                     .arg(databases)
                     .arg(databases == 1 ? QStringLiteral("database") : QStringLiteral("databases"));
    if (stopped > 0 && parts.isEmpty())
        parts << QStringLiteral("the run ended before every item was migrated");
    return Sentence(parts);
}

QString DatabaseShortfallText(const DatabaseAccount& database) {
    QStringList parts;
    if (!database.error.isEmpty())
        parts << PrintableText(database.error);
    parts << ItemShortfalls(database.Totals(), PlacedElsewhere(database), WrittenElsewhere(database),
                            FoldersNotRead(database));
    if (!database.stopped.isEmpty())
        parts << DatabaseProgressText(database);
    return Sentence(parts);
}

QString DatabaseProgressText(const DatabaseAccount& database) {
    const AccountTotals totals = database.Totals();
    return QStringLiteral("%1 of %2 written, folder %3 of %4")
        .arg(totals.written)
        .arg(Items(totals.ToCarry()))
        .arg(database.FoldersRead())
        .arg(database.foldersListed);
}

QString PlacementText(const FolderAccount& folder) {
    QString placedIn = folder.placedIn;
    while (placedIn.endsWith(QLatin1Char('\\')))
        placedIn.chop(1);
    const QString where = placedIn.isEmpty() ? QStringLiteral("the mailbox root")
                                             : QLatin1Char('"') + PrintableText(placedIn) + QLatin1Char('"');
    QString text =
        QStringLiteral("the folder could not be made (%1)").arg(PrintableText(folder.placementReason));
    // Only what the store took went anywhere: items it refused as well were written nowhere.
    if (folder.written == 0)
        return text + QStringLiteral("; none of its items could be written");
    return text + QStringLiteral("; %1 %2 written into %3 instead")
                      .arg(Items(folder.written), Was(folder.written), where);
}

QString PrintableText(const QString& text) {
    QString printable;
    printable.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == '\\' || (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0) &&
                             code != 0x2028 && code != 0x2029)) {
            printable += c;
            continue;
        }
        switch (code) {
        case '\n':
            printable += QStringLiteral("\\n");
            break;
        case '\r':
            printable += QStringLiteral("\\r");
            break;
        case '\t':
            printable += QStringLiteral("\\t");
            break;
        default:
            printable += QStringLiteral("\\x%1").arg(int(code), code > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
        }
    }
    return printable;
}
