// A whole database through pavrel-migrate and the real engine: every document arrives once (those
// only the view of every document lists go into that view's folder, user folders whose names look
// like it are migrated, a second view of every document writes nothing twice), the account adds up
// against the database's documents and what the store holds, names from the database cannot break
// the output's lines, a second run into one destination names the mailbox it made, bad requests are
// refused before anything is written, and Ctrl-C stops the run as Stop does.
#include "AccountChecks.h"
#include "GWStoreView.h"
#include "MailboxRun.h"
#include "MigrationRun.h"
#include "OsProcess.h"
#include "ProfileKeys.h"

#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {
QJsonObject Doc(const QString& subject, const QJsonArray& in, const QString& form = "Memo") {
    QJsonObject items{{"Form", form}, {"Subject", subject}, {"Body", "Body of " + subject}};
    if (form == "Appointment") {
        const QString when = QDateTime::currentDateTime().addDays(-3).toString(Qt::ISODate);
        items.insert("STARTDATETIME", QJsonObject{{"datetime", when}});
        items.insert("EndDateTime", QJsonObject{{"datetime", when}});
    }
    return QJsonObject{{"in", in}, {"items", items}};
}

// The installation of one database, "mail/test.nsf".
QJsonObject OneDatabase(const QJsonArray& folders, const QJsonArray& documents,
                        const QJsonArray& views = {}) {
    QJsonObject database{{"path", "mail/test.nsf"}, {"folders", folders}, {"documents", documents}};
    if (!views.isEmpty())
        database.insert("views", views);
    return QJsonObject{{"databases", QJsonArray{database}}};
}

// Every subject of the mailbox, by folder.
QMap<QString, QStringList> SubjectsByFolder(const QString& mailbox) {
    QMap<QString, QStringList> folders;
    CGWStoreView view;
    if (!view.Open(mailbox + "/"))
        return folders;
    std::function<void(const GWViewFolder&, const QString&)> walk = [&](const GWViewFolder& folder,
                                                                        const QString& path) {
        for (const GWViewFolder& child : folder.children) {
            const QString childPath = path.isEmpty() ? child.name : path + "\\" + child.name;
            for (const GWViewMessage& message : view.Messages(childPath))
                folders[childPath] << message.subject;
            walk(child, childPath);
        }
    };
    walk(view.FolderTree(), QString());
    return folders;
}

bool HasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != '\n' && c != '\t')
            return true;
    return false;
}
} // namespace

class WholeDatabase : public MigrationRun {
protected:
    DriverOutcome RunDriver(const QString& mailbox = "Box", const QStringList& options = {}) {
        QDir().mkpath(out());
        return ParseDriver(RunTool(
            "pavrel-migrate",
            options + QStringList{"--program-folder", GetExeFolder(), "mail/test.nsf", out(), mailbox},
            notesDir()));
    }
    // The counts add up, each document counts once, and the store and the log hold what the driver
    // says it wrote.
    void ExpectWholeAndTrue(const DriverOutcome& outcome, int documents) {
        ExpectRunAgreesWithItsStore(outcome, out());
        EXPECT_EQ(outcome.documents, documents);
        EXPECT_EQ(StoredItems(outcome.mailbox + "/"), outcome.written) << "address-book entries too";
    }
    QString out() const { return dir.path() + "/out"; }
};

TEST_F(WholeDatabase, EveryDocumentArrivesOnceAndThoseOnlyTheViewOfEveryDocumentListsGoIntoItsFolder) {
    // Twelve documents: eight in folders, four that only "($All)" lists (a mail taken out of the
    // inbox, an entry only a calendar view not migrated lists); "All Documents" lists every one again.
    QJsonArray documents;
    QJsonArray every;
    auto add = [&](const QString& subject, QJsonArray in, const QString& form = "Memo") {
        in.append("($All)");
        in.append("All Documents");
        documents.append(Doc(subject, in, form));
    };
    for (int i = 0; i < 5; ++i)
        add(QString("Inbox %1").arg(i), {"($Inbox)"});
    add("Allgemein 1", {"$Allgemein"});
    add("Allgemein 2", {"$Allgemein"});
    add("Filed twice", {"($Inbox)", "Projekte"});
    add("Taken out 1", {});
    add("Taken out 2", {});
    add("Taken out 3", {});
    add("Only in the calendar view", {"($Calendar)"}, "Appointment");
    BuildNotes(OneDatabase({"($Inbox)", "$Allgemein", "Projekte"}, documents,
                           {"($All)", "($Calendar)", "All Documents"}));
    const DriverOutcome outcome = RunDriver();

    EXPECT_EQ(outcome.run.exitCode, 0) << outcome.run.err.toStdString();
    ExpectWholeAndTrue(outcome, 12);
    EXPECT_EQ(outcome.documentsWritten, 12);
    EXPECT_EQ(outcome.written, 13) << "the document filed in two folders arrives in both";
    const QMap<QString, QStringList> folders = SubjectsByFolder(outcome.mailbox);
    EXPECT_EQ(folders.value("$Allgemein").size(), 2) << "a user folder whose name starts like the view";
    EXPECT_EQ(folders.value("Projekte"), QStringList{"Filed twice"});
    QStringList all = folders.value("All");
    all.sort();
    EXPECT_EQ(all, (QStringList{"Only in the calendar view", "Taken out 1", "Taken out 2", "Taken out 3"}));
    EXPECT_FALSE(folders.contains("All Documents"))
        << "the second view of every document has nothing to give";
    const QString log = ReadAll(outcome.logPath);
    EXPECT_TRUE(log.contains("Every item was migrated.")) << log.toStdString();
    EXPECT_TRUE(log.contains("Documents 12: written 12")) << log.toStdString();
}

