// A whole database through pavrel-migrate and the real engine: every document arrives once (those
// only the view of every document lists go into that view's folder, user folders whose names look
// like it are migrated, a second view of every document writes nothing twice, nor does "All
// Documents" when the documents cannot be listed, in a whole run or one of chosen folders), views that
// cannot be read are named in the reasons of the documents they may list, the account adds up
// against the database's documents and what the store holds, names from the database cannot break
// the output's lines, a second run into one destination names the mailbox it made, bad requests are
// refused before anything is written, and Ctrl-C and SIGTERM stop the run as Stop does, also while the
// engine does not answer.
#include "AccountChecks.h"
#include "EngineReplies.h"
#include "FolderMapper.h"
#include "GWStoreView.h"
#include "MailboxRun.h"
#include "MigrationRun.h"
#include "MigrationSession.h"
#include "NotesInstallation.h"
#include "OsProcess.h"
#include "ProfileKeys.h"
#include "RunLog.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

// Calls `visit` with the store and the path of every folder of the mailbox, parents first.
void ForEachFolder(const QString& mailbox, const std::function<void(CGWStoreView&, const QString&)>& visit) {
    CGWStoreView view;
    if (!view.Open(mailbox + "/"))
        return;
    std::function<void(const GWViewFolder&, const QString&)> walk = [&](const GWViewFolder& folder,
                                                                        const QString& path) {
        for (const GWViewFolder& child : folder.children) {
            const QString childPath = path.isEmpty() ? child.name : path + "\\" + child.name;
            visit(view, childPath);
            walk(child, childPath);
        }
    };
    walk(view.FolderTree(), QString());
}

// Every subject of the mailbox, by folder.
QMap<QString, QStringList> SubjectsByFolder(const QString& mailbox) {
    QMap<QString, QStringList> folders;
    ForEachFolder(mailbox, [&](CGWStoreView& view, const QString& path) {
        for (const GWViewMessage& message : view.Messages(path))
            folders[path] << message.subject;
    });
    return folders;
}

