// pavrel-migrate: a development tool that migrates one database of a Notes installation into a new
// mailbox the way a migration run does: the request made once (one mailbox, the whole database, the
// options), then RunMailbox, the same function the wizard's migration worker runs every mailbox
// through. Which views it migrates follows the wizard's stored setting Show "View Folders", unless
// --view-folders or --no-view-folders says otherwise. It prints the mailbox folder the engine made
// ("Mailbox:"), how many items of each folder the engine confirmed as written (one line per folder:
// its path, a tab, the count), the total ("Items written:"), the run's other counts ("Items
// listed:"), the database's documents ("Documents:") and where the run log went ("Run log:"). Every
// item not migrated, or migrated without a part, goes to the error output with its reason. Exit
// codes: 0 when every item arrived whole, 1 when anything did not, 2 for a request it refuses, 130
// when Ctrl-C or SIGTERM stopped it. Used by tests and benchmarks; not a way to use the product.
#include "EngineLink.h"
#include "FolderMapper.h"
#include "LotusNotesReader.h"
#include "MailboxRun.h"
#include "MigrationSession.h"
#include "OsPaths.h"
#include "ProfileKeys.h"
#include "RunAccount.h"
#include "RunLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QMap>
#include <QTextStream>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace {
constexpr int EXIT_WHOLE = 0;
constexpr int EXIT_NOT_WHOLE = 1;
constexpr int EXIT_REFUSED = 2;
constexpr int EXIT_STOPPED = 130;

// Characters a mailbox name cannot hold: it names one folder in the destination.
const QString MAILBOX_NAME_FORBIDDEN = QStringLiteral("\\/:*?\"<>|");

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

