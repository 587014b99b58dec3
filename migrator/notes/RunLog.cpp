/*
 * Turns a RunAccount into the plain-text run log and writes it as a new file. RunLogText writes
 * the run's header, totals and shortfall sentence, then one block per database through
 * WriteDatabase, which writes each folder through WriteFolder; every named item goes through
 * AccountItemText. WriteRunLog builds the text once, tries the destination folder, then the
 * fallback folder, and records the path and any reason in the account it is handed. The log
 * describes the account as it stands at the call, so call it once the account is filled.
 */
#include "RunLog.h"

#include "SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {
// Log times to the second; item dates (below) to the minute; the file name's time takes dots
// between its fields where the text takes colons.
const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString ITEM_DATE_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm");
const QString FILE_DATE_FORMAT = QStringLiteral("yyyy-MM-dd HH.mm.ss");

// Names from a database or the engine are printed so that none can start a line of its own.
QString Quoted(const QString& text) {
    // Every database or engine name goes through PrintableText inside the quotes, so none can
    // break a line of the log.
    return QLatin1Char('"') + PrintableText(text) + QLatin1Char('"');
}
} // namespace

// Names the item by whatever it has, joined by ", ", then its reason: an item with entry 3 and
// subject "Lunch" and no date gives 'entry 3, "Lunch": the engine refused it'.
QString AccountItemText(const AccountItem& item) {
    QStringList names;
    if (item.entry > 0)
        names << QStringLiteral("entry %1").arg(item.entry);
    if (!item.subject.isEmpty())
        names << QLatin1Char('"') + AccountNameText(item.subject) + QLatin1Char('"');
    if (item.date.isValid())
        names << item.date.toLocalTime().toString(ITEM_DATE_FORMAT);
    // A document no folder entry places is found by its note ID.
    if (item.entry == 0 && item.noteId != 0)
        names << QStringLiteral("note ID %1").arg(item.noteId);
    // With nothing to name it, the line still reads "a document: …" rather than starting with ":
    // ".
    if (names.isEmpty())
        names << QStringLiteral("a document");
    return names.join(QStringLiteral(", ")) + QStringLiteral(": ") + PrintableText(item.reason);
}

QString DocumentsText(const DatabaseAccount& database) {
    // A counting error wins over the counts, which mean nothing then (documents stays -1).
    if (!database.documentsError.isEmpty())
        return QStringLiteral("not counted, their list could not be read (%1); documents that no folder "
                              "lists could not be looked for")
            .arg(PrintableText(database.documentsError));
    return QStringLiteral("%1: written %2, left out by the options %3, not migrated %4")
        .arg(database.documents)
        .arg(database.documentsWritten)
        .arg(database.documentsLeftOut)
        .arg(database.documentsNotMigrated);
}

QString FolderNotReadText(const FolderAccount& folder) {
    QString text = PrintableText(folder.notRead);
    // Adds the entries a folder not reached left out: notReached 40 gives "not reached: the run
    // was stopped (40 entries)"; 1 gives "(1 entry)"; 0 adds nothing.
    if (folder.notReached > 0)
        text += QStringLiteral(" (%1)").arg(folder.notReached == 1
                                                ? QStringLiteral("1 entry")
                                                : QStringLiteral("%1 entries").arg(folder.notReached));
    return text;
}

QString EntriesNotReachedText(const FolderAccount& folder) {
    return QStringLiteral("%1 after these, %2")
        .arg(folder.notReached == 1 ? QStringLiteral("1 entry")
                                    : QStringLiteral("%1 entries").arg(folder.notReached),
             PrintableText(folder.notReachedReason));
}