// Every folder of the mailbox, empty ones too, by path.
QStringList FolderPaths(const QString& mailbox) {
    QStringList paths;
    ForEachFolder(mailbox, [&](CGWStoreView&, const QString& path) { paths << path; });
    return paths;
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
    // A driver run held once its first folder is written: the driver prints into a pipe of the
    // smallest size that is full once it has printed its "Mailbox:" line (the test fills it before
    // the run), so it cannot print the first folder's line, nor go on to the next folder, before the
    // test reads the pipe. `whileHeld` runs once the store holds the first folder's
    // `firstFolderItems` items; the outcome once the driver has ended.
    DriverOutcome RunDriverHeldAfterFirstFolder(int firstFolderItems,
                                                const std::function<void()>& whileHeld) {
        QDir().mkpath(out());
        const QByteArray fifo = QFile::encodeName(dir.path() + "/driver-output");
        EXPECT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
        const int capacity = ::fcntl(writer, F_SETPIPE_SZ, 4096);
        const QByteArray mailboxLine = "Mailbox: " + QFile::encodeName(out()) + "/Box\n";
        const QByteArray filler(capacity - mailboxLine.size(), '.');
        EXPECT_TRUE(reader >= 0 && writer >= 0 && capacity > mailboxLine.size());
        EXPECT_EQ(::write(writer, filler.constData(), size_t(filler.size())), filler.size());
        ::close(writer);

        QProcess process;
        process.setStandardOutputFile(QFile::decodeName(fifo));
        StartTool(process, "pavrel-migrate", {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"},
                  notesDir());
        const auto written = [&] {
            CGWStoreView view;
            return view.Open(out() + "/Box/") ? int(view.MessageCount()) : -1;
        };
        EXPECT_TRUE(
            WaitFor([&] { return written() >= firstFolderItems || process.state() == QProcess::NotRunning; },
                    120000));
        EXPECT_EQ(process.state(), QProcess::Running) << "the driver is held";
        EXPECT_EQ(written(), firstFolderItems) << "the driver is held after its first folder";
        whileHeld();

        // Reading the pipe lets the driver go on; what it prints after the line it was held at fits.
        QByteArray printed;
        const auto readPipe = [&] {
            char buffer[4096];
            ssize_t got;
            while ((got = ::read(reader, buffer, sizeof buffer)) > 0)
                printed.append(buffer, got);
        };
        readPipe();
        ::fcntl(reader, F_SETPIPE_SZ, 1 << 16);
        EXPECT_TRUE(process.waitForFinished(120000));
        readPipe();
        ::close(reader);
        EXPECT_TRUE(printed.startsWith(filler + mailboxLine)) << printed.left(200).toStdString();
        return ParseDriver(EndedTool(process, printed.mid(filler.size())));
    }
    // The counts add up, each document counts once, and the store and the log hold what the driver
    // says it wrote.
    void ExpectWholeAndTrue(const DriverOutcome& outcome, int documents) {
        ExpectRunAgreesWithItsStore(outcome, out());
        EXPECT_EQ(outcome.documents, documents);
        const int stored = StoredItems(outcome.mailbox + "/");
        EXPECT_GE(stored, outcome.written) << "address-book entries too";
        EXPECT_LE(stored, outcome.written + outcome.mayBeInMailbox) << "address-book entries too";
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
    EXPECT_FALSE(FolderPaths(outcome.mailbox).contains("All Documents"))
        << "the second view of every document has nothing to give";
    const QString log = ReadAll(outcome.logPath);
    EXPECT_TRUE(log.contains("Every item was migrated.")) << log.toStdString();
    EXPECT_TRUE(log.contains("Documents 12: written 12")) << log.toStdString();
}

// The view of every document lists a deletion stub that no folder lists: the stub is counted and
// named as deleted in Notes, and the view, with nothing else to give, makes no empty folder.
TEST_F(WholeDatabase, AStubOnlyTheViewOfEveryDocumentListsMakesNoEmptyFolder) {
    QJsonObject gone = Doc("Gone", {"($All)"});
    gone.insert("deleted", true);
    BuildNotes(OneDatabase({"($Inbox)"}, {Doc("Filed", {"($Inbox)", "($All)"}), gone}, {"($All)"}));
    const DriverOutcome outcome = RunDriver();

    EXPECT_EQ(outcome.run.exitCode, 0) << outcome.run.err.toStdString();
    ExpectWholeAndTrue(outcome, 1);
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_EQ(outcome.notMigrated, 0);
    const QStringList folders = FolderPaths(outcome.mailbox);
    EXPECT_TRUE(folders.contains("Inbox")) << folders.join(", ").toStdString();
    EXPECT_FALSE(folders.contains("All")) << folders.join(", ").toStdString();
    const QString log = ReadAll(outcome.logPath);
    EXPECT_EQ(log.count("Deleted in Notes: "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Every item was migrated.")) << log.toStdString();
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
        // The log states the setting the run followed.
        EXPECT_EQ(ReadAll(outcome.logPath).contains("Folders of mail/test.nsf: every view and folder"),
                  c.viewsTaken)
            << label;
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
    EXPECT_TRUE(log.contains("Folders of mail/test.nsf: every folder and the standard views")) << log.toStdString();
    EXPECT_TRUE(log.contains("the other views are not migrated, Show \"View Folders\" being off"))
        << log.toStdString();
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

// The engine is held (as a hung engine would stand) once it has written its 150th item, before it
// answers for it. Ctrl-C and SIGTERM stop the run as Stop does all the same: the driver ends within
// seconds with its account and its run log, and the engine is ended. An engine that is killed instead
// goes away without its answer. Either way the item in hand is named as one that may be in the
// mailbox (it is), apart from items the engine refused, and the account covers the whole database.
TEST_F(WholeDatabase, AnItemTheEngineNeverAnsweredForIsNamedAsMaybeInTheMailboxAndAStopEndsTheRun) {
    constexpr int kDocuments = 3000;
    constexpr int kHeldItem = 150; // the 50th of "Eins"
    QJsonArray documents;
    for (int i = 0; i < kDocuments; ++i)
        documents.append(Doc(QString("Mail %1").arg(i), {i < 100 ? "($Inbox)" : i < 1550 ? "Eins" : "Zwei"}));
    BuildNotes(OneDatabase({"($Inbox)", "Eins", "Zwei"}, documents));
    const struct {
        const char* name;
        int signal;
        bool toTheEngine;
        int exitCode;
        const char* why;
        const char* ended;
    } cases[] = {
        {"Ctrl-C", SIGINT, false, 130,
         "the engine did not answer for it within 3 seconds of the run's stop and was ended",
         "The run ended in this database: the run was stopped."},
        {"SIGTERM", SIGTERM, false, 130,
         "the engine did not answer for it within 3 seconds of the run's stop and was ended",
         "The run ended in this database: the run was stopped."},
        {"engine killed", SIGKILL, true, 1, "the engine went away before it answered for it",
         "The run ended in this database: the engine went away."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        QProcess driver;
        StartTool(driver, "pavrel-migrate", {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"},
                  notesDir(), {{ENGINE_HOLD_AFTER_ITEM_ENV, QString::number(kHeldItem)}});
        qint64 engine = 0;
        ASSERT_TRUE(WaitFor(
            [&engine] {
                engine = FindProcessByExePath(GetExeFolder() + "Pavrel Engine");
                return IsProcessHeld(engine);
            },
            120000))
            << "the engine was never held";
        ::kill(pid_t(c.toTheEngine ? engine : driver.processId()), c.signal);
        ASSERT_TRUE(driver.waitForFinished(60000)) << "the driver did not end";
        const DriverOutcome outcome = ParseDriver(EndedTool(driver));

        EXPECT_EQ(outcome.run.exitCode, c.exitCode) << outcome.run.err.toStdString();
        EXPECT_EQ(outcome.written, kHeldItem - 1);
        ExpectWholeAndTrue(outcome, kDocuments);
        EXPECT_EQ(StoredItems(outcome.mailbox + "/"), kHeldItem) << "the held item is in the store";
        EXPECT_EQ(outcome.notMigrated, kDocuments - outcome.written) << "the folders not reached are counted";
        ASSERT_EQ(outcome.mayBeInMailbox, 1) << outcome.run.err.toStdString();
        EXPECT_TRUE(outcome.run.err.contains(QString("Eins\\: not migrated: entry 50, \"Mail %1\", ")
                                                 .arg(kHeldItem - 1)))
            << outcome.run.err.toStdString();
        EXPECT_TRUE(outcome.run.err.contains(QString(c.why) + ", so it may be in the mailbox\n"))
            << outcome.run.err.toStdString();
        EXPECT_FALSE(outcome.run.err.contains(REASON_ENGINE_REFUSED)) << outcome.run.err.toStdString();
        const QString log = ReadAll(outcome.logPath);
        EXPECT_TRUE(log.contains(c.ended)) << log.toStdString();
        EXPECT_TRUE(log.contains("1 of them was sent to the engine without an answer and may be in the mailbox "
                                 "all the same"))
            << log.toStdString();
        EXPECT_FALSE(IsProcessAlive(engine)) << "the held engine was ended";
    }
}

namespace {
QJsonObject Dated(QJsonObject document, const QString& when) {
    QJsonObject items = document["items"].toObject();
    items.insert("PostedDate", QJsonObject{{"datetime", when}});
    document["items"] = items;
    return document;
}

// Every line of the driver's output, its error output and its log, for checks that hold for each.
QStringList AllLines(const DriverOutcome& outcome) {
    return (outcome.run.out + "\n" + outcome.run.err + "\n" + ReadAll(outcome.logPath)).split('\n');
}

// The list of the database's documents can no longer be read: the row of its last document is
// damaged (that document cannot be opened; the others open).
const char* const DAMAGE_DOCUMENT_LIST = "ALTER TABLE notes RENAME TO note_rows;"
                                         "CREATE VIEW notes AS SELECT note_id, created, modified, size,"
                                         " CASE WHEN note_id = (SELECT MAX(note_id) FROM note_rows)"
                                         " THEN json('damaged') ELSE deleted END AS deleted FROM note_rows;";

// Four documents: two in "($Inbox)", one in "Projekte", one only "All Documents" lists; that view
// lists every one of them, and a fifth whose row is then damaged, so that the documents cannot be
// listed.
QJsonObject AllDocumentsDatabase() {
    return OneDatabase({"($Inbox)", "Projekte"},
                       {Doc("Inbox 1", {"($Inbox)", "All Documents"}),
                        Doc("Inbox 2", {"($Inbox)", "All Documents"}),
                        Doc("Filed", {"Projekte", "All Documents"}), Doc("Only in All", {"All Documents"}),
                        Doc("Damaged row", {"All Documents"})},
                       {"All Documents"});
}
const QString TAKEN_BY_NAME = "taken as the view of every document by its name alone: the database's list of "
                              "documents could not be read (";
} // namespace

// Ten documents: nine in "($Inbox)" and "Projekte" (two in both) and all nine in "($All)", one that no
// folder lists. The headline counts the documents, not the 20 folder entries; the one left behind is
// named by its subject, its date and its note ID.
TEST_F(WholeDatabase, TheHeadlineCountsDocumentsAndTheDocumentNoFolderListsIsNamedToBeFound) {
    QJsonArray documents;
    for (int i = 0; i < 6; ++i)
        documents.append(Doc(QString("Inbox %1").arg(i), {"($Inbox)", "($All)"}));
    for (int i = 0; i < 2; ++i)
        documents.append(Doc(QString("Both %1").arg(i), {"($Inbox)", "Projekte", "($All)"}));
    documents.append(Doc("Project only", {"Projekte", "($All)"}));
    documents.append(Dated(Doc("Nowhere", {}), "2024-03-05T10:30:00"));
    BuildNotes(OneDatabase({"($Inbox)", "Projekte"}, documents, {"($All)"}));
    const DriverOutcome outcome = RunDriver();

    EXPECT_EQ(outcome.run.exitCode, 1);
    ExpectWholeAndTrue(outcome, 10);
    EXPECT_EQ(outcome.documentsWritten, 9);
    EXPECT_EQ(outcome.documentsNotMigrated, 1);
    const QString headline = "1 of 10 documents could not be migrated.";
    EXPECT_TRUE(outcome.run.err.contains(headline + "\n")) << outcome.run.err.toStdString();
    const QString log = ReadAll(outcome.logPath);
    EXPECT_TRUE(log.contains("\n" + headline + "\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("items could not be migrated")) << log.toStdString();
    const QRegularExpression named("not migrated: \"Nowhere\", 2024-03-0[456] \\d\\d:\\d\\d, note ID \\d+: " +
                                   QRegularExpression::escape(REASON_IN_NO_FOLDER));
    EXPECT_TRUE(named.match(outcome.run.err).hasMatch()) << outcome.run.err.toStdString();
    EXPECT_TRUE(log.contains("Not migrated: \"Nowhere\", 2024-03-0")) << log.toStdString();
    // "All" had nothing to give: its line names no other place for its items than its own folder.
    EXPECT_TRUE(log.contains("  Folder \"All\" (lists every document: only those no other folder wrote or "
                             "left out): listed 9, written 0,"))
        << log.toStdString();
}

// The entry of a document in "Projekte" names a note the database no longer holds: the entry fails in
// its folder, the document arrives through "All". No document is counted as not migrated, and the
// sentence says what the entry's failure means.
TEST_F(WholeDatabase, AnEntryThatFailsInItsFolderWhileItsDocumentArrivesThroughAllCountsNoDocument) {
    BuildNotes(OneDatabase({"($Inbox)", "Projekte"},
                           {Doc("Inbox 1", {"($Inbox)", "($All)"}), Doc("Inbox 2", {"($Inbox)", "($All)"}),
                            Doc("Filed", {"Projekte", "($All)"})},
                           {"($All)"}));
    ASSERT_TRUE(ChangeDatabaseFile(notesDir() + "/data/mail/test.nsf",
                                   "UPDATE entries SET note_id = 999999 WHERE vf_id = (SELECT vf_id FROM "
                                   "view_folders WHERE name = 'Projekte')"));
    const DriverOutcome outcome = RunDriver();

    EXPECT_EQ(outcome.run.exitCode, 1) << "the entry was not migrated into its folder";
    ExpectWholeAndTrue(outcome, 3);
    EXPECT_EQ(outcome.documentsWritten, 3);
    EXPECT_EQ(outcome.documentsNotMigrated, 0);
    ASSERT_EQ(outcome.notMigratedLines.size(), 1) << outcome.run.err.toStdString();
    EXPECT_TRUE(outcome.notMigratedLines[0].startsWith("Projekte\\: not migrated: entry 1"))
        << outcome.notMigratedLines[0].toStdString();
    EXPECT_FALSE(outcome.run.err.contains("documents could not be migrated"))
        << outcome.run.err.toStdString();
    EXPECT_TRUE(
        outcome.run.err.contains("1 folder entry could not be migrated, though no document is missing."))
        << outcome.run.err.toStdString();
    EXPECT_EQ(SubjectsByFolder(outcome.mailbox).value("All"), QStringList{"Filed"});
}

// The list of documents cannot be read when the run starts (one document's row is damaged; the
// others open): the tally says why it is missing instead of printing zeros, and says that documents
// no folder lists could not be looked for.
TEST_F(WholeDatabase, ATallyThatCannotBeTakenSaysWhyAndPrintsNoFigures) {
    BuildNotes(OneDatabase({"($Inbox)"}, {Doc("One", {"($Inbox)"}), Doc("Two", {"($Inbox)"}),
                                          Doc("Three", {"($Inbox)"}), Doc("Hidden", {})}));
    ASSERT_TRUE(ChangeDatabaseFile(notesDir() + "/data/mail/test.nsf", DAMAGE_DOCUMENT_LIST));
    const DriverOutcome outcome = RunDriver();

    EXPECT_EQ(outcome.run.exitCode, 1);
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(outcome.documents, -1) << outcome.run.out.toStdString();
    EXPECT_FALSE(outcome.run.out.contains("written: 0")) << outcome.run.out.toStdString();
    EXPECT_TRUE(outcome.run.out.contains("Documents: not counted, their list could not be read ("))
        << outcome.run.out.toStdString();
    EXPECT_TRUE(outcome.run.err.contains("The documents of 1 database could not be counted."))
        << outcome.run.err.toStdString();
    ExpectRunAgreesWithItsStore(outcome, out());
    const QString log = ReadAll(outcome.logPath);
    EXPECT_TRUE(log.contains("  Documents not counted, their list could not be read (")) << log.toStdString();
    EXPECT_TRUE(log.contains("documents that no folder lists could not be looked for")) << log.toStdString();
    EXPECT_TRUE(log.contains("Its documents could not be counted: ")) << log.toStdString();
}

// Without the list of documents "All Documents" cannot be seen to list them all: it is taken as the
// view of every document by its name, gives only what no other folder gave, and its account says
// why. No document arrives twice.
TEST_F(WholeDatabase, WithoutTheDocumentListAllDocumentsWritesNothingTwiceAndSaysWhy) {
    BuildNotes(AllDocumentsDatabase());
    ASSERT_TRUE(ChangeDatabaseFile(notesDir() + "/data/mail/test.nsf", DAMAGE_DOCUMENT_LIST));
    const DriverOutcome outcome = RunDriver();

    EXPECT_EQ(outcome.run.exitCode, 1) << "the documents could not be counted";
    ExpectRunAgreesWithItsStore(outcome, out());
    EXPECT_EQ(outcome.written, 4) << outcome.run.out.toStdString();
    const QMap<QString, QStringList> folders = SubjectsByFolder(outcome.mailbox);
    EXPECT_EQ(folders.value("Inbox").size(), 2);
    EXPECT_EQ(folders.value("Projekte"), QStringList{"Filed"});
    EXPECT_EQ(folders.value("All Documents"), QStringList{"Only in All"});
    const QString log = ReadAll(outcome.logPath);
    EXPECT_TRUE(log.contains("  Folder \"All Documents\" (lists every document: only those no other folder "
                             "wrote or left out): listed 5, written 1,"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("    Note: " + TAKEN_BY_NAME)) << log.toStdString();
}

// A run of chosen folders (the wizard's, through the same RunMailbox over the real engine) with
// "All Documents" checked, whose database cannot list its documents: the same rule, and the reason in
// the account and its log.
TEST_F(WholeDatabase, ChosenFoldersWithoutTheDocumentListWriteNothingTwiceFromAllDocumentsAndSayWhy) {
    BuildNotes(AllDocumentsDatabase());
    ASSERT_TRUE(ChangeDatabaseFile(notesDir() + "/data/mail/test.nsf", DAMAGE_DOCUMENT_LIST));
    QDir().mkpath(out());
    RunRequest request;
    DatabaseRequest database;
    database.path = "mail/test.nsf";
    database.wholeDatabase = false;
    database.chosenFolders = {"($Inbox)\\", "All Documents\\", "Projekte\\"};
    request.mailboxes = {MailboxRequest{"Box", {database}}};
    request.destination = out();
    RunAccount account;
    NotesInstallation::SetLocationOverride(notesDir());
    {
        CLotusNotesReader reader;
        ASSERT_TRUE(reader.InitSession()) << reader.GetErrorText().toStdString();
        CFolderMapper mapper;
        std::atomic<CEngineLink*> link{nullptr};
        CMigrationSession session(reader, mapper, link);
        const MailboxRunOutcome run = RunMailbox(session, request, 0, NewStopToken(), nullptr, &account);
        EXPECT_TRUE(run.engineStarted);
        reader.CloseSession();
    }
    NotesInstallation::SetLocationOverride(QString());

    ExpectAccountAddsUp(account);
    ASSERT_EQ(account.databases.size(), 1);
    const DatabaseAccount& result = account.databases[0];
    EXPECT_EQ(StoredItems(result.mailboxFolder + "/"), account.Totals().written);
    EXPECT_EQ(account.Totals().written, 4);
    const QMap<QString, QStringList> folders = SubjectsByFolder(result.mailboxFolder);
    EXPECT_EQ(folders.value("Inbox").size(), 2);
    EXPECT_EQ(folders.value("Projekte"), QStringList{"Filed"});
    EXPECT_EQ(folders.value("All Documents"), QStringList{"Only in All"});
    const FolderAccount* all = nullptr;
    for (const FolderAccount& folder : result.folders)
        if (folder.notesFolder == "All Documents\\")
            all = &folder;
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->everyDocumentView);
    EXPECT_EQ(all->remarks.size(), 1);
    EXPECT_TRUE(all->remarks.value(0).startsWith(TAKEN_BY_NAME)) << all->remarks.value(0).toStdString();
    EXPECT_TRUE(RunLogText(account).contains("    Note: " + TAKEN_BY_NAME));
}

// A view that cannot be read may be the one that lists a document no folder lists: the document's
// reason names that view as unreadable, never that nothing lists it. One whose entries are damaged
// cannot be opened (it is named as not read too); one whose name is damaged is listed, passed over
// (the view setting being off) and cannot be found again when the run looks into it.
TEST_F(WholeDatabase, AViewThatCannotBeReadIsNamedInTheReasonOfADocumentNoFolderLists) {
    const struct {
        const char* damage;
        const char* sql;
        QString named;
    } cases[] = {
        {"entries",
         "ALTER TABLE entries RENAME TO entry_rows;"
         "CREATE VIEW entries AS SELECT vf_id, position, CASE WHEN vf_id = (SELECT vf_id FROM"
         " view_folders WHERE name = 'Kalender') THEN json('damaged') ELSE note_id END AS note_id"
         " FROM entry_rows;",
         "it may be listed where the run could not look: \"Kalender\" could not be opened ("},
        {"name",
         "UPDATE view_folders SET name = CAST(X'4B616C00656E646572' AS TEXT) WHERE name = 'Kalender';",
         "it may be listed where the run could not look: the view \"Kal\", which the run does not migrate, "
         "could not be read ("},
    };
    for (const auto& c : cases) {
        QDir(notesDir()).removeRecursively();
        BuildNotes(OneDatabase({"($Inbox)"},
                               {Doc("Filed", {"($Inbox)"}), Doc("Only the calendar", {"Kalender"})},
                               {"Kalender"}));
        ASSERT_TRUE(ChangeDatabaseFile(notesDir() + "/data/mail/test.nsf", c.sql)) << c.damage;
        QDir(out()).removeRecursively();
        const DriverOutcome outcome = RunDriver("Box", {"--no-view-folders"});

        EXPECT_EQ(outcome.run.exitCode, 1) << c.damage;
        ExpectWholeAndTrue(outcome, 2);
        EXPECT_EQ(outcome.documentsNotMigrated, 1) << c.damage;
        const QString err = outcome.run.err;
        EXPECT_FALSE(err.contains(REASON_IN_NO_FOLDER)) << c.damage << err.toStdString();
        EXPECT_TRUE(err.contains("not migrated: \"Only the calendar\", ")) << c.damage << err.toStdString();
        EXPECT_TRUE(err.contains(c.named)) << c.damage << err.toStdString();
        EXPECT_TRUE(ReadAll(outcome.logPath).contains(c.named)) << c.damage;
    }
}

// A database cut short on the disk while its folders are migrated: the documents cannot be read
// again, and the tally still gives what the run counted, the written ones as the store holds them.
// The run is held between its two folders while the database is cut.
TEST_F(WholeDatabase, ADatabaseCutDuringTheRunKeepsTheFiguresTheRunCounted) {
    constexpr int kDocuments = 2000;
    QJsonArray documents;
    for (int i = 0; i < kDocuments; ++i)
        documents.append(Doc(QString("Mail %1").arg(i), {i < 100 ? "($Inbox)" : "Archiv"}));
    BuildNotes(OneDatabase({"($Inbox)", "Archiv"}, documents));
    const DriverOutcome outcome = RunDriverHeldAfterFirstFolder(100, [this] {
        QFile database(notesDir() + "/data/mail/test.nsf");
        EXPECT_TRUE(database.resize(database.size() / 3));
    });

    EXPECT_EQ(outcome.run.exitCode, 1) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.perFolder.value("($Inbox)\\"), 100) << outcome.run.out.toStdString();
    ExpectWholeAndTrue(outcome, kDocuments);
    EXPECT_EQ(outcome.documentsWritten, outcome.written) << "every document is in one folder";
    EXPECT_EQ(outcome.documentsNotMigrated, kDocuments - outcome.written);
}

// Names from the database are printed so that each reads as it is and can be found: characters that
// turn the text's direction are escaped, a literal backslash-n differs from a line break, a contact
// is named by its name, and a subject of 70,000 characters is cut in every line that names it.
TEST_F(WholeDatabase, NamesWithDirectionCharactersBackslashesAndGreatLengthsAreFoundAndCut) {
    const QString turned = QString("Re") + QChar(0x202E) + "weiv";
    QJsonObject contact{{"in", QJsonArray{}},
                        {"items", QJsonObject{{"Form", "Person"},
                                              {"FullName", QJsonArray{"CN=Zoë Contact/O=Example", "zoe"}},
                                              {"MiddleInitial", "C"}}}};
    BuildNotes(OneDatabase({turned}, {Doc("Filed", {turned}), Doc("C:\\new\\table", {}),
                                      Doc(QString("Invoice ") + QChar(0x202E) + "fdp.exe", {}), contact,
                                      Doc(QString(70000, 'L'), {})}));
    const DriverOutcome outcome = RunDriver();

    EXPECT_EQ(outcome.run.exitCode, 1);
    ExpectWholeAndTrue(outcome, 5);
    EXPECT_TRUE(outcome.run.out.contains("Re\\x202eweiv\\\t1")) << outcome.run.out.toStdString();
    EXPECT_TRUE(outcome.run.err.contains("not migrated: \"C:\\\\new\\\\table\", "))
        << outcome.run.err.toStdString();
    EXPECT_TRUE(outcome.run.err.contains("not migrated: \"Invoice \\x202efdp.exe\", "))
        << outcome.run.err.toStdString();
    EXPECT_TRUE(outcome.run.err.contains("not migrated: \"Zoë Contact\", ")) << outcome.run.err.toStdString();
    EXPECT_TRUE(outcome.run.err.contains("not migrated: \"" + QString(ACCOUNT_NAME_LENGTH, 'L') +
                                         ACCOUNT_NAME_CUT_MARK + "\", "))
        << outcome.run.err.left(2000).toStdString();
    for (const QString& line : AllLines(outcome)) {
        EXPECT_FALSE(line.contains(QChar(0x202E))) << line.toStdString();
        EXPECT_LT(line.size(), 1000) << line.left(300).toStdString();
    }
}
