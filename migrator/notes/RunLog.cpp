#include "RunLog.h"

#include "SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString ITEM_DATE_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm");
const QString FILE_DATE_FORMAT = QStringLiteral("yyyy-MM-dd HH.mm.ss");

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

QString AccountItemText(const AccountItem& item) {
    QString line = QStringLiteral("entry %1").arg(item.entry);
    if (!item.subject.isEmpty())
        line += QStringLiteral(", ") + Quoted(item.subject);
    if (item.date.isValid())
        line += QStringLiteral(", ") + item.date.toLocalTime().toString(ITEM_DATE_FORMAT);
    return line + QStringLiteral(": ") + item.reason;
}

namespace {
// A folder path as the user sees it: system folders by their display names ("($Inbox)" is "Inbox"),
// levels joined by "\", without the trailing one.
QString DisplayPath(const QString& path) {
    QStringList levels = path.split(QLatin1Char('\\'));
    if (!levels.isEmpty() && levels.last().isEmpty())
        levels.removeLast();
    for (QString& level : levels)
        level = MapSystemFolderNameText(level);
    return levels.join(QLatin1Char('\\'));
}

QString TargetText(const QString& target) {
    return target.isEmpty() ? QStringLiteral("the mailbox root") : Quoted(DisplayPath(target));
}

// "listed L, written W, left out by the options O[, already written from an earlier folder A], not
// migrated N": the counts of a folder, a database or the run.
QString CountsText(const AccountTotals& totals) {
    QString text = QStringLiteral("listed %1, written %2, left out by the options %3")
                       .arg(totals.listed)
                       .arg(totals.written)
                       .arg(totals.leftOut);
    if (totals.alreadyWritten > 0)
        text += QStringLiteral(", already written from an earlier folder %1").arg(totals.alreadyWritten);
    return text + QStringLiteral(", not migrated %1").arg(totals.notMigrated);
}

void WriteFolder(QTextStream& out, const FolderAccount& folder) {
    out << "  Folder " << Quoted(DisplayPath(folder.notesFolder));
    if (!folder.notRead.isEmpty()) {
        out << ": not migrated, " << folder.notRead << '\n';
        return;
    }
    if (DisplayPath(folder.target) != DisplayPath(folder.notesFolder))
        out << " -> " << TargetText(folder.target);
    out << ": " << CountsText(folder.Totals()) << '\n';
    if (folder.placedElsewhere)
        out << "    The folder could not be made in the mailbox (" << folder.placementReason
            << "); its items went to " << TargetText(folder.placedIn) << ".\n";
    for (const AccountItem& item : folder.notMigrated)
        out << "    Not migrated: " << AccountItemText(item) << '\n';
    if (folder.notReached > 0)
        out << "    Not migrated: " << folder.notReached << (folder.notReached == 1 ? " entry" : " entries")
            << " after these, " << folder.notReachedReason << '\n';
    for (const AccountItem& item : folder.incomplete)
        out << "    Migrated without a part: " << AccountItemText(item) << '\n';
    for (const QString& remark : folder.remarks)
        out << "    Note: " << remark << '\n';
}

void WriteDatabase(QTextStream& out, const DatabaseAccount& database) {
    out << "Database " << Quoted(database.path);
    if (!database.server.isEmpty())
        out << " on " << database.server;
    out << ", mailbox " << Quoted(database.mailboxName) << '\n';
    out << "  " << CountsText(database.Totals()) << '\n';
    out << "  "
        << (database.IsWhole() ? QStringLiteral("Every item was migrated.") : DatabaseShortfallText(database))
        << '\n';
    if (!database.stopped.isEmpty())
        out << "  The run ended in this database: " << database.stopped << ".\n";
    for (const FolderAccount& folder : database.folders)
        WriteFolder(out, folder);
    out << '\n';
}
} // namespace

QString RunLogText(const RunAccount& account) {
    QString text;
    QTextStream out(&text);
    out << "Pavrel Migrator run log\n";
    out << "Started " << account.started.toLocalTime().toString(DATE_FORMAT) << ", ended "
        << account.ended.toLocalTime().toString(DATE_FORMAT) << '\n';
    out << "Destination " << Quoted(account.destination) << "\n\n";
    out << "Items " << CountsText(account.Totals()) << ".\n";
    out << (account.IsWhole() ? QStringLiteral("Every item was migrated.") : RunShortfallText(account))
        << "\n\n";
    for (const DatabaseAccount& database : account.databases)
        WriteDatabase(out, database);
    out.flush();
    return text;
}

bool WriteRunLog(RunAccount* account) {
    account->logPath.clear();
    account->logError.clear();
    QString folder = account->destination;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString stem = folder + QLatin1Char('/') + RUN_LOG_NAME_PREFIX +
                         account->started.toLocalTime().toString(FILE_DATE_FORMAT);
    const QByteArray text = RunLogText(*account).toUtf8();
    // A new file every time: the log of an earlier run of the same second is never written over.
    for (int number = 1; number < 100; ++number) {
        const QString path =
            stem + (number == 1 ? QString() : QStringLiteral(" (%1)").arg(number)) + RUN_LOG_EXTENSION;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            account->logError =
                QStringLiteral("The run log %1 could not be written: %2").arg(path, file.errorString());
            return false;
        }
        if (file.write(text) != text.size() || !file.flush()) {
            account->logError =
                QStringLiteral("The run log %1 could not be written: %2").arg(path, file.errorString());
            file.close();
            file.remove();
            return false;
        }
        file.close();
        account->logPath = path;
        return true;
    }
    account->logError = QStringLiteral("The run log could not be written: too many logs named %1").arg(stem);
    return false;
}
