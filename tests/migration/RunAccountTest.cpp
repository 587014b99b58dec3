// What a run did not carry is never passed over: pavrel-migrate, through the real engine, names every
// item it could not migrate (a body file the exchange folder could not take, a document that cannot
// be opened, a database damaged under its folders) and every attachment it could not carry, writes
// them into the run log beside the mailbox, and exits with 1; its counts add up and match the store.
#include "GWStoreView.h"
#include "MigrationRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
// Room for the mailbox's template files (the largest is 244 KB) and a few small mails, not for a
// body or an attachment of 600 KB in the exchange folder.
constexpr rlim_t kFileSizeLimit = 400 * 1024;

void LimitFileSize() {
    struct rlimit limit {
        kFileSizeLimit, kFileSizeLimit
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
}

QJsonObject Mail(const QString& subject, const QString& body, const QJsonArray& attachments = {}) {
    QJsonObject document{{"in", QJsonArray{"($Inbox)"}},
                         {"items", QJsonObject{{"Form", "Memo"}, {"Subject", subject}, {"Body", body}}}};
    if (!attachments.isEmpty())
        document.insert("attachments", attachments);
    return document;
}

QJsonObject Database(const QJsonArray& documents) {
    return QJsonObject{{"databases", QJsonArray{QJsonObject{{"path", "mail/test.nsf"},
                                                            {"folders", QJsonArray{"($Inbox)"}},
                                                            {"documents", documents}}}}};
}

QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class RunAccountTest : public MigrationRun {
protected:
    DriverOutcome Run(const std::function<void()>& childSetup = {}) {
        QDir().mkpath(out());
        return ParseDriver(RunTool("pavrel-migrate",
                                   {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"},
                                   notesDir(), childSetup));
    }
    // The counts add up, what was written is in the store, and the log says what the output said.
    void ExpectConsistent(const DriverOutcome& outcome) {
        EXPECT_EQ(outcome.listed, outcome.written + outcome.leftOut + outcome.alreadyWritten +
                                      outcome.deleted + outcome.notMigrated)
            << outcome.run.out.toStdString();
        CGWStoreView view;
        ASSERT_TRUE(view.Open(outcome.mailbox + "/")) << view.ErrorText().toStdString();
        EXPECT_EQ(int(view.MessageCount()), outcome.written);
        const QString log = ReadAll(outcome.logPath);
        ASSERT_FALSE(log.isEmpty()) << outcome.logPath.toStdString();
        EXPECT_EQ(QFileInfo(outcome.logPath).absolutePath(), QFileInfo(out()).absoluteFilePath());
        EXPECT_TRUE(log.contains(QString("written %1,").arg(outcome.written))) << log.toStdString();
        for (const QString& line : outcome.notMigratedLines + outcome.incompleteLines)
            EXPECT_TRUE(log.contains(line.section(": ", 2))) << line.toStdString() << "\n"
                                                             << log.toStdString();
    }
    QString out() const { return dir.path() + "/out"; }
};

TEST_F(RunAccountTest, BodiesAndAttachmentsTheExchangeFolderCannotTakeAreNamed) {
    const QString big = QString("x").repeated(300 * 1024); // 600 KB as UTF-16
    BuildNotes(Database(QJsonArray{
        Mail("Small one", "short"), Mail("Big body one", big),
        Mail("With attachment", "short",
             QJsonArray{QJsonObject{{"name", "big.bin"}, {"text", QString("y").repeated(600 * 1024)}},
                        QJsonObject{{"name", "small.txt"}, {"text", "fits"}}}),
        Mail("Big body two", big), Mail("Small two", "short")}));
    const DriverOutcome outcome = Run(LimitFileSize);

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.listed, 5);
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(outcome.notMigrated, 2);
    EXPECT_EQ(outcome.incomplete, 1);
    ASSERT_EQ(outcome.notMigratedLines.size(), 2) << outcome.run.err.toStdString();
    for (const QString& line : outcome.notMigratedLines) {
        EXPECT_TRUE(line.contains("\"Big body")) << line.toStdString();
        EXPECT_TRUE(line.contains("its body could not be written to")) << line.toStdString();
        EXPECT_TRUE(line.contains("File too large")) << line.toStdString();
    }
    ASSERT_EQ(outcome.incompleteLines.size(), 1) << outcome.run.err.toStdString();
    EXPECT_TRUE(outcome.incompleteLines[0].contains("\"With attachment\""))
        << outcome.incompleteLines[0].toStdString();
    EXPECT_TRUE(outcome.incompleteLines[0].contains("its attachment \"big.bin\" could not be detached"))
        << outcome.incompleteLines[0].toStdString();
    ExpectConsistent(outcome);

    // The item that lost its big attachment arrived with the one that fitted.
    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/"));
    int withAttachment = 0;
    for (const GWViewMessage& message : view.Messages("Inbox")) {
        if (message.subject != "With attachment")
            continue;
        ++withAttachment;
        EXPECT_EQ(message.attachments.size(), 1u);
    }
    EXPECT_EQ(withAttachment, 1);
}

// A document deleted in Notes leaves a stub that folders may still list: nothing is lost, so it is
// named once as deleted, wherever it is listed, and the run is whole.
TEST_F(RunAccountTest, ADeletionStubInTwoFoldersIsNamedOnceAsDeletedAndNoFailure) {
    QJsonObject gone = Mail("Gone", "its document was deleted");
    gone.insert("deleted", true);
    gone["in"] = QJsonArray{"($Inbox)", "Archiv"};
    QJsonObject description = Database(QJsonArray{Mail("First", "one"), gone, Mail("Third", "three")});
    QJsonObject database = description["databases"].toArray()[0].toObject();
    database["folders"] = QJsonArray{"($Inbox)", "Archiv"};
    description["databases"] = QJsonArray{database};
    BuildNotes(description);
    const DriverOutcome outcome = Run();

    EXPECT_EQ(outcome.run.exitCode, 0) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.listed, 4);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.deleted, 2) << "listed by both folders";
    EXPECT_EQ(outcome.notMigrated, 0);
    EXPECT_TRUE(outcome.notMigratedLines.isEmpty()) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.documents, 2) << "a stub is no document";
    EXPECT_EQ(outcome.documentsWritten, 2);
    ExpectConsistent(outcome);
    const QString log = ReadAll(outcome.logPath);
    EXPECT_EQ(log.count("Deleted in Notes: "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Every item was migrated.")) << log.toStdString();
}

TEST_F(RunAccountTest, ADatabaseDamagedUnderItsFolderCountsWhatItCouldNotRead) {
    QJsonArray documents;
    for (int i = 0; i < 300; ++i)
        documents.append(Mail(QString("Mail %1").arg(i), QString("Body of mail %1 ").arg(i).repeated(40)));
    BuildNotes(Database(documents));
    // Pages in the back half of the file are overwritten: the database opens and lists its folder,
    // but the documents stored there cannot be read.
    QFile file(notesDir() + "/data/mail/test.nsf");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    ASSERT_GT(size, 64 * 1024);
    file.seek(size / 2);
    file.write(QByteArray(int(size / 4), char(0x5A)));
    file.close();

    const DriverOutcome outcome = Run();
    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_FALSE(outcome.run.err.isEmpty());
    // Every entry is counted: the documents on the damaged pages are named with the library's reason.
    EXPECT_EQ(outcome.listed, 300);
    EXPECT_LT(outcome.written, 300);
    EXPECT_EQ(outcome.notMigrated, 300 - outcome.written);
    EXPECT_EQ(outcome.notMigratedLines.size(), outcome.notMigrated);
    for (const QString& line : outcome.notMigratedLines)
        EXPECT_TRUE(line.contains("The database is damaged")) << line.toStdString();
    ExpectConsistent(outcome);
}

TEST_F(RunAccountTest, AFolderTheEngineCannotMakeIsNamedWithWhereItsItemsWent) {
    // A folder path with an empty level: the engine makes "Projekte" and stops there.
    const QString odd = "Projekte\\\\Sub";
    QJsonObject mail = Mail("Into the odd folder", "text");
    mail["in"] = QJsonArray{odd};
    QJsonObject description = Database(QJsonArray{Mail("In the inbox", "text"), mail});
    QJsonObject database = description["databases"].toArray()[0].toObject();
    database["folders"] = QJsonArray{"($Inbox)", odd};
    description["databases"] = QJsonArray{database};
    BuildNotes(description);
    const DriverOutcome outcome = Run();

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.written, 2);
    const QString placement =
        "the folder could not be made (A folder needs a name.); 1 item was written into \"Projekte\" instead";
    EXPECT_TRUE(outcome.run.err.contains(odd + "\\: " + placement)) << outcome.run.err.toStdString();
    ExpectConsistent(outcome);
    EXPECT_TRUE(ReadAll(outcome.logPath).contains(placement + ".")) << outcome.logPath.toStdString();
    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/"));
    ASSERT_EQ(view.Messages("Projekte").size(), 1u);
    EXPECT_EQ(view.Messages("Projekte")[0].subject, "Into the odd folder");
}
