// pavrel-migrate: a development tool that migrates one database of a Notes installation into a new
// mailbox the way a migration run does (engine started in mode 4 with the destination and mailbox
// name, database opened silently, folder mapping loaded, every folder that the folder selection step
// checks by default through the mapper, the finish record at the end). It prints the mailbox folder
// the engine made ("Mailbox:", the engine may have added a number to the name), how many items of each
// folder the engine confirmed as written (one line per folder: its path, a tab, the count), the total
// ("Items written:"), the run's other counts ("Items listed:") and where the run log went ("Run log:").
// Every item not migrated, or migrated without a part, goes to the error output with its reason; the
// exit code is 1 when anything was not migrated whole. Used by tests and benchmarks; not a way to use
// the product.
#include "EngineLink.h"
#include "FolderMapper.h"
#include "LotusNotesReader.h"
#include "MigrationOptions.h"
#include "MigrationSession.h"
#include "OsPaths.h"
#include "RunAccount.h"
#include "RunLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {
bool ParseRange(const QString& text, DateRange* range) {
    const QStringList ends = text.split(':');
    if (ends.size() != 2)
        return false;
    const QDate from = QDate::fromString(ends[0], Qt::ISODate);
    const QDate to = QDate::fromString(ends[1], Qt::ISODate);
    if (!from.isValid() || !to.isValid())
        return false;
    range->from = QDateTime(from, QTime(12, 0), Qt::LocalTime);
    range->to = QDateTime(to, QTime(12, 0), Qt::LocalTime);
    return true;
}

QSet<QString> EntriesOf(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

// The mailbox folder the engine made: the one new entry of the destination that is the mailbox
// name, with or without the number the engine adds to keep it unique. Empty when there is not
// exactly one (another run making a mailbox of that name in the same place at the same moment).
QString MadeMailboxFolder(const QString& destination, const QString& mailbox, const QSet<QString>& before) {
    const QRegularExpression made(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(mailbox) + QStringLiteral("[0-9]*")));
    QStringList found;
    for (const QString& name : EntriesOf(destination))
        if (!before.contains(name) && made.match(name).hasMatch() &&
            QFileInfo(destination + '/' + name).isDir())
            found << name;
    return found.size() == 1 ? destination + '/' + found.first() : QString();
}

int Fail(const QString& message) {
    QTextStream(stderr) << message << '\n';
    return 1;
}

// The end of every run that got as far as its database: the totals on the output, each item not
// migrated (or migrated without a part) on the error output, the run log beside the mailbox, and the
// exit code: 0 only when every item the options chose was written whole.
int Finish(RunAccount* account, QTextStream& out, QTextStream& err) {
    account->ended = QDateTime::currentDateTime();
    for (const DatabaseAccount& database : account->databases) {
        if (!database.error.isEmpty())
            err << database.error << '\n';
        for (const FolderAccount& folder : database.folders) {
            if (!folder.notRead.isEmpty() && folder.notRead != REASON_NOT_CHOSEN_ALL)
                err << folder.notesFolder << ": not migrated, " << folder.notRead << '\n';
            if (folder.placedElsewhere)
                err << folder.notesFolder << ": the folder could not be made (" << folder.placementReason
                    << "); its items went to \"" << folder.placedIn << "\"\n";
            for (const AccountItem& item : folder.notMigrated)
                err << folder.notesFolder << ": not migrated: " << AccountItemText(item) << '\n';
            if (folder.notReached > 0)
                err << folder.notesFolder << ": not migrated: " << folder.notReached << " more, "
                    << folder.notReachedReason << '\n';
            for (const AccountItem& item : folder.incomplete)
                err << folder.notesFolder << ": migrated without a part: " << AccountItemText(item) << '\n';
        }
    }
    const AccountTotals totals = account->Totals();
    out << "Items written: " << totals.written << '\n';
    out << "Items listed: " << totals.listed << ", left out by the options: " << totals.leftOut
        << ", already written from an earlier folder: " << totals.alreadyWritten
        << ", not migrated: " << totals.notMigrated << ", migrated without a part: " << totals.incomplete
        << '\n';
    if (!account->IsWhole())
        err << RunShortfallText(*account) << '\n';
    if (WriteRunLog(account))
        out << "Run log: " << account->logPath << '\n';
    else
        err << account->logError << '\n';
    out.flush();
    err.flush();
    return account->IsWhole() ? 0 : 1;
}

// What the command line asks for.
struct DriverRequest {
    QString database;
    QString server;
    QString destination; // without a trailing "/"
    QString mailbox;
    MigrationOptions options;
};