namespace {
// A folder path as the user sees it: system folders by their display names ("($Inbox)" is "Inbox"),
// levels joined by "\", without the trailing one.
QString DisplayPath(const QString& path) {
    // A trailing "\" leaves an empty last level, dropped here: "Projects\Old\" splits to
    // "Projects", "Old", "" and comes back as "Projects\Old".
    QStringList levels = path.split(QLatin1Char('\\'));
    if (!levels.isEmpty() && levels.last().isEmpty())
        levels.removeLast();
    for (QString& level : levels)
        level = MapSystemFolderNameText(level);
    return levels.join(QLatin1Char('\\'));
}

QString TargetText(const QString& target) {
    // An empty target is the mailbox root, as placedIn uses "".
    return target.isEmpty() ? QStringLiteral("the mailbox root") : Quoted(DisplayPath(target));
}

// "listed L, written W, left out by the options O[, already written from another folder A][, deleted
// in Notes D], not migrated N": the counts of a folder, a database or the run.
QString CountsText(const AccountTotals& totals) {
    QString text = QStringLiteral("listed %1, written %2, left out by the options %3")
                       .arg(totals.listed)
                       .arg(totals.written)
                       .arg(totals.leftOut);
    // Already-written and deleted counts appear only when above 0; listed, written, left out and
    // not migrated are always printed.
    if (totals.alreadyWritten > 0)
        text += QStringLiteral(", already written from another folder %1").arg(totals.alreadyWritten);
    if (totals.deleted > 0)
        text += QStringLiteral(", deleted in Notes %1").arg(totals.deleted);
    return text + QStringLiteral(", not migrated %1").arg(totals.notMigrated);
}

void WriteFolder(QTextStream& out, const FolderAccount& folder) {
    out << "  Folder " << Quoted(DisplayPath(folder.notesFolder));
    if (folder.everyDocumentView)
        out << " (lists every document: only those no other folder wrote or left out)";
    // A folder not read has no counts: only its reason is written, and nothing of its items.
    if (!folder.notRead.isEmpty()) {
        out << ": not migrated, " << FolderNotReadText(folder) << '\n';
        return;
    }
    // The target is shown only when it differs from the folder's own display path, so a folder
    // sent under its own name shows no arrow.
    if (DisplayPath(folder.target) != DisplayPath(folder.notesFolder))
        out << " -> " << TargetText(folder.target);
    out << ": " << CountsText(folder.Totals()) << '\n';
    if (folder.placedElsewhere)
        out << "    " << PlacementText(folder) << ".\n";
    // Under the counts come the folder's not-migrated items, then the count of entries not
    // reached, then incomplete items, deletion stubs and remarks, in that order.
    for (const AccountItem& item : folder.notMigrated)
        out << "    Not migrated: " << AccountItemText(item) << '\n';
    if (folder.notReached > 0)
        out << "    Not migrated: " << EntriesNotReachedText(folder) << '\n';
    for (const AccountItem& item : folder.incomplete)
        out << "    Migrated without a part: " << AccountItemText(item) << '\n';
    for (const AccountItem& item : folder.deletedStubs)
        out << "    Deleted in Notes: " << AccountItemText(item) << '\n';
    for (const QString& remark : folder.remarks)
        out << "    Note: " << PrintableText(remark) << '\n';
}

void WriteDatabase(QTextStream& out, const DatabaseAccount& database) {
    out << "Database " << Quoted(database.path);
    if (!database.server.isEmpty())
        out << " on " << PrintableText(database.server);
    if (!database.group.isEmpty())
        out << ", group " << Quoted(database.group);
    out << ", mailbox ";
    // No mailbox folder means no engine wrote this database, so the name asked for is shown and
    // marked as not made.
    if (database.mailboxFolder.isEmpty())
        out << Quoted(database.mailboxName) << " (not made for it)\n";
    else
        out << Quoted(database.mailboxFolder) << '\n';
    out << "  " << CountsText(database.Totals()) << '\n';
    // The documents line appears only for a whole database whose documents were counted, or whose
    // counting failed.
    if (database.CountsDocuments() || !database.documentsError.isEmpty())
        out << "  Documents " << DocumentsText(database) << '\n';
    out << "  "
        << (database.IsWhole() ? QStringLiteral("Every item was migrated.") : DatabaseShortfallText(database))
        << '\n';
    if (!database.stopped.isEmpty())
        out << "  The run ended in this database: " << database.stopped << ".\n";
    for (const AccountItem& item : database.inNoFolder)
        out << "  Not migrated: " << AccountItemText(item) << '\n';
    for (const FolderAccount& folder : database.folders)
        WriteFolder(out, folder);
    out << '\n';
}

// Writes `text` as a new log file in `folder`: the log of an earlier run of the same second is never
// written over. The file's path, or an empty one with the reason in *error.
QString WriteNewLog(const QString& folder, const QDateTime& started, const QByteArray& text, QString* error) {
    // Path without extension, for example "<folder>/Pavrel Migrator run 2026-12-12 20.15.03".
    const QString stem =
        folder + QLatin1Char('/') + RUN_LOG_NAME_PREFIX + started.toLocalTime().toString(FILE_DATE_FORMAT);
    // The first try takes the bare stem; tries 2 to 99 add " (2)" to " (99)".
    for (int number = 1; number < 100; ++number) {
        const QString path =
            stem + (number == 1 ? QString() : QStringLiteral(" (%1)").arg(number)) + RUN_LOG_EXTENSION;
        QFile file(path);
        // NewOnly refuses a file that is there already; that case moves on to the next number, and
        // any other refusal ends the write with its reason.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            *error = QStringLiteral("The run log %1 could not be written: %2.").arg(path, file.errorString());
            return QString();
        }
        // A short write or failed flush removes the file, so no cut-short log is left under that
        // name.
        if (file.write(text) != text.size() || !file.flush()) {
            *error = QStringLiteral("The run log %1 could not be written: %2.").arg(path, file.errorString());
            file.close();
            file.remove();
            return QString();
        }
        file.close();
        return path;
    }
    *error = QStringLiteral("The run log could not be written: too many logs named %1.").arg(stem);
    return QString();
}
} // namespace

