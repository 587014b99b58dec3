// The migration worker with the real reader, folder mapper and engine: engines per group, rows and
// their final states, the mailboxes against the driver's, a failed engine start, Stop answered No and
// Yes, and an engine that dies during the run.
#include "MigrationStepFixture.h"

#include "AccountChecks.h"
#include "FileGroupSupport.h"
#include "MainFrame.h"
#include "MigrationWorker.h"
#include "OsProcess.h"
#include "RunLog.h"

#include <QThread>

#include <memory>
#include <mutex>
#include <thread>

#include <signal.h>

namespace {
// What the step would show, kept from the worker's thread.
class ProgressLog : public IMigrationProgress {
public:
    void RunStarting() override {}
    void ShowProgressBars() override {}
    void ShowStatusList(bool) override {}
    void FillStatusList(const QList<FileGroup>& groups) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows.clear();
        for (const FileGroup& group : groups)
            for (int i = 0; i < group.FileCount(); ++i)
                m_rows << STATUS_PENDING;
    }
    void SetRowStatus(int row, const QString& status, const QString&) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows[row] = status;
    }
    void SetCaption(const QString& text) override {
        if (onCaption)
            onCaption(text);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (text.startsWith(FOLDER_STATUS_PREFIX))
            ++m_foldersStarted;
    }
    std::function<void(const QString&)> onCaption; // on the worker's thread
    void RunFinished(MigrationResult, const RunAccount& account) override {
        m_account = account;
        m_finished = true;
    }
    RunAccount m_account;

    QStringList Rows() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rows;
    }
    int FoldersStarted() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_foldersStarted;
    }
    std::atomic<bool> m_finished{false};

private:
    mutable std::mutex m_mutex;
    QStringList m_rows;
    int m_foldersStarted = 0;
};

// Waits (bounded) for a condition that another thread makes true.
bool Eventually(const std::function<bool()>& condition, int timeoutMs = 60000) {
    for (int waited = 0; !condition(); waited += 10) {
        if (waited > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool EngineRunning() {
    return FindProcessByExeName(GetExeFolder() + "Pavrel Engine") != 0;
}
} // namespace

class MigrationStepWorker : public MigrationStepFixture {
protected:
    void SetUp() override { BuildInstallation(mails); }
    // Builds the worker on a fresh main frame's facade (the window is never shown) for a run of all
    // files.
    void Prepare(const QList<FileGroup>& groups) {
        facade = std::make_unique<CMainFrame>();
        ASSERT_TRUE(facade->Create());
        worker = std::make_unique<CMigrationWorker>(facade.get(), &log, nullptr, nullptr, nullptr);
        worker->SetRun(Request(groups));
    }
    MigrationRequest Request(const QList<FileGroup>& groups) const {
        MigrationRequest setup;
        setup.mode = MIGRATION_MODE_ALL_FILES;
        setup.run.mailboxes = MailboxesOfFileGroups(groups);
        setup.run.destination = destination;
        return setup;
    }
    // Runs the worker on a thread of its own; `whileRunning` acts from this thread meanwhile.
    void RunWith(const std::function<void()>& whileRunning) {
        std::thread thread([this] { worker->MigrationThread(); });
        whileRunning();
        ASSERT_TRUE(Eventually([this] { return log.m_finished.load(); }));
        thread.join();
    }
    int mails = 4;
    ProgressLog log;
    std::unique_ptr<CMainFrame> facade;
    std::unique_ptr<CMigrationWorker> worker;
};

TEST_F(MigrationStepWorker, EveryGroupReachesItsMailboxAsTheDriverWritesIt) {
    Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases()), Group("SALES", SalesDatabases(), SalesServer())});
    EXPECT_EQ(worker->MigrationThread(), 1);
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_COMPLETE);
    EXPECT_EQ(worker->GetEngineStarts(), 3) << "one per default-group file, one for the named group";
    EXPECT_EQ(log.Rows(), QStringList(4, STATUS_SAVE_DONE));
    EXPECT_FALSE(EngineRunning());
    facade.reset();
    ExpectMailboxesAsTheDriverWrites();

    // The account adds up, says everything arrived, and its counts are what the mailboxes hold.
    const RunAccount& account = log.m_account;
    ExpectAccountAddsUp(account);
    EXPECT_TRUE(account.IsWhole()) << RunShortfallText(account).toStdString();
    ASSERT_EQ(account.databases.size(), 4);
    EXPECT_EQ(account.databases[0].Totals().written, StoredItems(destination + "/alpha/"));
    EXPECT_EQ(account.databases[1].Totals().written, StoredItems(destination + "/beta/"));
    EXPECT_EQ(account.databases[2].Totals().written + account.databases[3].Totals().written,
              StoredItems(destination + "/SALES/"));
    EXPECT_TRUE(QFileInfo(account.logPath).isFile()) << account.logError.toStdString();
    EXPECT_EQ(QFileInfo(account.logPath).absolutePath(), QFileInfo(destination).absoluteFilePath());
}

