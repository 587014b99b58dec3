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

} // namespace

class RunAccountTest : public MigrationRun {
protected:
    DriverOutcome Run(const std::function<void()>& childSetup = {}) {
        QDir().mkpath(out());
        return ParseDriver(RunTool("pavrel-migrate",
                                   {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"},
                                   notesDir(), childSetup));
    }
    void ExpectConsistent(const DriverOutcome& outcome) { ExpectRunAgreesWithItsStore(outcome, out()); }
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
    // Printed, the empty level's two backslashes are told from an escape.
    EXPECT_TRUE(outcome.run.err.contains("Projekte\\\\\\Sub\\: " + placement))
        << outcome.run.err.toStdString();
    ExpectConsistent(outcome);
    EXPECT_TRUE(ReadAll(outcome.logPath).contains(placement + ".")) << outcome.logPath.toStdString();
    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/"));
    ASSERT_EQ(view.Messages("Projekte").size(), 1u);
    EXPECT_EQ(view.Messages("Projekte")[0].subject, "Into the odd folder");
}

// One item the store refuses (its attachment fits the exchange folder, not what the limit leaves of
// the store) is named with the engine's own reason, and the folder goes on: the items after it arrive.
TEST_F(RunAccountTest, AnItemTheStoreRefusesIsNamedWithTheEnginesReasonAndTheItemsAfterItArrive) {
    const QString attachment = QString("z").repeated(300 * 1024);
    QJsonArray documents{
        Mail("Mail 1", "one"),
        Mail("Mail 2", "two", QJsonArray{QJsonObject{{"name", "big.bin"}, {"text", attachment}}})};
    for (int i = 3; i <= 6; ++i)
        documents.append(Mail(QString("Mail %1").arg(i), "more"));
    BuildNotes(Database(documents));
    const DriverOutcome outcome = Run(LimitFileSize);

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.listed, 6);
    EXPECT_EQ(outcome.written, 5);
    EXPECT_EQ(outcome.notMigrated, 1);
    EXPECT_EQ(outcome.incomplete, 0);
    ASSERT_EQ(outcome.notMigratedLines.size(), 1) << outcome.run.err.toStdString();
    const QString& line = outcome.notMigratedLines[0];
    EXPECT_TRUE(line.contains("entry 2, \"Mail 2\"")) << line.toStdString();
    EXPECT_TRUE(
        line.endsWith(": the engine refused it: the mailbox store could not take it: Cannot store the "
                      "message: disk I/O error (File too large)"))
        << line.toStdString();
    ExpectConsistent(outcome);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/"));
    QStringList subjects;
    for (const GWViewMessage& message : view.Messages("Inbox"))
        subjects << message.subject;
    EXPECT_EQ(subjects, QStringList({"Mail 1", "Mail 3", "Mail 4", "Mail 5", "Mail 6"}));
}

// Values the record fields cut, and a value that cannot be read, are named with their item; each
// such item counts once as migrated without a part, however many parts it names.
TEST_F(RunAccountTest, CutAndUnreadableValuesAreNamedWithTheirItem) {
    QJsonArray recipients;
    for (int i = 0; i < 2000; ++i)
        recipients.append(QString("recipient.number.%1@example.com").arg(i, 4, 10, QChar('0')));
    QJsonObject crowded = Mail(QString(70000, 's'), "many recipients");
    QJsonObject items = crowded["items"].toObject();
    items["SendTo"] = recipients;
    crowded["items"] = items;

    QJsonObject journal = Mail(QString(5000, 'j'), "a long diary subject");
    items = journal["items"].toObject();
    items.remove("Form");
    items["DiaryDate"] = QJsonObject{{"datetime", "2024-03-05T10:30:00"}};
    items["Categories"] = QJsonArray{QString(300, 'a'), QString(300, 'b')};
    journal["items"] = items;

    QJsonObject numbered = Mail("", "its subject is a number");
    items = numbered["items"].toObject();
    items["Subject"] = 3.5;
    numbered["items"] = items;

    BuildNotes(Database(QJsonArray{crowded, journal, numbered, Mail("Plain", "nothing amiss")}));
    const DriverOutcome outcome = Run();

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.listed, 4);
    EXPECT_EQ(outcome.written, 4);
    EXPECT_EQ(outcome.incomplete, 3);
    ASSERT_EQ(outcome.incompleteLines.size(), 3) << outcome.run.err.toStdString();
    // 1927 addresses of 33 characters and their ";" fit into 65535.
    EXPECT_TRUE(outcome.incompleteLines[0].endsWith(
        ": 73 of 2000 recipients did not fit; subject cut to 65535 of 70000 characters"))
        << outcome.incompleteLines[0].left(200).toStdString();
    EXPECT_LT(outcome.incompleteLines[0].size(), 1000) << "the line names its item by a cut subject";
    EXPECT_TRUE(outcome.incompleteLines[1].endsWith(
        ": subject cut to 1023 of 5000 characters; categories cut to 511 of 601 characters"))
        << outcome.incompleteLines[1].left(200).toStdString();
    EXPECT_TRUE(outcome.incompleteLines[2].contains(": entry 3, "))
        << outcome.incompleteLines[2].toStdString();
    EXPECT_TRUE(outcome.incompleteLines[2].endsWith(
        ": its item \"Subject\" could not be read: The item is not of the requested type; sent empty"))
        << outcome.incompleteLines[2].toStdString();
    ExpectConsistent(outcome);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/"));
    const auto messages = view.Messages("Inbox");
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].subject, QString(65535, 's'));
    EXPECT_EQ(messages[0].recipients.size(), 1927u);
    EXPECT_EQ(messages[1].subject, QString(1023, 'j'));
    EXPECT_EQ(messages[2].subject, "");
    EXPECT_EQ(messages[3].subject, "Plain");
}
