// What the real engine tells its starter beyond a record's reply, as the link hands it on: why a
// start was refused, and where the items of a folder go that the engine could not make.
#include "EngineLink.h"
#include "GWStoreView.h"
#include "OsPaths.h"
#include "OsProcess.h"
#include "PlainFilePermissions.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
bool StartRemote(CEngineLink& link, const QString& base) {
    return link.StartEngine(4, "", "", "", "", "", "", base, "", "", "", 0, "", 0, 0);
}

void Finish(CEngineLink& link) {
    CEngineRecord finish{};
    finish.Format = int16_t(ENGINE_RECORD_FORMAT);
    EXPECT_TRUE(link.SendRecord(&finish, ENGINE_RECORD_FINISH));
    CloseThreadConnections();
}

bool SendMail(CEngineLink& link, const QString& subject) {
    auto mail = std::make_unique<CEngineMailRecord>();
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    mail->Subject.Set(subject);
    return link.SendRecord(&mail->Header, ENGINE_RECORD_MAIL);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append)) << path;
    file.write(bytes);
}

QByteArray FolderLine(const QString& asked, const QString& placedIn) {
    return FormatEngineReportLine({EngineReportEntry::FolderNotMade, "full", asked, placedIn, QString()});
}

// Ends the engine when `work` has not returned after a while: a send to an engine that waits for
// ever would otherwise hold the test until its time-out.
template <typename Work> auto WithEngineWatchdog(const CEngineLink& link, Work work) {
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done)
            ::kill(pid_t(link.GetEnginePid()), SIGKILL);
    });
    const auto result = work();
    done = true;
    watchdog.join();
    return result;
}

// Engines started while this lives write files of at most `bytes` each (and are not ended by
// writing more); this process gets its own limit back at once.
class FileSizeLimitForEngines {
public:
    explicit FileSizeLimitForEngines(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        struct rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        m_savedSignal = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimitForEngines() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_savedSignal);
    }

private:
    struct rlimit m_saved {};
    void (*m_savedSignal)(int) = SIG_DFL;
};
} // namespace

TEST(EngineReasons, ARefusedStartNamesTheEnginesOwnReason) {
    QTemporaryDir dir;
    QFile file(dir.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString noServer = "//pavrel-no-server-" + QString::number(QCoreApplication::applicationPid());
    const struct {
        QString base;
        QStringList reasonParts;
    } cases[] = {
        // A destination that cannot be written (as root no mode bit stops a write, a file in the
        // place of a folder does): the mailbox folder cannot be made.
        {dir.path() + "/file/Box", {"Cannot write to " + dir.path() + "/file", "Not a directory"}},
        {noServer + "/share/Box", {noServer + "/share", "is not mounted"}},
    };
    for (const auto& c : cases) {
        CEngineLink link;
        EXPECT_FALSE(StartRemote(link, c.base)) << c.base;
        EXPECT_TRUE(link.WasStartRefused()) << c.base;
        for (const QString& part : c.reasonParts)
            EXPECT_TRUE(link.GetErrorText().contains(part)) << link.GetErrorText();
        // The refused start leaves nothing behind: its engine has ended and the run's exchange
        // folder (with the report read from it) is gone at once, not when the program ends.
        ASSERT_FALSE(link.GetExchangeFolder().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(link.GetExchangeFolder())) << link.GetExchangeFolder();
        EXPECT_NE(LifeOfProcess(link.GetEngineIdentity()), ProcessLife::Running);
    }
    EXPECT_FALSE(QFileInfo::exists("/" + noServer.mid(2)));
}

TEST(EngineReasons, ARefusedRuntimeFolderGivesItsReasonAfterTheFixedText) {
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("PAVREL_RUNTIME_DIR");
    const QString runtime = GetRuntimeFolder();
    ASSERT_FALSE(runtime.isEmpty());

    // A folder others may read: refused before any engine is started.
    const QString open = dir.path() + "/open";
    QDir().mkpath(open);
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::ExeOther);
    qputenv("PAVREL_RUNTIME_DIR", QFile::encodeName(open));
    CEngineLink early;
    EXPECT_FALSE(StartRemote(early, dir.path() + "/Box"));
    qputenv("PAVREL_RUNTIME_DIR", saved);
    EXPECT_TRUE(early.WasStartRefused());
    EXPECT_EQ(early.GetEnginePid(), 0);
    EXPECT_TRUE(early.GetErrorText().startsWith(ENGINE_ERROR_NO_WINDOW + ": ")) << early.GetErrorText();
    EXPECT_TRUE(early.GetErrorText().contains(open) && early.GetErrorText().contains("0705"))
        << early.GetErrorText();

    // The folder this process checked before becomes one the engine refuses: the engine's report
    // names it.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup);
    CEngineLink late;
    const bool started = StartRemote(late, dir.path() + "/Box");
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(started);
    EXPECT_TRUE(late.WasStartRefused());
    EXPECT_TRUE(late.GetErrorText().startsWith(ENGINE_ERROR_NO_WINDOW + ": ")) << late.GetErrorText();
    EXPECT_TRUE(late.GetErrorText().contains("0750")) << late.GetErrorText();
    EXPECT_FALSE(QFileInfo::exists(late.GetExchangeFolder())) << "an engine without a window leaves no folder";
}