// Builds the whole log in memory; the header, options and run totals come first, then each
// database in the account's order.
QString RunLogText(const RunAccount& account) {
    QString text;
    QTextStream out(&text);
    out << "Pavrel Migrator run log\n";
    out << "Started " << account.started.toLocalTime().toString(DATE_FORMAT) << ", ended "
        << account.ended.toLocalTime().toString(DATE_FORMAT) << '\n';
    out << "Destination " << Quoted(account.destination) << '\n';
    for (const QString& option : account.options)
        out << option << '\n';
    out << '\n';
    out << "Items " << CountsText(account.Totals()) << ".\n";
    out << (account.IsWhole() ? QStringLiteral("Every item was migrated.") : RunShortfallText(account))
        << "\n\n";
    for (const DatabaseAccount& database : account.databases)
        WriteDatabase(out, database);
    // Flushes the stream so every line is in the string before it is returned.
    out.flush();
    return text;
}

QString RunLogFallbackFolder() {
    // GenericDataLocation joined with "/pavrel/run logs"; the caller makes the folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + RUN_LOG_FALLBACK_SUBFOLDER;
}

bool WriteRunLog(RunAccount* account) {
    // Clears the results of an earlier call, so a path or error left from it is never reported
    // again.
    account->logPath.clear();
    account->logError.clear();
    QString folder = account->destination;
    // Trailing "/" are chopped, keeping a lone "/" as the root: "/mnt/out//" becomes "/mnt/out".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // Encoded once, so both tries write the same bytes.
    const QByteArray text = RunLogText(*account).toUtf8();
    account->logPath = WriteNewLog(folder, account->started, text, &account->logError);
    if (!account->logPath.isEmpty())
        return true;
    // Not where the mailboxes are: the user's data folder keeps it, and the window and the driver
    // say where it went.
    const QString fallback = RunLogFallbackFolder();
    QString fallbackError;
    if (QDir().mkpath(fallback))
        account->logPath = WriteNewLog(fallback, account->started, text, &fallbackError);
    else
        fallbackError = QStringLiteral("The folder %1 could not be made.").arg(fallback);
    // logError keeps the destination's reason and adds either the fallback's failure or where the
    // log went instead.
    if (account->logPath.isEmpty())
        account->logError += QStringLiteral(" ") + fallbackError;
    else
        account->logError += QStringLiteral(" It was written to %1 instead.").arg(account->logPath);
    return !account->logPath.isEmpty();
}