TEST_F(MigrationStepWorker, ADatabaseThatCannotBeOpenedFailsLeavesNoMailboxAndTheRunGoesOn) {
    QFile text(notesDir() + "/data/mail/notes.nsf");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("a text file, not a database");
    text.close();
    Prepare({Group(DEFAULT_GROUP_NAME, {"mail/missing.nsf", "mail/notes.nsf", DefaultDatabases()[0]})});
    worker->MigrationThread();
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_COMPLETE);
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_FAILED, STATUS_SAVE_DONE}));
    EXPECT_EQ(worker->GetEngineStarts(), 1) << "no engine for a database that cannot be opened";
    QStringList made = QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(made, QStringList{"alpha"}) << "no mailbox is left for the databases that could not be opened";
}

// A destination too full for a mailbox: neither database arrives, both are said, no row stays pending,
// and the totals count every document of both.
TEST_F(MigrationStepWorker, AFullDestinationCountsBothDatabasesAndLeavesNoRowPending) {
    UseEngineWithFileSizeLimit(100); // the mailbox's template files do not fit
    Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases())});
    worker->MigrationThread();
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_START_FAILED);
    EXPECT_TRUE(worker->GetStartRefusal().contains("File too large"))
        << worker->GetStartRefusal().toStdString();
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_FAILED}));
    const RunAccount& account = log.m_account;
    ExpectAccountAddsUp(account);
    EXPECT_TRUE(RunShortfallText(account).contains("2 of 2 databases could not be migrated"))
        << RunShortfallText(account).toStdString();
    // alpha: the mails, a meeting, a task and a contact; beta the same without the contact.
    EXPECT_EQ(account.Totals().notMigrated, (mails + 3) + (mails + 2));
    EXPECT_EQ(account.Totals().written, 0);
    EXPECT_EQ(QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList())
        << "no mailbox half made";
}

// The worker and pavrel-migrate run a database through the same function: the accounts they write of
// it are the same, line for line, but for the header that names the mailbox each made.
TEST_F(MigrationStepWorker, TheWorkerAndTheDriverAccountADatabaseAlike) {
    Prepare({Group(DEFAULT_GROUP_NAME, {DefaultDatabases()[0]})});
    worker->MigrationThread();
    ASSERT_EQ(log.m_account.databases.size(), 1);
    auto databaseLines = [](const QString& logText) {
        QStringList lines = logText.section("\nDatabase ", 1).split('\n');
        lines.removeFirst(); // the header: the database, its group and the mailbox the engine made
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    };
    const QStringList workerLines = databaseLines(RunLogText(log.m_account));

    const QString out = dir.path() + "/driver-alike";
    QDir().mkpath(out);
    const ToolResult run =
        RunTool("pavrel-migrate", {"--program-folder", GetExeFolder(), DefaultDatabases()[0], out, "alpha"},
                notesDir());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const DriverOutcome driver = ParseDriver(run);
    QFile driverLog(driver.logPath);
    ASSERT_TRUE(driverLog.open(QIODevice::ReadOnly));
    EXPECT_EQ(workerLines, databaseLines(QString::fromUtf8(driverLog.readAll())));
    EXPECT_GT(workerLines.size(), 5);
}