// Why `name` cannot name a mailbox folder, or empty.
QString MailboxNameFault(const QString& name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("The mailbox name is empty.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The mailbox name \"%1\" names no folder of its own.").arg(name);
    for (const QChar c : name)
        if (MAILBOX_NAME_FORBIDDEN.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("The mailbox name \"%1\" holds \"%2\", which a mailbox name cannot hold.")
                .arg(PrintableText(name), PrintableText(QString(c)));
    return QString();
}

// The run stops as the wizard's Stop does when Ctrl-C or SIGTERM arrives: the signal only writes to
// a pipe, and a thread of the driver raises the run's stop, so the item in hand finishes, the account
// is printed and the log written. A second signal ends the driver at once.
int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_signalled{false};

void OnStopSignal(int signalNumber) {
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    std::signal(signalNumber, SIG_DFL);
    errno = saved;
}

class CStopOnSignal {
public:
    explicit CStopOnSignal(StopToken stop) : m_stop(std::move(stop)) {
        if (::pipe(g_signalPipe) != 0)
            return;
        m_watcher = std::thread([this] {
            char byte = 0;
            ssize_t n;
            while ((n = ::read(g_signalPipe[0], &byte, 1)) < 0 && errno == EINTR) {
            }
            if (n == 1) {
                g_signalled = true;
                m_stop->Stop();
            }
        });
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    ~CStopOnSignal() {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        if (!m_watcher.joinable())
            return;
        ::close(g_signalPipe[1]); // the watcher's read ends
        m_watcher.join();
        ::close(g_signalPipe[0]);
    }

private:
    StopToken m_stop;
    std::thread m_watcher;
};

// Prints the mailbox the engine made once it is there, and each folder's written count as it ends.
class CFolderCounts : public IRunProgress {
public:
    CFolderCounts(QTextStream& out, const RunAccount& account) : m_out(out), m_account(account) {}
    void FoldersChosen(int) override {
        const QString made =
            m_account.databases.isEmpty() ? QString() : m_account.databases.last().mailboxFolder;
        m_out << "Mailbox: " << (made.isEmpty() ? QStringLiteral("?") : PrintableText(made)) << Qt::endl;
    }
    void FolderEnded(const FolderAccount& folder) override {
        if (folder.read || folder.written > 0)
            m_out << PrintableText(folder.notesFolder) << '\t' << folder.written << Qt::endl;
    }

private:
    QTextStream& m_out;
    const RunAccount& m_account;
};

// The end of every run: the totals on the output, each item not migrated (or migrated without a
// part) on the error output, the run log beside the mailbox, and the exit code.
int Finish(RunAccount* account, QTextStream& out, QTextStream& err) {
    account->ended = QDateTime::currentDateTime();
    for (const DatabaseAccount& database : account->databases) {
        if (!database.error.isEmpty())
            err << PrintableText(database.error) << '\n';
        for (const AccountItem& item : database.inNoFolder)
            err << "not migrated: " << AccountItemText(item) << '\n';
        for (const FolderAccount& folder : database.folders) {
            const QString name = PrintableText(folder.notesFolder);
            if (!folder.notRead.isEmpty()) {
                err << name << ": not migrated, " << FolderNotReadText(folder) << '\n';
                continue;
            }
            if (folder.placedElsewhere)
                err << name << ": " << PlacementText(folder) << '\n';
            for (const AccountItem& item : folder.notMigrated)
                err << name << ": not migrated: " << AccountItemText(item) << '\n';
            if (folder.notReached > 0)
                err << name << ": not migrated: " << EntriesNotReachedText(folder) << '\n';
            for (const AccountItem& item : folder.incomplete)
                err << name << ": migrated without a part: " << AccountItemText(item) << '\n';
        }
    }
    const AccountTotals totals = account->Totals();
    out << "Items written: " << totals.written << '\n';
    out << "Items listed: " << totals.listed << ", left out by the options: " << totals.leftOut
        << ", already written from an earlier folder: " << totals.alreadyWritten
        << ", not migrated: " << totals.notMigrated << ", migrated without a part: " << totals.incomplete
        << ", deleted in Notes: " << totals.deleted << '\n';
    for (const DatabaseAccount& database : account->databases) {
        if (database.CountsDocuments())
            out << "Documents: " << database.documents << ", written: " << database.documentsWritten
                << ", left out by the options: " << database.documentsLeftOut
                << ", not migrated: " << database.documentsNotMigrated << '\n';
        else if (!database.documentsError.isEmpty())
            out << "Documents: not counted, their list could not be read ("
                << PrintableText(database.documentsError) << ")\n";
    }
    if (!account->IsWhole())
        err << RunShortfallText(*account) << '\n';
    if (WriteRunLog(account))
        out << "Run log: " << PrintableText(account->logPath) << '\n';
    if (!account->logError.isEmpty())
        err << PrintableText(account->logError) << '\n';
    out.flush();
    err.flush();
    if (g_signalled)
        return EXIT_STOPPED;
    return account->IsWhole() ? EXIT_WHOLE : EXIT_NOT_WHOLE;
}

// Reads the command line into `request` and whether the run lists every view of the database as a
// folder; false with the message to print when it cannot be taken.
bool ParseRequest(const QCoreApplication& app, RunRequest* request, QString* error) {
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
    const QCommandLineOption viewFolders(
        QStringList{QStringLiteral("view-folders")},
        QStringLiteral("Migrate every view of the database as a folder, as Show \"View Folders\" in the "
                       "wizard's advanced settings does (the stored setting otherwise)."));
    const QCommandLineOption noViewFolders(
        QStringList{QStringLiteral("no-view-folders")},
        QStringLiteral("Migrate the folders and only the views always listed, whatever the stored "
                       "setting says."));
    parser.addOptions({server, kinds, period, range, body, programFolder, viewFolders, noViewFolders});
    if (!parser.parse(app.arguments())) {
        *error = PrintableText(parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(EXIT_WHOLE);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3) {
        *error = QStringLiteral("usage: pavrel-migrate [options] DATABASE DESTINATION MAILBOX");
        return false;
    }
    if (parser.isSet(programFolder))
        SetExeFolderOverride(parser.value(programFolder));
    if (parser.isSet(viewFolders) && parser.isSet(noViewFolders)) {
        *error = QStringLiteral("--view-folders and --no-view-folders cannot both be given");
        return false;
    }
    // The wizard's stored setting, unless the command line says otherwise: the window and the driver
    // take the same items from the same database.
    request->viewFolders = parser.isSet(viewFolders) || (!parser.isSet(noViewFolders) && ReadListAllViewsSetting());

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
        if (dateRange.from > dateRange.to) {
            *error = QStringLiteral("--range %1 ends before it starts").arg(text);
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

    const QString mailboxName = args[2];
    *error = MailboxNameFault(mailboxName);
    if (!error->isEmpty())
        return false;
    DatabaseRequest database;
    database.path = args[0];
    database.server = parser.value(server);
    database.group = mailboxName;
    request->mailboxes = {MailboxRequest{mailboxName, {database}}};
    request->destination = args[1];
    while (request->destination.size() > 1 && request->destination.endsWith('/'))
        request->destination.chop(1);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pavrel-migrate"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    RunRequest request;
    QString error;
    if (!ParseRequest(app, &request, &error)) {
        err << error << '\n';
        return EXIT_REFUSED;
    }

    RunAccount account;
    account.started = QDateTime::currentDateTime();
    account.destination = request.destination;
    account.options = RunOptionsText(request);

    CLotusNotesReader reader;
    if (!reader.InitSession()) {
        err << PrintableText(reader.GetErrorText()) << '\n';
        return EXIT_NOT_WHOLE;
    }
    CFolderMapper mapper;
    std::atomic<CEngineLink*> link{nullptr};
    {
        CMigrationSession session(reader, mapper, link);
        const StopToken stop = NewStopToken();
        CStopOnSignal stopOnSignal(stop);
        CFolderCounts folderCounts(out, account);
        RunMailbox(session, request, 0, stop, &folderCounts, &account);
    }
    reader.CloseSession();
    return Finish(&account, out, err);
}