TEST_F(WholeDatabase, DocumentsNoFolderListsAreNamedWhenThereIsNoViewOfEveryDocument) {
    BuildNotes(OneDatabase({"($Inbox)"}, {Doc("Filed", {"($Inbox)"}), Doc("Nowhere", {})}));
    const DriverOutcome outcome = RunDriver();
    EXPECT_EQ(outcome.run.exitCode, 1);
    ExpectWholeAndTrue(outcome, 2);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.documentsNotMigrated, 1);
    EXPECT_TRUE(outcome.run.err.contains(REASON_IN_NO_FOLDER)) << outcome.run.err.toStdString();
}

// The view setting of the wizard's advanced settings decides for the driver too: off, the calendar
// views are not migrated and the entries only they list are named with those views and what would take
// them; on (stored, or --view-folders), every entry arrives. The command line wins over the stored value.
TEST_F(WholeDatabase, EntriesOnlyAViewListsFollowTheStoredViewSettingAndItsOptions) {
    BuildNotes(OneDatabase({"($Inbox)"},
                           {Doc("Filed", {"($Inbox)", "($All)"}),
                            Doc("Only the calendar", {"($Calendar)"}, "Appointment"),
                            Doc("Two calendar views", {"($Calendar)", "($Alarms)"}, "Appointment")},
                           {"($All)", "($Calendar)", "($Alarms)"}));
    const QString key = PROFILE_SECTION_ADVANCED_SETTINGS + "/" + PROFILE_KEY_ADVANCED_CHECK;
    const struct {
        int stored; // -1: nothing stored
        QStringList options;
        bool viewsTaken;
    } cases[] = {
        {-1, {}, false},
        {0, {}, false},
        {1, {}, true},
        {1, {"--no-view-folders"}, false},
        {0, {"--view-folders"}, true},
    };
    for (const auto& c : cases) {
        const std::string label =
            QString("stored %1 %2").arg(c.stored).arg(c.options.join(' ')).toStdString();
        {
            const auto profile = OpenProfile();
            if (c.stored < 0)
                profile->remove(key);
            else
                profile->setValue(key, c.stored);
        }
        QDir(out()).removeRecursively();
        const DriverOutcome outcome = RunDriver("Box", c.options);
        ExpectWholeAndTrue(outcome, 3);
        if (c.viewsTaken) {
            EXPECT_EQ(outcome.run.exitCode, 0) << label << outcome.run.err.toStdString();
            EXPECT_EQ(outcome.documentsWritten, 3) << label;
            continue;
        }
        EXPECT_EQ(outcome.run.exitCode, 1) << label;
        EXPECT_EQ(outcome.documentsWritten, 1) << label;
        EXPECT_EQ(outcome.documentsNotMigrated, 2) << label;
        EXPECT_EQ(SubjectsByFolder(outcome.mailbox).value("Inbox"), QStringList{"Filed"}) << label;
        const QString err = outcome.run.err;
        EXPECT_TRUE(err.contains("only the view \"($Calendar)\" lists it; " + REASON_VIEWS_NOT_LISTED_HINT))
            << label << err.toStdString();
        EXPECT_TRUE(err.contains("only the views \"($Calendar)\" and \"($Alarms)\" list it; " +
                                 REASON_VIEWS_NOT_LISTED_HINT))
            << label << err.toStdString();
        EXPECT_FALSE(err.contains(REASON_IN_NO_FOLDER)) << label;
        EXPECT_TRUE(ReadAll(outcome.logPath).contains("only the view \"($Calendar)\" lists it")) << label;
    }
    OpenProfile()->remove(key);

    const DriverOutcome both = RunDriver("Box", {"--view-folders", "--no-view-folders"});
    EXPECT_EQ(both.run.exitCode, 2);
    EXPECT_TRUE(both.run.err.contains("cannot both be given")) << both.run.err.toStdString();
}

TEST_F(WholeDatabase, NamesFromTheDatabaseCannotBreakTheOutputOrTheLog) {
    const QString odd = "Line one\nLine two\x1b[31m";
    BuildNotes(OneDatabase({odd}, {Doc("Odd\r\nsubject", {odd})}));
    // The folder's name holds a level break too: the engine cannot make it, so it is named.
    const DriverOutcome outcome = RunDriver();
    const QString log = ReadAll(outcome.logPath);
    ASSERT_FALSE(log.isEmpty());
    for (const QString& text : {outcome.run.out, outcome.run.err, log}) {
        EXPECT_FALSE(HasControlCharacter(text)) << text.toStdString();
        EXPECT_FALSE(text.contains("\nLine two")) << "a name never starts a line of its own";
    }
    EXPECT_TRUE(outcome.run.out.contains("Line one\\nLine two\\x1b[31m")) << outcome.run.out.toStdString();
}

