// pavrel-migrate: a development tool that migrates one database of a Notes installation into a new
// mailbox the way a migration run does (engine started in mode 4 with the destination and mailbox
// name, database opened silently, folder mapping loaded, every folder through the mapper, the
// finish record at the end). It prints the mailbox folder the engine made ("Mailbox:", the engine
// may have added a number to the name), how many items of each folder the engine confirmed as
// written (one line per folder: its path, a tab, the count) and the total ("Items written:"); it
// exits with 1 when anything was not written. Used by tests and benchmarks; not a way to use the
// product.
#include "EngineLink.h"
#include "FolderMapper.h"
#include "LotusNotesReader.h"
#include "MigrationOptions.h"
#include "OsPaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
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
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pavrel-migrate"));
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
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: pavrel-migrate [options] DATABASE DESTINATION MAILBOX"));

    if (parser.isSet(programFolder))
        SetExeFolderOverride(parser.value(programFolder));

    MigrationOptions options;
    bool ok = false;
    options.itemMask = parser.value(kinds).toUInt(&ok);
    if (!ok || options.itemMask == 0 || options.itemMask > ITEM_MASK_ALL)
        return Fail(QStringLiteral("--kinds takes a mask from 1 to 31"));
    if (parser.isSet(period)) {
        options.dateFilter.mode = DATE_FILTER_PERIOD;
        options.dateFilter.periodIndex = parser.value(period).toInt(&ok);
        if (!ok || options.dateFilter.periodIndex < 1 || options.dateFilter.periodIndex >= DATE_PERIOD_COUNT)
            return Fail(QStringLiteral("--period takes an index from 1 to 13"));
    }
    for (const QString& text : parser.values(range)) {
        DateRange dateRange;
        if (!ParseRange(text, &dateRange))
            return Fail(QStringLiteral("--range takes FROM:TO as YYYY-MM-DD:YYYY-MM-DD"));
        options.dateFilter.mode = DATE_FILTER_RANGES;
        options.dateFilter.ranges.append(dateRange);
    }
    const QString format = parser.value(body);
    if (format == QStringLiteral("text"))
        options.bodyFormat = BODY_FORMAT_TEXT;
    else if (format == QStringLiteral("rtf"))
        options.bodyFormat = BODY_FORMAT_RTF;
    else if (format == QStringLiteral("best"))
        options.bodyFormat = BODY_FORMAT_RTF_BEST;
    else
        return Fail(QStringLiteral("--body takes text, rtf or best"));

    CLotusNotesReader reader;
    if (!reader.InitSession())
        return Fail(reader.GetErrorText());
    reader.SetMigrationOptions(&options);

    QStringList folders;
    if (!reader.OpenDatabase(args[0], parser.value(server), &folders, true))
        return Fail(QStringLiteral("Cannot open %1: %2").arg(args[0], reader.GetErrorText()));

    CEngineLink link;
    QString destination = args[1];
    while (destination.endsWith('/'))
        destination.chop(1);
    const QSet<QString> before = EntriesOf(destination);
    if (!link.StartEngine(4, QString(), QString(), QString(), QString(), QString(), QString(),
                          destination + '/' + args[2], QString(), QString(), QString(), 0, QString(), 0, 0)) {
        link.StopEngine();
        return Fail(link.GetErrorText().isEmpty() ? QStringLiteral("GroupWise is not installed.")
                                                  : link.GetErrorText());
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString mailboxFolder = MadeMailboxFolder(destination, args[2], before);
    if (mailboxFolder.isEmpty())
        err << "The mailbox folder the engine made under " << destination << " cannot be told apart.\n";
    out << "Mailbox: " << (mailboxFolder.isEmpty() ? QStringLiteral("?") : mailboxFolder) << '\n';

    CFolderMapper mapper;
    mapper.LoadUserFolderMap();
    mapper.m_pReader = &reader;
    mapper.m_pEngineLink = &link;
    int failures = 0;
    for (const QString& folder : folders) {
        if (!g_bEngineReachable) {
            // The engine is gone: the folders left are not tried, each would only fail slowly.
            err << folder << ": not migrated, the engine is gone\n";
            ++failures;
            continue;
        }
        const int delivered = link.GetItemRecordsDelivered();
        if (!mapper.MigrateFolder(folder)) {
            ++failures;
            const QString reason =
                !reader.GetErrorText().isEmpty() ? reader.GetErrorText() : link.GetErrorText();
            err << folder << ": not every item was written" << (reason.isEmpty() ? QString() : ": " + reason)
                << '\n';
        }
        out << folder << '\t' << (link.GetItemRecordsDelivered() - delivered) << '\n';
    }
    out << "Items written: " << link.GetItemRecordsDelivered() << '\n';
    out.flush();
    mapper.NotifyMigrationFinished();
    reader.CloseSession();
    if (!g_bEngineReachable)
        return Fail(link.GetErrorText());
    return failures == 0 ? 0 : 1;
}
