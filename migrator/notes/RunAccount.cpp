#include "RunAccount.h"

#include <algorithm>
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
    if (!error.isEmpty() || !stopped.isEmpty() || !inNoFolder.isEmpty() || notReached > 0 ||
        !documentsError.isEmpty())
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

// Entries not migrated from their folder whose document was written from another folder all the
// same, and those that name no document the run missed.
int EntriesWrittenElsewhere(const DatabaseAccount& database) {
    return Sum(database.folders, [](const FolderAccount& f) {
        return int(std::count_if(f.notMigrated.begin(), f.notMigrated.end(),
                                 [](const AccountItem& item) { return item.writtenElsewhere; }));
    });
}

// Items the engine had and never answered for: not migrated as far as the run knows, though they
// may be in the mailbox.
int MayBeInMailbox(const DatabaseAccount& database) {
    return Sum(database.folders, [](const FolderAccount& f) {
        return int(std::count_if(f.notMigrated.begin(), f.notMigrated.end(),
                                 [](const AccountItem& item) { return item.mayBeInMailbox; }));
    });
}

int EntriesNotMigrated(const DatabaseAccount& database) {
    return Sum(database.folders, [](const FolderAccount& f) { return int(f.notMigrated.size()); });
}

QString Counted(int count, const QString& one, const QString& many) {
    return count == 1 ? QStringLiteral("1 ") + one : QStringLiteral("%1 ").arg(count) + many;
}

// What the sentences count, summed over the databases they speak of.
struct Shortfall {
    // Databases run whole: their documents, each once.
    int documents = 0;
    int documentsNotMigrated = 0;
    // Entries that failed in their folder while their document arrived through another folder, and
    // those that failed while no document of their database is missing (an entry whose note ID
    // could not be read, one that names a note the database does not hold).
    int entriesWrittenElsewhere = 0;
    int entriesNoDocumentMissing = 0;
    // Databases run whole whose documents could not be counted: the entries of their folders.
    AccountTotals folderEntries;
    // Runs of chosen folders: the entries of those folders.
    AccountTotals chosenEntries;
    int incomplete = 0;
    int mayBeInMailbox = 0;
    int placedElsewhere = 0;
    int writtenElsewhere = 0;
    int foldersNotRead = 0;
    int documentsUncounted = 0;
    QString uncountedReason; // the sentence of one database says why

    void Add(const DatabaseAccount& database) {
        const AccountTotals totals = database.Totals();
        incomplete += totals.incomplete;
        mayBeInMailbox += MayBeInMailbox(database);
        placedElsewhere += PlacedElsewhere(database);
        writtenElsewhere += WrittenElsewhere(database);
        foldersNotRead += FoldersNotRead(database);
        if (database.CountsDocuments()) {
            documents += database.documents;
            documentsNotMigrated += database.documentsNotMigrated;
            const int elsewhere = EntriesWrittenElsewhere(database);
            entriesWrittenElsewhere += elsewhere;
            if (database.documentsNotMigrated == 0)
                entriesNoDocumentMissing += EntriesNotMigrated(database) - elsewhere;
            return;
        }
        if (database.wholeDatabase) {
            folderEntries += totals;
            if (!database.documentsError.isEmpty()) {
                ++documentsUncounted;
                uncountedReason = database.documentsError;
            }
        } else {
            chosenEntries += totals;
        }
    }

    // `ownSentence`: the sentence of one database, which says why its documents were not counted.
    QStringList Parts(bool ownSentence = false) const {
        QStringList parts;
        if (documentsNotMigrated > 0)
            parts << QStringLiteral("%1 of %2 could not be migrated")
                         .arg(documentsNotMigrated)
                         .arg(Counted(documents, QStringLiteral("document"), QStringLiteral("documents")));
        if (entriesWrittenElsewhere > 0)
            parts << (entriesWrittenElsewhere == 1
                          ? QStringLiteral("1 folder entry could not be migrated, its document arrived "
                                           "through another folder")
                          : QStringLiteral("%1 folder entries could not be migrated, their documents "
                                           "arrived through other folders")
                                .arg(entriesWrittenElsewhere));
        if (entriesNoDocumentMissing > 0)
            parts << QStringLiteral("%1 could not be migrated, though no document is missing")
                         .arg(Counted(entriesNoDocumentMissing, QStringLiteral("folder entry"),
                                      QStringLiteral("folder entries")));
        if (folderEntries.notMigrated > 0)
            parts << QStringLiteral("%1 of %2 could not be migrated")
                         .arg(folderEntries.notMigrated)
                         .arg(Counted(folderEntries.ToCarry(), QStringLiteral("folder entry"),
                                      QStringLiteral("folder entries")));
        if (chosenEntries.notMigrated > 0)
            parts << QStringLiteral("%1 of %2 of the chosen folders could not be migrated")
                         .arg(chosenEntries.notMigrated)
                         .arg(Counted(chosenEntries.ToCarry(), QStringLiteral("entry"),
                                      QStringLiteral("entries")));
        if (mayBeInMailbox > 0)
            parts << QStringLiteral("%1 of them %2 sent to the engine without an answer and may be in the "
                                    "mailbox all the same")
                         .arg(mayBeInMailbox)
                         .arg(Was(mayBeInMailbox));
        if (documentsUncounted > 0 && ownSentence)
            parts << QStringLiteral("its documents could not be counted: ") + PrintableText(uncountedReason);
        else if (documentsUncounted > 0)
            parts << (documentsUncounted == 1
                          ? QStringLiteral("the documents of 1 database could not be counted")
                          : QStringLiteral("the documents of %1 databases could not be counted")
                                .arg(documentsUncounted));
        if (incomplete > 0)
            parts << QStringLiteral("%1 %2 migrated without a part (a value, a body or an attachment)")
                         .arg(Items(incomplete), Was(incomplete));
        if (placedElsewhere > 0) {
            QString text =
                QStringLiteral("%1 could not be made in the mailbox").arg(Folders(placedElsewhere));
            if (writtenElsewhere > 0)
                text += QStringLiteral("; %1 of their items went to another folder").arg(writtenElsewhere);
            parts << text;
        }
        if (foldersNotRead > 0)
            parts << QStringLiteral("%1 could not be read").arg(Folders(foldersNotRead));
        return parts;
    }
};