TEST_F(MigrationStepWorker, ADatabaseWhoseItemsTheEngineCouldNotWriteFailsToSave) {
    // Forty mails of 1.6 KB do not fit beside the mailbox's template files under 400 KB per file.
    QJsonArray documents;
    for (int i = 0; i < 40; ++i)
        documents.append(QJsonObject{
            {"in", QJsonArray{"($Inbox)"}},
            {"items", QJsonObject{{"Form", "Memo"},
                                  {"Subject", QString("Full %1").arg(i)},
                                  {"Body", QJsonArray{QString("Body of mail %1 ").arg(i).repeated(100)}}}}});
    BuildNotes(QJsonObject{{"databases", QJsonArray{QJsonObject{{"path", "mail/full.nsf"},
                                                                {"folders", QJsonArray{"($Inbox)"}},
                                                                {"documents", documents}}}}});
    UseEngineWithFileSizeLimit(400);
    Prepare({Group(DEFAULT_GROUP_NAME, {"mail/full.nsf", DefaultDatabases()[1]})});
    worker->MigrationThread();
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_DONE})) << "the run goes on after it";
    CGWStoreView view;
    ASSERT_TRUE(view.Open(destination + "/full/"));
    EXPECT_LT(view.MessageCount(), 40);
}

TEST_F(MigrationStepWorker, AnEngineStartedForARunStoppedBeforeItsFoldersIsStoppedAndTheFoldersCounted) {
    Prepare({});
    MigrationRequest setup;
    setup.mode = MIGRATION_MODE_CHOSEN_FOLDERS;
    setup.run.mailboxes = {MailboxOfChosenFolders(DefaultDatabases()[0], QString(), DEFAULT_GROUP_NAME,
                                                  {"($Inbox)\\", "Projekte\\"})};
    setup.run.destination = destination;
    worker->SetRun(setup);
    // Stop says Yes once the engine has started, before the first folder.
    log.onCaption = [this](const QString& text) {
        if (text == CAPTION_INITIALIZING_FOLDERS)
            worker->Abort();
    };
    worker->MigrationThread();
    EXPECT_EQ(worker->GetEngineStarts(), 1);
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_ABORTED);
    EXPECT_TRUE(Eventually([] { return !EngineRunning(); }, 10000));
    // The folders not reached are counted with their entries.
    const RunAccount& account = log.m_account;
    ExpectAccountAddsUp(account);
    ASSERT_EQ(account.databases.size(), 1);
    EXPECT_EQ(account.databases[0].stopped, REASON_RUN_STOPPED);
    EXPECT_EQ(account.Totals().written, 0);
    EXPECT_EQ(account.Totals().notMigrated, mails) << "the inbox and Projekte hold every mail";
}