TEST(EngineReasons, AFolderThatCannotBeMadeIsReportedWithWhereItsItemsGo) {
    QTemporaryDir out;
    CEngineLink link;
    ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
    // A folder without a name cannot be made: the walk stops at "Projects".
    ASSERT_TRUE(link.SendFolderName("Projects\\\\Sub\\"));
    EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
    EXPECT_EQ(link.GetFolderPlacement().placedIn, "Projects\\");
    EXPECT_FALSE(link.GetFolderPlacement().reason.isEmpty());
    EXPECT_TRUE(SendMail(link, "went to Projects"));
    // The next folder is made as asked, and says so.
    ASSERT_TRUE(link.SendFolderName("($Inbox)\\Old\\"));
    EXPECT_TRUE(link.GetFolderPlacement().madeAsAsked);
    EXPECT_TRUE(link.GetFolderPlacement().placedIn.isEmpty());
    EXPECT_TRUE(link.GetFolderPlacement().reason.isEmpty());
    Finish(link);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(out.path() + "/Box/")) << view.ErrorText();
    const auto projects = view.Messages("Projects");
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].subject, "went to Projects");
}

TEST(EngineReasons, AFolderAFullStoreRefusesSendsItsItemsToTheFolderAbove) {
    QTemporaryDir out;
    CEngineLink link;
    {
        // Room for the template files (the largest is 244 KB) and the store's first pages.
        FileSizeLimitForEngines limit(320 * 1024);
        ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
    }
    // Each new folder takes a little more of the store, until it takes no more.
    int made = 0;
    while (made < 500) {
        ASSERT_TRUE(link.SendFolderName(QString("Folder %1\\").arg(made)));
        if (!link.GetFolderPlacement().madeAsAsked)
            break;
        ++made;
    }
    ASSERT_LT(made, 500) << "the store never filled up";
    EXPECT_GT(made, 0);
    const EngineFolderPlacement placement = link.GetFolderPlacement();
    EXPECT_EQ(placement.placedIn, QString()) << "the walk stopped at the root";
    // The store's own words: SQLite says "disk I/O error" for a write past the size limit.
    EXPECT_TRUE(placement.reason.startsWith(QString("Cannot add the folder Folder %1: ").arg(made)))
        << placement.reason;
    Finish(link);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(out.path() + "/Box/")) << view.ErrorText();
    const QStringList names = view.FolderTree().ChildNames();
    EXPECT_TRUE(names.contains(QString("Folder %1").arg(made - 1)));
    EXPECT_FALSE(names.contains(QString("Folder %1").arg(made)));
}

