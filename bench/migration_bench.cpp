// Speed of a whole migration: mail items (2 KB bodies, one in ten with a 50 KB attachment) migrated
// from a Notes database through the driver and the real engine into a new mailbox, set against an
// honest plain copy: the same bodies, attachments and per-item properties read from the Notes
// database and written into one SQLite file configured as our mailbox store is (write-ahead log,
// synchronous=NORMAL, the same page size), one transaction per item. For each item count it prints
// items per second of both, their ratio, the cost per item and the peak memory of both programs.
//
//     build/bin/migration_bench [items ...]        (default: 1000 10000)
#include "BenchNotesData.h"
#include "EngineLink.h"
#include "ItemValueReaders.h"
#include "LNNotes.h"
#include "NotesInstallation.h"
#include "OsPaths.h"
#include "OsProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Peak resident memory of a process in KB (VmHWM), 0 when it cannot be read.
qint64 PeakMemoryKb(qint64 pid) {
    if (pid <= 0)
        return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// CPU time a process has used so far (user and system), in seconds; 0 when it cannot be read.
double CpuSeconds(qint64 pid) {
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// The per-item properties the engine writes for a mail: the ten create values and its setters.
const char* const kMailProperties[] = {"CreateText1",    "CreateText2",    "CreateText3",  "Created",
                                       "CreateValue1",   "CreateFlags",    "CreateValue2", "CreateValue3",
                                       "CreateVariant1", "CreateVariant2", "FromText",     "ReturnReceipt",
                                       "Priority"};

// The mailbox store's settings and a schema of the same shape: items, their properties, recipients
// and attachments.
const char* const kCopySchema =
    "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA "
    "wal_autocheckpoint=10000; "
    "PRAGMA foreign_keys=ON;"
    "CREATE TABLE item(id INTEGER PRIMARY KEY, subject TEXT, body TEXT);"
    "CREATE TABLE property(id INTEGER PRIMARY KEY, item INTEGER NOT NULL REFERENCES item(id), "
    "name TEXT NOT NULL, value, UNIQUE (item, name));"
    "CREATE TABLE recipient(id INTEGER PRIMARY KEY, item INTEGER NOT NULL REFERENCES item(id), "
    "address TEXT, display_name TEXT);"
    "CREATE INDEX recipient_by_item ON recipient(item);"
    "CREATE TABLE attachment(id INTEGER PRIMARY KEY, item INTEGER NOT NULL REFERENCES item(id), "
    "name TEXT, content BLOB);"
    "CREATE INDEX attachment_by_item ON attachment(item);";

// The copy's statements, prepared once for all items.
struct CopyStatements {
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* property = nullptr;
    sqlite3_stmt* recipient = nullptr;
    sqlite3_stmt* file = nullptr;
};

CopyStatements PrepareCopyStatements(sqlite3* out) {
    CopyStatements statements;
    sqlite3_prepare_v2(out, "INSERT INTO item(subject, body) VALUES(?, ?)", -1, &statements.item, nullptr);
    sqlite3_prepare_v2(out, "INSERT INTO property(item, name, value) VALUES(?, ?, ?)", -1,
                       &statements.property, nullptr);
    sqlite3_prepare_v2(out, "INSERT INTO recipient(item, address, display_name) VALUES(?, ?, ?)", -1,
                       &statements.recipient, nullptr);
    sqlite3_prepare_v2(out, "INSERT INTO attachment(item, name, content) VALUES(?, ?, ?)", -1,
                       &statements.file, nullptr);
    return statements;
}

void FinalizeCopyStatements(const CopyStatements& statements) {
    sqlite3_finalize(statements.item);
    sqlite3_finalize(statements.property);
    sqlite3_finalize(statements.recipient);
    sqlite3_finalize(statements.file);
}

void StepAndReset(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    sqlite3_reset(statement);
}

void BindText(sqlite3_stmt* statement, int index, const QByteArray& text) {
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Each attachment detached into `scratch` and read back, as the engine gets it.
void CopyAttachments(sqlite3_stmt* file, sqlite3_int64 id, const LNDocument& doc, const QString& scratch) {
    LNAttachmentArray attachments;
    doc.GetAttachments(&attachments);
    for (int a = 0; a < attachments.GetCount(); ++a) {
        const QString detached = scratch + "/attachment";
        attachments[a].Detach(LNString(detached.toUtf8()));
        QFile in(detached);
        in.open(QIODevice::ReadOnly);
        const QByteArray content = in.readAll();
        const QByteArray name = attachments[a].GetAttachmentName().GetBuf();
        sqlite3_bind_int64(file, 1, id);
        BindText(file, 2, name);
        sqlite3_bind_blob(file, 3, content.constData(), int(content.size()), SQLITE_TRANSIENT);
        StepAndReset(file);
    }
}

// One mail in one transaction: the item, its properties, its recipient and its attachments.
void CopyItem(sqlite3* out, const CopyStatements& statements, const LNDocument& doc, const QString& scratch) {
    const QByteArray subject = GetTextItemText("Subject", doc).toUtf8();
    const QByteArray from = GetTextItemText("From", doc).toUtf8();
    const QByteArray sendTo = GetTextItemText("SendTo", doc).toUtf8();
    const QByteArray body = GetRichTextItemText("Body", doc).toUtf8();
    sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
    BindText(statements.item, 1, subject);
    BindText(statements.item, 2, body);
    StepAndReset(statements.item);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(out);
    for (const char* name : kMailProperties) {
        sqlite3_bind_int64(statements.property, 1, id);
        sqlite3_bind_text(statements.property, 2, name, -1, SQLITE_STATIC);
        BindText(statements.property, 3, from);
        StepAndReset(statements.property);
    }
    sqlite3_bind_int64(statements.recipient, 1, id);
    BindText(statements.recipient, 2, sendTo);
    BindText(statements.recipient, 3, sendTo);
    StepAndReset(statements.recipient);
    CopyAttachments(statements.file, id, doc, scratch);
    sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
}

// The same bodies, attachments and per-item properties, read from Notes and written into SQLite as
// the mailbox store is configured, one transaction per item.
double CopyIntoSqlite(const QString& notesPath, const QString& sqlitePath, const QString& scratch) {
    LNNotesSession session;
    session.Initialize();
    LNDatabase db;
    session.GetDatabase(LNString(notesPath.toUtf8()), &db);
    db.Open();
    LNViewFolder inbox;
    db.GetViewFolder("($Inbox)", &inbox);
    inbox.Open();
    sqlite3* out = nullptr;
    sqlite3_open(sqlitePath.toUtf8().constData(), &out);
    sqlite3_exec(out, kCopySchema, nullptr, nullptr, nullptr);
    const CopyStatements statements = PrepareCopyStatements(out);

    QElapsedTimer timer;
    timer.start();
    const int count = inbox.GetEntryCount();
    for (int i = 0; i < count; ++i) {
        LNDocument doc;
        inbox[i].GetDocument(&doc);
        doc.Open();
        CopyItem(out, statements, doc, scratch);
        doc.Close();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    FinalizeCopyStatements(statements);
    sqlite3_close(out);
    return count / seconds;
}

struct Measurement {
    int items = 0;
    double seconds = 0; // the whole migration, the engine's start and stop included
    double copied = 0;  // items/s of the plain copy
    qint64 driverPeakKb = 0;
    qint64 enginePeakKb = 0;
    double driverCpu = 0; // seconds, as last seen while the process ran
    double engineCpu = 0;
};

// Builds a database of `items` mails, migrates it through the driver and the real engine while
// watching both processes' peak memory, then makes the plain copy of the same database.
bool Measure(const QString& folder, int items, Measurement* result) {
    const QString database = QStringLiteral("bench%1.nsf").arg(items);
    std::printf("building a database of %d mail items ...\n", items);
    std::fflush(stdout);
    BuildMigrationDatabase(database, items);

    const QString out = folder + QStringLiteral("/out%1").arg(items);
    QDir().mkpath(out);
    const QString engine = GetExeFolder() + ENGINE_FILE_NAME;
    QElapsedTimer timer;
    timer.start();
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QCoreApplication::applicationDirPath() + "/pavrel-migrate", {database, out, "Bench"});
    if (!driver.waitForStarted(-1))
        return false;
    qint64 enginePid = 0;
    while (!driver.waitForFinished(20)) {
        result->driverPeakKb = std::max(result->driverPeakKb, PeakMemoryKb(driver.processId()));
        if (enginePid == 0 || !IsProcessAlive(enginePid))
            enginePid = FindProcessByExePath(engine);
        result->enginePeakKb = std::max(result->enginePeakKb, PeakMemoryKb(enginePid));
        result->driverCpu = std::max(result->driverCpu, CpuSeconds(driver.processId()));
        result->engineCpu = std::max(result->engineCpu, CpuSeconds(enginePid));
    }
    if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0) {
        std::fprintf(stderr, "the driver failed\n");
        return false;
    }
    result->items = items;
    result->seconds = timer.nsecsElapsed() / 1e9;
    std::printf("driver output: %s", driver.readAllStandardOutput().constData());

    const QString scratch = folder + QStringLiteral("/scratch%1").arg(items);
    QDir().mkpath(scratch);
    result->copied = CopyIntoSqlite(database, folder + QStringLiteral("/copy%1.db").arg(items), scratch);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(QByteArray(argv[i]).toInt());
    if (counts.empty())
        counts = {1000, 10000};
    QTemporaryDir dir;
    const QString notes = dir.filePath("notes");
    NotesInstallation::Create(notes, nullptr);
    NotesInstallation::SetLocationOverride(notes);
    qputenv("PAVREL_NOTES_DIR", notes.toUtf8());

    // A run of one item: what starting and stopping the engine costs, whatever the item count.
    Measurement fixed;
    if (!Measure(dir.path(), 1, &fixed))
        return 1;
    std::vector<Measurement> results;
    for (const int items : counts) {
        Measurement measurement;
        if (items <= 1 || !Measure(dir.path(), items, &measurement))
            return 1;
        results.push_back(measurement);
    }

    std::printf("\nstarting and stopping the engine (a run of one item): %.0f ms\n", fixed.seconds * 1000);
    std::printf("%8s %11s %11s %11s %7s %9s %9s %10s %10s %12s %12s\n", "items", "migrated/s", "per item/s",
                "copied/s", "ratio", "us/item", "copy us", "driver cpu", "engine cpu", "driver peak",
                "engine peak");
    for (const Measurement& m : results) {
        // Per item: the run without the engine's start and stop, so runs of any length compare.
        const double perItem = (m.seconds - fixed.seconds) / (m.items - 1);
        std::printf("%8d %11.0f %11.0f %11.0f %7.2f %9.1f %9.1f %7.1f us %7.1f us %9lld KB %9lld KB\n",
                    m.items, m.items / m.seconds, 1 / perItem, m.copied, m.copied * perItem, perItem * 1e6,
                    1e6 / m.copied, (m.driverCpu - fixed.driverCpu) / (m.items - 1) * 1e6,
                    (m.engineCpu - fixed.engineCpu) / (m.items - 1) * 1e6, m.driverPeakKb, m.enginePeakKb);
    }
    std::printf("migrated/s: the whole run; per item/s, us/item and the CPU time of each program per item:\n"
                "without the engine's start and stop; ratio: the plain copy into SQLite configured as the\n"
                "mailbox store (one transaction per item) against the migration, per item\n");
    return 0;
}