TEST_F(WholeDatabase, ASecondRunIntoOneDestinationNamesTheMailboxItMade) {
    BuildNotes(OneDatabase({"($Inbox)"}, {Doc("One", {"($Inbox)"})}));
    const DriverOutcome first = RunDriver();
    const DriverOutcome second = RunDriver();
    EXPECT_EQ(first.mailbox, out() + "/Box");
    EXPECT_EQ(second.mailbox, out() + "/Box1") << "a new mailbox with a number, never added to the first";
    EXPECT_EQ(StoredItems(first.mailbox + "/"), 1);
    EXPECT_EQ(StoredItems(second.mailbox + "/"), 1);
    EXPECT_TRUE(ReadAll(second.logPath).contains("mailbox \"" + out() + "/Box1\""))
        << ReadAll(second.logPath).toStdString();
}

TEST_F(WholeDatabase, TheLogStatesTheRunsOptions) {
    BuildNotes(OneDatabase({"($Inbox)"}, {Doc("One", {"($Inbox)"})}));
    const DriverOutcome outcome =
        RunDriver("Box", {"--kinds", "17", "--range", "2020-01-01:2020-12-31", "--body", "rtf"});
    const QString log = ReadAll(outcome.logPath);
    EXPECT_TRUE(log.contains("Item kinds: calendar entries, journal entries\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Date filter: items dated 2020-01-01 to 2020-12-31\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Body format: RTF\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Folders of mail/test.nsf: every view and folder")) << log.toStdString();
    EXPECT_EQ(outcome.leftOut, 1) << "a mail, not among the kinds";
}

TEST_F(WholeDatabase, BadRequestsAreRefusedBeforeAnythingIsWritten) {
    BuildNotes(OneDatabase({"($Inbox)"}, {Doc("One", {"($Inbox)"})}));
    const struct {
        QString mailbox;
        QStringList options;
        const char* says;
    } cases[] = {
        {"", {}, "The mailbox name is empty."},
        {"a/b", {}, "holds \"/\""},
        {"..", {}, "names no folder of its own"},
        {"Box", {"--range", "2021-05-01:2021-04-01"}, "ends before it starts"},
        {"Box", {"--kinds", "0"}, "--kinds"},
        {"Box", {"--no-such-option"}, "no-such-option"},
    };
    for (const auto& c : cases) {
        QDir(out()).removeRecursively();
        const DriverOutcome outcome = RunDriver(c.mailbox, c.options);
        EXPECT_EQ(outcome.run.exitCode, 2) << c.says;
        EXPECT_TRUE(outcome.run.err.contains(c.says)) << outcome.run.err.toStdString();
        EXPECT_TRUE(QDir(out()).isEmpty()) << c.says;
        EXPECT_TRUE(QDir(dir.path()).entryList({"a", "b"}).isEmpty());
    }
}

TEST_F(WholeDatabase, CtrlCStopsTheRunAsStopDoesAndTheAccountCoversTheWholeDatabase) {
    constexpr int kDocuments = 3000;
    QJsonArray documents;
    for (int i = 0; i < kDocuments; ++i)
        documents.append(Doc(QString("Mail %1").arg(i), {i < 100 ? "($Inbox)" : i < 1550 ? "Eins" : "Zwei"}));
    BuildNotes(OneDatabase({"($Inbox)", "Eins", "Zwei"}, documents));
    QDir().mkpath(out());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PAVREL_NOTES_DIR", notesDir());
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/pavrel-migrate",
                  {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"});
    // Once the first folder is written and the second under way, Ctrl-C.
    QByteArray printed;
    while (!printed.contains("($Inbox)\\\t") && process.waitForReadyRead(30000))
        printed += process.readAllStandardOutput();
    ASSERT_TRUE(printed.contains("($Inbox)\\\t")) << process.readAllStandardError().toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    ToolResult run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(printed + process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    const DriverOutcome outcome = ParseDriver(run);

    EXPECT_EQ(outcome.run.exitCode, 130) << outcome.run.err.toStdString();
    EXPECT_GE(outcome.written, 100);
    EXPECT_LT(outcome.written, kDocuments) << "the run ended early";
    ExpectWholeAndTrue(outcome, kDocuments);
    EXPECT_EQ(outcome.notMigrated, kDocuments - outcome.written) << "the folders not reached are counted";
    EXPECT_TRUE(ReadAll(outcome.logPath).contains("The run ended in this database: the run was stopped."));
    EXPECT_EQ(FindProcessByExePath(GetExeFolder() + "Pavrel Engine"), 0) << "the engine was ended";
}