// Reads the command line into `request`; false with the message to print when it cannot be taken.
bool ParseRequest(const QCoreApplication& app, DriverRequest* request, QString* error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Migrates one Notes database into a new mailbox (development tool)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("database"),
                                 QStringLiteral("Database path (local, or on --server)."));
    parser.addPositionalArgument(QStringLiteral("destination"),
                                 QStringLiteral("Folder that receives the mailbox."));
    parser.addPositionalArgument(QStringLiteral("mailbox"), QStringLiteral("Mailbox name."));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server of the database."),
                                    QStringLiteral("name"));
    const QCommandLineOption kinds(
        QStringLiteral("kinds"),
        QStringLiteral("Item kinds: journal 1, contact 2, task 4, mail 8, calendar 16 (default 31)."),
        QStringLiteral("mask"), QStringLiteral("31"));
    const QCommandLineOption period(QStringLiteral("period"),
                                    QStringLiteral("Predefined period index 1 to 13."),
                                    QStringLiteral("index"));
    const QCommandLineOption range(QStringLiteral("range"),
                                   QStringLiteral("Date range FROM:TO (YYYY-MM-DD), repeatable."),
                                   QStringLiteral("from:to"));
    const QCommandLineOption body(QStringLiteral("body"), QStringLiteral("Body format: text, rtf or best."),
                                  QStringLiteral("format"), QStringLiteral("text"));
    const QCommandLineOption programFolder(QStringLiteral("program-folder"),
                                           QStringLiteral("Folder of the engine and of UserFolder.txt."),
                                           QStringLiteral("folder"));
    parser.addOptions({server, kinds, period, range, body, programFolder});
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3) {
        *error = QStringLiteral("usage: pavrel-migrate [options] DATABASE DESTINATION MAILBOX");
        return false;
    }
    if (parser.isSet(programFolder))
        SetExeFolderOverride(parser.value(programFolder));

    MigrationOptions& options = request->options;
    bool ok = false;
    options.itemMask = parser.value(kinds).toUInt(&ok);
    if (!ok || options.itemMask == 0 || options.itemMask > ITEM_MASK_ALL) {
        *error = QStringLiteral("--kinds takes a mask from 1 to 31");
        return false;
    }
    if (parser.isSet(period)) {
        options.dateFilter.mode = DATE_FILTER_PERIOD;
        options.dateFilter.periodIndex = parser.value(period).toInt(&ok);
        if (!ok || options.dateFilter.periodIndex < 1 ||
            options.dateFilter.periodIndex >= DATE_PERIOD_COUNT) {
            *error = QStringLiteral("--period takes an index from 1 to 13");
            return false;
        }
    }
    for (const QString& text : parser.values(range)) {
        DateRange dateRange;
        if (!ParseRange(text, &dateRange)) {
            *error = QStringLiteral("--range takes FROM:TO as YYYY-MM-DD:YYYY-MM-DD");
            return false;
        }
        options.dateFilter.mode = DATE_FILTER_RANGES;
        options.dateFilter.ranges.append(dateRange);
    }
    static const QMap<QString, BodyFormat> formats{{QStringLiteral("text"), BODY_FORMAT_TEXT},
                                                   {QStringLiteral("rtf"), BODY_FORMAT_RTF},
                                                   {QStringLiteral("best"), BODY_FORMAT_RTF_BEST}};
    if (!formats.contains(parser.value(body))) {
        *error = QStringLiteral("--body takes text, rtf or best");
        return false;
    }
    options.bodyFormat = formats.value(parser.value(body));

    request->database = args[0];
    request->server = parser.value(server);
    request->destination = args[1];
    while (request->destination.endsWith('/'))
        request->destination.chop(1);
    request->mailbox = args[2];
    return true;
}

// The run itself: the database opened, its engine started, the folders the folder selection step
// checks by default migrated one by one, the finish record. Counts into `database`.
void Migrate(const DriverRequest& request, DatabaseAccount* database, QTextStream& out, QTextStream& err) {
    CLotusNotesReader reader;
    if (!reader.InitSession()) {
        database->error = reader.GetErrorText();
        return;
    }
    reader.SetMigrationOptions(&request.options);
    QStringList listed;
    if (!reader.OpenDatabase(request.database, request.server, &listed, true)) {
        database->error = QStringLiteral("Cannot open %1: %2").arg(request.database, reader.GetErrorText());
        return;
    }

    CFolderMapper mapper;
    std::atomic<CEngineLink*> link{nullptr};
    CMigrationSession session(reader, mapper, link);
    const QSet<QString> before = EntriesOf(request.destination);
    session.ReplaceEngineLink();
    if (!session.StartEngine(request.destination + '/' + request.mailbox)) {
        session.StopEngine();
        const QString reason = link.load()->GetErrorText();
        database->error = reason.isEmpty() ? QStringLiteral("GroupWise is not installed.") : reason;
        return;
    }
    const QString mailboxFolder = MadeMailboxFolder(request.destination, request.mailbox, before);
    if (mailboxFolder.isEmpty())
        err << "The mailbox folder the engine made under " << request.destination
            << " cannot be told apart.\n";
    out << "Mailbox: " << (mailboxFolder.isEmpty() ? QStringLiteral("?") : mailboxFolder) << '\n';

    // The folders a run of whole databases takes: "($All)" would write every item a second time.
    const QStringList folders = ChooseDefaultRunFolders(listed, reader.m_unlistedFolders, database);
    database->foldersListed = int(folders.size());
    mapper.LoadUserFolderMap();
    for (const QString& folder : folders) {
        // The folder's account lives in the database's list, which grows only between folders.
        FolderAccount& counted = database->AddFolder(folder);
        if (!g_bEngineReachable) {
            // The engine is gone: the folders left are not tried, each would only fail slowly.
            counted.notRead = REASON_ENGINE_GONE;
            database->stopped = REASON_ENGINE_GONE;
            continue;
        }
        session.MigrateFolder(folder, &counted);
        out << folder << '\t' << counted.written << '\n';
    }
    session.NotifyMigrationFinished();
    reader.CloseSession();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pavrel-migrate"));
    DriverRequest request;
    QString error;
    if (!ParseRequest(app, &request, &error))
        return Fail(error);

    RunAccount account;
    account.started = QDateTime::currentDateTime();
    account.destination = request.destination;
    DatabaseAccount& database = account.AddDatabase(request.database, request.server, request.mailbox);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Migrate(request, &database, out, err);
    return Finish(&account, out, err);
}