TEST_F(MigrationStepWorker, AContactsFolderBeforeTheMailLeavesNoFolderOut) {
    // The contacts come first, and a second folder lists the same contact again: every folder is
    // migrated, the contact written once, and the view that lists every document, migrated last,
    // finds nothing no other folder wrote (so no folder is made for it).
    const QJsonObject contact{{"Form", "Person"},
                              {"FullName", "Book Contact"},
                              {"LastName", "Contact"},
                              {"MailAddress", "book@example.com"},
                              {"MiddleInitial", "B"}};
    auto mail = [](const QString& subject) { return QJsonObject{{"Form", "Memo"}, {"Subject", subject}}; };
    BuildNotes(QJsonObject{
        {"databases",
         QJsonArray{QJsonObject{
             {"path", "mail/book.nsf"},
             {"views", QJsonArray{"($All)"}},
             {"folders", QJsonArray{"Kontakte", "($Inbox)", "Adressen", "Later"}},
             {"documents",
              QJsonArray{
                  QJsonObject{{"in", QJsonArray{"Kontakte", "Adressen", "($All)"}}, {"items", contact}},
                  QJsonObject{{"in", QJsonArray{"($Inbox)", "($All)"}}, {"items", mail("In the inbox")}},
                  QJsonObject{{"in", QJsonArray{"Later", "($All)"}}, {"items", mail("Later on")}}}}}}}});
    struct FolderBar : IPercentProgressCtrl {
        bool HasWindow() const override { return true; }
        void SetPos(int position) override { positions << position; }
        void SetWindowText(const QString& text) override { texts << text; }
        QList<int> positions;
        QStringList texts;
    } bar;
    Prepare({Group(DEFAULT_GROUP_NAME, {"mail/book.nsf"})});
    worker = std::make_unique<CMigrationWorker>(facade.get(), &log, &bar, nullptr, nullptr);
    worker->SetRun(Request({Group(DEFAULT_GROUP_NAME, {"mail/book.nsf"})}));
    worker->MigrationThread();

    EXPECT_EQ(log.Rows(), QStringList{STATUS_SAVE_DONE});
    EXPECT_EQ(bar.texts, (QStringList{"Migrating Folder 1 of 5 ...", "Migrating Folder 2 of 5 ...",
                                      "Migrating Folder 3 of 5 ...", "Migrating Folder 4 of 5 ...",
                                      "Migrating Folder 5 of 5 ..."}));
    MailboxContents contents;
    ASSERT_TRUE(ReadMailbox(destination + "/book/", &contents));
    EXPECT_EQ(contents.value("#contacts"), QStringList{"Book Contact"});
    EXPECT_EQ(contents.value("Inbox"), QStringList{"In the inbox"});
    EXPECT_EQ(contents.value("Later"), QStringList{"Later on"});
    EXPECT_FALSE(contents.contains("All")) << "nothing is written twice";

    const RunAccount& account = log.m_account;
    ExpectAccountAddsUp(account);
    ASSERT_EQ(account.databases.size(), 1);
    const DatabaseAccount& book = account.databases[0];
    EXPECT_TRUE(book.IsWhole());
    EXPECT_EQ(book.Totals().written, StoredItems(destination + "/book/"));
    EXPECT_EQ(book.Totals().alreadyWritten, 1 + 3) << "the contact's second listing, and all of ($All)";
    ASSERT_EQ(book.folders.size(), 5);
    EXPECT_EQ(book.folders[4].notesFolder, "($All)\\");
    EXPECT_TRUE(book.folders[4].everyDocumentView);
    EXPECT_EQ(book.folders[4].alreadyWritten, 3);
    EXPECT_EQ(book.documents, 3);
    EXPECT_EQ(book.documentsWritten, 3);
}

TEST_F(MigrationStepWorker, AFailedSecondEngineStartEndsTheRunAndFailsTheLaterRows) {
    UseEngineThatFailsAfter(1);
    Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases()), Group("SALES", SalesDatabases(), SalesServer())});
    worker->MigrationThread();
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_START_FAILED);
    EXPECT_EQ(worker->GetEngineStarts(), 2);
    EXPECT_EQ(log.Rows(),
              (QStringList{STATUS_SAVE_DONE, STATUS_SAVE_FAILED, STATUS_SAVE_FAILED, STATUS_SAVE_FAILED}));
}

// The overall bar as the reader reports to it; at the fifth item of the first database's inbox it
// pauses the run as the stop question does, so the run is held inside the item loop.
class PausingBar : public IPercentProgressCtrl {
public:
    bool HasWindow() const override { return true; }
    void SetPos(int) override {}
    void SetWindowText(const QString& text) override {
        if (!m_bPaused && text.startsWith("Migrating Item 5 of ")) {
            m_pGate->Pause();
            m_bPaused = true;
        }
        ++m_nTexts;
    }
    CPauseGate* m_pGate = nullptr;
    std::atomic<bool> m_bPaused{false};
    std::atomic<int> m_nTexts{0};
};