// The mailbox's root folder cannot be read (a damaged store): a folder record is answered 0, and
// the report names the folder that stays current, or that there is none.
TEST(EngineReasons, AFolderWhoseWalkCannotBeginNamesTheFolderItsItemsGoTo) {
    QTemporaryDir out;
    const QString store = out.path() + "/Box/gwstore.db";
    const auto setRoot = [&](const QString& value) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        const QByteArray sql = "UPDATE accounts SET root_folder_id = " + value.toUtf8() + " WHERE owner = 1";
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    const QString reason = "the mailbox's root folder could not be opened: The account has no root folder.";

    // No folder before: the items would go nowhere, so the folder is not taken.
    {
        CEngineLink link;
        ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
        setRoot("NULL");
        EXPECT_FALSE(link.SendFolderName("Projects\\"));
        EXPECT_FALSE(link.IsEngineGone());
        EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
        EXPECT_EQ(link.GetFolderPlacement().reason, reason);
        Finish(link);
    }

    CEngineLink link;
    ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
    const QString mailbox = link.GetMailboxFolder() + "/gwstore.db";
    ASSERT_NE(mailbox, store) << "a second mailbox beside the first";
    ASSERT_TRUE(link.SendFolderName("($Inbox)\\Old\\"));
    EXPECT_TRUE(link.GetFolderPlacement().madeAsAsked);
    EXPECT_TRUE(SendMail(link, "asked for Old"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2(QFile::encodeName(mailbox).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        ASSERT_EQ(sqlite3_exec(
                      db,
                      "CREATE TABLE saved_root AS SELECT root_folder_id AS id FROM accounts WHERE owner = 1;"
                      "UPDATE accounts SET root_folder_id = NULL WHERE owner = 1",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(link.SendFolderName("Projects\\"));
        EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
        EXPECT_EQ(link.GetFolderPlacement().placedIn, "Inbox\\Old\\");
        EXPECT_EQ(link.GetFolderPlacement().reason, reason);
        EXPECT_TRUE(SendMail(link, "asked for Projects"));
        EXPECT_EQ(
            sqlite3_exec(db,
                         "UPDATE accounts SET root_folder_id = (SELECT id FROM saved_root) WHERE owner = 1;"
                         "DROP TABLE saved_root",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    Finish(link);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(link.GetMailboxFolder() + "/")) << view.ErrorText();
    EXPECT_FALSE(view.FolderTree().ChildNames().contains("Projects"));
    QStringList old;
    for (const GWViewMessage& message : view.Messages("Inbox\\Old"))
        old << message.subject;
    EXPECT_EQ(old, QStringList({"asked for Old", "asked for Projects"}));
}

// A report line on another folder than the one just sent (a report that could not be deleted
// still holds it) is not taken for this one.
TEST(EngineReasons, AReportLineOnAnotherFolderIsPassedOver) {
    QTemporaryDir out;
    CEngineLink link;
    ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
    const QString report = link.GetExchangeFolder() + ENGINE_REPORT_FILE;
    WriteFile(report, FolderLine("Earlier\\Sub\\", "Earlier\\"));
    ASSERT_TRUE(link.SendFolderName("Made\\"));
    EXPECT_TRUE(link.GetFolderPlacement().madeAsAsked);
    EXPECT_TRUE(link.GetFolderPlacement().placedIn.isEmpty());

    // Beside the line on this folder, the one on another changes nothing.
    WriteFile(report, FolderLine("Earlier\\Sub\\", "Earlier\\"));
    ASSERT_TRUE(link.SendFolderName("Projects\\\\Sub\\"));
    EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
    EXPECT_EQ(link.GetFolderPlacement().placedIn, "Projects\\");
    EXPECT_NE(link.GetFolderPlacement().reason, "full");
    Finish(link);
}

// The report as the link takes it: only a regular file of a report's size, only whole lines, and
// what was read never again when the file cannot be deleted.
TEST(EngineReportFile, OnlyWholeLinesOfAFileOfAReportsSizeAreTakenOnce) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QString report = folder + ENGINE_REPORT_FILE;
    std::vector<EngineReportEntry> entries;

    // A pipe in the report's place is not waited on, and goes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(report).constData(), 0600), 0);
    EXPECT_FALSE(TakeEngineReport(folder, &entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(QFileInfo::exists(report));

    // More than a report can hold is not read, however it begins.
    WriteFile(report, FolderLine("Big\\", "Big\\"));
    WriteFile(report, QByteArray(int(ENGINE_REPORT_MAX_BYTES), 'x') + "\n");
    EXPECT_FALSE(TakeEngineReport(folder, &entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(QFileInfo::exists(report));

    // A line cut short by an engine that was killed while it wrote is not taken.
    WriteFile(report, FolderLine("A\\B\\", "A\\") + "refused\tCannot write to /out/Bo");
    ASSERT_TRUE(TakeEngineReport(folder, &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].askedPath, "A\\B\\");

    // A report that cannot be deleted (its folder became read-only) is read once; what the engine
    // appends later is read alone, and a line that was cut short once it is whole.
    const QByteArray cut = FolderLine("E\\F\\", "E\\");
    WriteFile(report, FolderLine("C\\D\\", "C\\") + cut.left(12));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    {
        PlainFilePermissions plain;
        ASSERT_TRUE(TakeEngineReport(folder, &entries));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].askedPath, "C\\D\\");
        EXPECT_FALSE(TakeEngineReport(folder, &entries));
        EXPECT_TRUE(entries.empty());
        WriteFile(report, cut.mid(12) + FolderLine("G\\H\\", "G\\"));
        ASSERT_TRUE(TakeEngineReport(folder, &entries));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].askedPath, "E\\F\\");
        EXPECT_EQ(entries[0].placedIn, "E\\");
        EXPECT_EQ(entries[1].askedPath, "G\\H\\");
        EXPECT_FALSE(TakeEngineReport(folder, &entries));
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_TRUE(QFileInfo::exists(report));
    ForgetEngineReport(folder);
}

// A pipe in the report's place neither stops the engine nor the link: the engine's reply comes, and
// the next report is written and read as ever.
TEST(EngineReasons, APipeInTheReportsPlaceHoldsNothingUp) {
    QTemporaryDir out;
    CEngineLink link;
    ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
    const QString report = link.GetExchangeFolder() + ENGINE_REPORT_FILE;
    ASSERT_EQ(::mkfifo(QFile::encodeName(report).constData(), 0600), 0);
    // The engine could not say where the items of the folder it could not make would go: the
    // link does not take the folder.
    EXPECT_FALSE(WithEngineWatchdog(link, [&] { return link.SendFolderName("Projects\\\\Sub\\"); }));
    EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
    EXPECT_TRUE(link.GetFolderPlacement().reason.isEmpty());
    EXPECT_TRUE(IsProcessAlive(link.GetEnginePid())) << "the engine waited on the pipe";
    EXPECT_FALSE(QFileInfo::exists(report));
    ASSERT_TRUE(link.SendFolderName("Other\\\\Sub\\"));
    EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
    EXPECT_EQ(link.GetFolderPlacement().placedIn, "Other\\");
    Finish(link);
}

// A report that cannot be deleted is not read again after every later folder: those are made as
// asked, and the store has them.
TEST(EngineReasons, AReportThatCannotBeDeletedIsNotReadAgain) {
    QTemporaryDir out;
    CEngineLink link;
    ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
    const QString exchange = link.GetExchangeFolder();
    // The engine checks the folder once, with its first report; the folder then becomes read-only
    // with a report in it.
    ASSERT_TRUE(link.SendFolderName("First\\\\Sub\\"));
    EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
    WriteFile(exchange + ENGINE_REPORT_FILE, "");
    ASSERT_EQ(::chmod(QFile::encodeName(exchange).constData(), 0500), 0);
    const QStringList made = {"Old\\", "Older\\", "Oldest\\"};
    {
        PlainFilePermissions plain;
        ASSERT_TRUE(link.SendFolderName("Projects\\\\Sub\\"));
        EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
        EXPECT_EQ(link.GetFolderPlacement().placedIn, "Projects\\");
        for (const QString& folder : made) {
            ASSERT_TRUE(link.SendFolderName(folder));
            EXPECT_TRUE(link.GetFolderPlacement().madeAsAsked) << folder;
        }
        ASSERT_TRUE(link.SendFolderName("Other\\\\Sub\\"));
        EXPECT_FALSE(link.GetFolderPlacement().madeAsAsked);
        EXPECT_EQ(link.GetFolderPlacement().placedIn, "Other\\");
    }
    ::chmod(QFile::encodeName(exchange).constData(), 0700);
    Finish(link);
    EXPECT_FALSE(QFileInfo::exists(exchange));

    CGWStoreView view;
    ASSERT_TRUE(view.Open(out.path() + "/Box/")) << view.ErrorText();
    const QStringList names = view.FolderTree().ChildNames();
    for (const QString& folder : made)
        EXPECT_TRUE(names.contains(folder.chopped(1))) << folder;
}

TEST(EngineReasons, AnItemsOutcomeComesWithTheEnginesOwnWords) {
    QTemporaryDir out;
    CEngineLink link;
    ASSERT_TRUE(StartRemote(link, out.path() + "/Box"));
    // Before any folder record there is nowhere to write an item.
    EXPECT_FALSE(SendMail(link, "nowhere"));
    EXPECT_EQ(link.GetItemOutcome().kind, EngineItemOutcome::NotWritten);
    EXPECT_EQ(link.GetItemOutcome().reason, "there is no folder to write it into");

    ASSERT_TRUE(link.SendFolderName("($Inbox)\\"));
    EXPECT_TRUE(SendMail(link, "whole"));
    EXPECT_EQ(link.GetItemOutcome().kind, EngineItemOutcome::Written);
    EXPECT_TRUE(link.GetItemOutcome().missingParts.isEmpty());

    // A body file the record names that is not there: the mail is written without it, and says so.
    auto mail = std::make_unique<CEngineMailRecord>();
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    mail->Subject.Set("without its body");
    const QString missing = link.GetExchangeFolder() + "missing.txt";
    mail->TextBodyPath.Set(missing);
    EXPECT_TRUE(link.SendRecord(&mail->Header, ENGINE_RECORD_MAIL));
    EXPECT_EQ(link.GetItemOutcome().kind, EngineItemOutcome::WrittenWithoutPart);
    using Part = QPair<QString, QString>;
    EXPECT_EQ(link.GetItemOutcome().missingParts,
              QList<Part>{Part("its body file " + missing, "No such file or directory")});
    EXPECT_FALSE(QFile::exists(link.GetExchangeFolder() + ENGINE_REPORT_FILE)) << "the report was consumed";
    EXPECT_EQ(link.GetItemRecordsDelivered(), 2);
    Finish(link);

    CGWStoreView view;
    ASSERT_TRUE(view.Open(out.path() + "/Box/")) << view.ErrorText();
    const auto inbox = view.Messages("Inbox");
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[1].subject, "without its body");
    EXPECT_TRUE(inbox[1].body.isNull());
}
