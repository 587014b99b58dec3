// Speed of a whole migration: 10,000 mail items (2 KB bodies, one in ten with a 50 KB attachment)
// migrated from a Notes database through the driver and the real engine into a new mailbox, set
// against a plain copy of the same bodies and attachments from the Notes database into a fresh
// SQLite database, one transaction per item. Prints items per second of both and their ratio.
//
//     build/bin/migration_bench [items]
#include "ItemValueReaders.h"
#include "LNNotes.h"
#include "NotesInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {
void BuildDatabase(const QString& path, int items) {
    LNSetThrowAllErrorsGlobal(TRUE);
    LNNotesSession session;
    session.Initialize();
    LNDatabase db;
    session.CreateDatabase(LNString(path.toUtf8()), &db);
    LNViewFolder inbox;
    db.CreateFolder("($Inbox)", &inbox);
    const QByteArray line = QByteArray("The quarterly figures are attached; please check the totals. ").repeated(4);
    const QByteArray attachment(50 * 1024, 'a');
    for (int i = 0; i < items; ++i) {
        LNDocument doc;
        db.CreateDocument(&doc);
        doc.CreateItem("Form", LNText("Memo"));
        doc.CreateItem("Subject", LNText(LNString("Message " + QByteArray::number(i))));
        doc.CreateItem("From", LNText("CN=Ann Lee/O=Pavrel"), LNITEMFLAGS_NAMES);
        doc.CreateItem("SendTo", LNText("bob@example.com"));
        LNRichText body;
        for (int p = 0; p < 8; ++p) // about 2 KB
            body.Append(LNString(line.left(250) + "\n"));
        doc.CreateItem("Body", body);
        if (i % 10 == 0)
            doc.CreateAttachment("figures.xls", attachment);
        doc.Save();
        inbox.AppendDocument(doc);
    }
    db.Close();
}

// The same bodies and attachments, read from Notes and written into SQLite one transaction per item.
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
    sqlite3_exec(out, "CREATE TABLE item(id INTEGER PRIMARY KEY, subject TEXT, body TEXT);"
                      "CREATE TABLE attachment(item INTEGER, name TEXT, content BLOB);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* file = nullptr;
    sqlite3_prepare_v2(out, "INSERT INTO item(subject, body) VALUES(?, ?)", -1, &item, nullptr);
    sqlite3_prepare_v2(out, "INSERT INTO attachment VALUES(?, ?, ?)", -1, &file, nullptr);

    QElapsedTimer timer;
    timer.start();
    const int count = inbox.GetEntryCount();
    for (int i = 0; i < count; ++i) {
        LNDocument doc;
        inbox[i].GetDocument(&doc);
        doc.Open();
        const QByteArray subject = GetTextItemText("Subject", doc).toUtf8();
        const QByteArray body = GetRichTextItemText("Body", doc).toUtf8();
        sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(item, 1, subject.constData(), int(subject.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 2, body.constData(), int(body.size()), SQLITE_TRANSIENT);
        sqlite3_step(item);
        sqlite3_reset(item);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(out);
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
            sqlite3_bind_text(file, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(file, 3, content.constData(), int(content.size()), SQLITE_TRANSIENT);
            sqlite3_step(file);
            sqlite3_reset(file);
        }
        sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
        doc.Close();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_finalize(item);
    sqlite3_finalize(file);
    sqlite3_close(out);
    return count / seconds;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString notes = dir.filePath("notes");
    NotesInstallation::Create(notes, nullptr);
    NotesInstallation::SetLocationOverride(notes);
    qputenv("PAVREL_NOTES_DIR", notes.toUtf8());
    std::printf("building a database of %d mail items ...\n", items);
    BuildDatabase("bench.nsf", items);

    QDir().mkpath(dir.filePath("out"));
    QElapsedTimer timer;
    timer.start();
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QCoreApplication::applicationDirPath() + "/pavrel-migrate",
                 {"bench.nsf", dir.filePath("out"), "Bench"});
    if (!driver.waitForFinished(-1) || driver.exitCode() != 0) {
        std::fprintf(stderr, "the driver failed\n");
        return 1;
    }
    const double migrated = items / (timer.nsecsElapsed() / 1e9);
    std::printf("driver output: %s", driver.readAllStandardOutput().constData());

    QDir().mkpath(dir.filePath("scratch"));
    const double copied = CopyIntoSqlite("bench.nsf", dir.filePath("copy.db"), dir.filePath("scratch"));
    std::printf("migration through the real engine: %.0f items/s\n", migrated);
    std::printf("plain copy into SQLite:            %.0f items/s\n", copied);
    std::printf("ratio (copy / migration):          %.2f\n", copied / migrated);
    return 0;
}