class MigrationStepWorkerStop : public MigrationStepWorker {
protected:
    void SetUp() override {
        mails = 60; // the first database's inbox holds 40 of them
        MigrationStepWorker::SetUp();
        Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases())});
        worker = std::make_unique<CMigrationWorker>(facade.get(), &log, nullptr, &bar, nullptr);
        bar.m_pGate = &worker->m_pauseGate;
        worker->SetRun(Request({Group(DEFAULT_GROUP_NAME, DefaultDatabases())}));
    }
    // Waits until the run is held (the worker waits at its gate), then sees that nothing moves while
    // it is.
    void WhilePaused() {
        ASSERT_TRUE(Eventually([this] { return bar.m_bPaused.load() && worker->m_pauseGate.IsHolding(); }));
        const int texts = bar.m_nTexts;
        const int folders = log.FoldersStarted();
        EXPECT_TRUE(worker->m_pauseGate.IsHolding());
        EXPECT_EQ(bar.m_nTexts, texts) << "no item is read while the question is open";
        EXPECT_EQ(log.FoldersStarted(), folders) << "no folder starts while the question is open";
    }
    PausingBar bar;
};

TEST_F(MigrationStepWorkerStop, AnsweredNoTheRunGoesOnWhereItWasHeld) {
    RunWith([this] {
        WhilePaused();
        worker->m_pauseGate.Resume();
    });
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_COMPLETE);
    EXPECT_EQ(log.Rows(), QStringList(2, STATUS_SAVE_DONE));
}

TEST_F(MigrationStepWorkerStop, AnsweredYesTheDatabaseEndsAsFinishedAndTheRestWaits) {
    RunWith([this] {
        WhilePaused();
        worker->Abort();
        worker->m_pauseGate.Resume();
    });
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_ABORTED);
    // The database cut short is not done: its row says how far it got, as its account does.
    const RunAccount& account = log.m_account;
    ASSERT_EQ(account.databases.size(), 2);
    const DatabaseAccount& alpha = account.databases[0];
    EXPECT_EQ(alpha.stopped, REASON_RUN_STOPPED);
    EXPECT_FALSE(alpha.IsWhole());
    // The totals cover the whole database, the folders the stop left out among them.
    EXPECT_EQ(alpha.documents, mails + 3);
    EXPECT_EQ(alpha.Totals().ToCarry(), alpha.documents);
    EXPECT_EQ(alpha.Totals().notMigrated, alpha.documents - alpha.Totals().written);
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_STOPPED_PREFIX + DatabaseProgressText(alpha),
                                       STATUS_STOPPED_PREFIX + STATUS_NOT_REACHED}));
    EXPECT_TRUE(log.Rows()[0].startsWith(QString("Stopped: %1 of ").arg(alpha.Totals().written)))
        << log.Rows()[0].toStdString();
    EXPECT_GT(alpha.Totals().notMigrated, 0);
    EXPECT_EQ(account.databases[1].error, "not reached: " + REASON_RUN_STOPPED);
    EXPECT_EQ(account.databases[1].notReached, mails + 2) << "counted with its documents";
    ExpectAccountAddsUp(account);
    EXPECT_TRUE(Eventually([] { return !EngineRunning(); }, 10000)) << "the finish record stopped the engine";
    EXPECT_EQ(alpha.Totals().written, StoredItems(destination + "/alpha/"));
    EXPECT_LT(alpha.Totals().written, mails + 2) << "the stop ended the database early";
}

TEST_F(MigrationStepWorkerStop, AnEngineKilledDuringTheRunEndsItWithinSeconds) {
    QElapsedTimer sinceKill;
    RunWith([&] {
        WhilePaused();
        const qint64 pid = FindProcessByExeName(GetExeFolder() + "Pavrel Engine");
        ASSERT_NE(pid, 0);
        ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(Eventually([] { return !EngineRunning(); }, 10000));
        sinceKill.start();
        worker->m_pauseGate.Resume();
    });
    EXPECT_LT(sinceKill.elapsed(), 20000);
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_ENGINE_UNREACHABLE);
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_FAILED}));
    const RunAccount& account = log.m_account;
    ExpectAccountAddsUp(account);
    EXPECT_EQ(account.databases[0].stopped, REASON_ENGINE_GONE);
    EXPECT_EQ(account.databases[0].Totals().written, StoredItems(destination + "/alpha/"));
}