QString Sentence(const QStringList& parts) {
    if (parts.isEmpty())
        return QString();
    // A part may be a sentence of its own (an error's text, "... No space left on device."): its full
    // stop would stand before the semicolon that joins it to the next. An ellipsis stays.
    QStringList clauses;
    for (QString part : parts) {
        if (part.endsWith(QLatin1Char('.')) && !part.endsWith(QLatin1String("..")))
            part.chop(1);
        clauses << part;
    }
    QString text = clauses.join(QStringLiteral("; ")) + QLatin1Char('.');
    text[0] = text[0].toUpper();
    return text;
}

// A database a stop (the user's, the engine gone) kept the run from. One after an engine that did
// not start could not be migrated, as the database of that engine could not.
bool WasNotReached(const DatabaseAccount& database) {
    return database.error.startsWith(REASON_NOT_REACHED_PREFIX + REASON_RUN_STOPPED) ||
           database.error.startsWith(REASON_NOT_REACHED_PREFIX + REASON_ENGINE_GONE);
}

// A database the run ended in (a stop, the engine gone).
bool WasCutShort(const DatabaseAccount& database) {
    return database.error.isEmpty() && !database.stopped.isEmpty();
}

// A database none of whose items arrived, for a cause of its own: it could not be opened, its engine
// did not start, or the engine refused everything it was given.
bool NothingArrived(const DatabaseAccount& database) {
    if (WasNotReached(database) || WasCutShort(database))
        return false;
    if (!database.error.isEmpty())
        return true;
    const AccountTotals totals = database.Totals();
    return totals.written == 0 && totals.notMigrated > 0;
}

QString Databases(int count) {
    return Counted(count, QStringLiteral("database"), QStringLiteral("databases"));
}

// "1 database was stopped and 2 were not reached": what a stop did to the run.
QString StopText(int stopped, int cutShort, int notReached) {
    QStringList parts;
    if (stopped > 0)
        parts << QStringLiteral("%1 %2 stopped").arg(Databases(stopped), Was(stopped));
    if (cutShort > 0)
        parts << QStringLiteral("%1 %2 cut short")
                     .arg(parts.isEmpty() ? Databases(cutShort) : QString::number(cutShort), Was(cutShort));
    if (notReached > 0)
        parts << QStringLiteral("%1 %2 not reached")
                     .arg(parts.isEmpty() ? Databases(notReached) : QString::number(notReached),
                          Was(notReached));
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}
} // namespace

QString RunShortfallText(const RunAccount& account) {
    Shortfall shortfall;
    int nothingArrived = 0;
    int stopped = 0;
    int cutShort = 0;
    int notReached = 0;
    for (const DatabaseAccount& database : account.databases) {
        shortfall.Add(database);
        nothingArrived += NothingArrived(database) ? 1 : 0;
        notReached += WasNotReached(database) ? 1 : 0;
        if (WasCutShort(database))
            (database.stopped == REASON_RUN_STOPPED ? stopped : cutShort) += 1;
    }
    QStringList parts = shortfall.Parts();
    const int databases = int(account.databases.size());
    if (nothingArrived > 0)
        parts
            << QStringLiteral("%1 of %2 could not be migrated").arg(nothingArrived).arg(Databases(databases));
    if (stopped + cutShort + notReached > 0)
        parts << StopText(stopped, cutShort, notReached);
    return Sentence(parts);
}

QString DatabaseShortfallText(const DatabaseAccount& database) {
    QStringList parts;
    if (!database.error.isEmpty())
        parts << PrintableText(database.error);
    Shortfall shortfall;
    shortfall.Add(database);
    parts << shortfall.Parts(true);
    if (!database.stopped.isEmpty())
        parts << DatabaseProgressText(database);
    return Sentence(parts);
}

QString DatabaseProgressText(const DatabaseAccount& database) {
    if (database.CountsDocuments())
        return QStringLiteral("%1 of %2 written, folder %3 of %4")
            .arg(database.documentsWritten)
            .arg(Counted(database.documents, QStringLiteral("document"), QStringLiteral("documents")))
            .arg(database.FoldersRead())
            .arg(database.foldersListed);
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

QString CutAccountName(const QString& name) {
    if (name.size() <= ACCOUNT_NAME_LENGTH)
        return name;
    qsizetype length = ACCOUNT_NAME_LENGTH;
    // A character outside the basic plane is kept whole or left out whole.
    if (name[length - 1].isHighSurrogate())
        --length;
    return name.left(length) + ACCOUNT_NAME_CUT_MARK;
}

QString AccountNameText(const QString& name) {
    return PrintableText(CutAccountName(name));
}
