// The migration worker with the real reader, folder mapper and engine: engines per group, rows and
// their final states, the mailboxes against the driver's, a failed engine start, Stop answered No and
// Yes, and an engine that dies during the run.
#include "MigrationStepFixture.h"

#include "FileGroupSupport.h"
#include "MigrationWorker.h"
#include "OsProcess.h"
#include "ReaderFacade.h"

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
    void SetRowStatus(int row, const QString& status) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows[row] = status;
    }
    void SetCaption(const QString& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (text.startsWith(FOLDER_STATUS_PREFIX))
            ++m_foldersStarted;
    }
    void RunFinished(MigrationResult) override { m_finished = true; }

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

// The step's stop flag, raised by the engine link as the step's is.
struct StopFlag : ISaveStepStop {
    StopFlag() { g_pSaveStepFrame = this; }
    ~StopFlag() override { g_pSaveStepFrame = nullptr; }
    void RaiseStopFlag() override { raised = true; }
    std::atomic<bool> raised{false};
};

bool EngineRunning() {
    return FindProcessByExeName(GetExeFolder() + "Pavrel Engine") != 0;
}
} // namespace

class MigrationStepWorker : public MigrationStepFixture {
protected:
    void SetUp() override {
        g_bEngineReachable = 1;
        BuildInstallation(mails);
    }
    // Builds the worker on a fresh facade for a run of all files.
    void Prepare(const QList<FileGroup>& groups) {
        facade = std::make_unique<ReaderFacade>(destination);
        ASSERT_TRUE(facade->m_bSession) << facade->m_reader.GetErrorText();
        worker =
            std::make_unique<CMigrationWorker>(&abort.raised, facade.get(), &log, nullptr, nullptr, nullptr);
        MigrationRunSetup setup;
        setup.mode = MIGRATION_MODE_ALL_FILES;
        setup.fileGroups = groups;
        worker->SetRun(setup);
    }
    // Runs the worker on a thread of its own; `whileRunning` acts from this thread meanwhile.
    void RunWith(const std::function<void()>& whileRunning) {
        std::thread thread([this] { worker->MigrationThread(); });
        whileRunning();
        ASSERT_TRUE(Eventually([this] { return log.m_finished.load(); }));
        thread.join();
    }
    int mails = 4;
    StopFlag abort;
    ProgressLog log;
    std::unique_ptr<ReaderFacade> facade;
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
}

TEST_F(MigrationStepWorker, ADatabaseThatCannotBeOpenedFailsAndTheRunGoesOn) {
    Prepare({Group(DEFAULT_GROUP_NAME, {"mail/missing.nsf", DefaultDatabases()[0]})});
    worker->MigrationThread();
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_COMPLETE);
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_FAILED, STATUS_SAVE_DONE}));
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

TEST_F(MigrationStepWorker, AnEngineStartedForARunStoppedBeforeItsFoldersIsStopped) {
    Prepare({});
    MigrationRunSetup setup;
    setup.mode = MIGRATION_MODE_CHOSEN_FOLDERS;
    setup.chosenFolders = {"($Inbox)\\"};
    worker->SetRun(setup);
    facade->SetNsfPath(DefaultDatabases()[0]);
    abort.raised = true; // Stop said Yes before the first folder
    worker->MigrationThread();
    EXPECT_EQ(worker->GetEngineStarts(), 1);
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_ABORTED);
    EXPECT_TRUE(Eventually([] { return !EngineRunning(); }, 10000));
}

TEST_F(MigrationStepWorker, AFolderEndingOnAContactEndsTheDatabasesFolders) {
    // An address book lists its contacts in several views: after the first, the rest are left out.
    const QJsonObject contact{{"Form", "Person"},
                              {"FullName", "Book Contact"},
                              {"LastName", "Contact"},
                              {"MailAddress", "book@example.com"},
                              {"MiddleInitial", "B"}};
    const QJsonObject mail{{"Form", "Memo"}, {"Subject", "Left out"}};
    BuildNotes(QJsonObject{
        {"databases",
         QJsonArray{QJsonObject{
             {"path", "mail/book.nsf"},
             {"folders", QJsonArray{"Kontakte", "Later", "Last"}},
             {"documents", QJsonArray{QJsonObject{{"in", QJsonArray{"Kontakte"}}, {"items", contact}},
                                      QJsonObject{{"in", QJsonArray{"Later"}}, {"items", mail}}}}}}}});
    struct FolderBar : IPercentProgressCtrl {
        bool HasWindow() const override { return true; }
        void SetPos(int position) override { positions << position; }
        void SetWindowText(const QString& text) override { texts << text; }
        QList<int> positions;
        QStringList texts;
    } bar;
    Prepare({Group(DEFAULT_GROUP_NAME, {"mail/book.nsf"})});
    worker = std::make_unique<CMigrationWorker>(&abort.raised, facade.get(), &log, &bar, nullptr, nullptr);
    MigrationRunSetup setup;
    setup.fileGroups = {Group(DEFAULT_GROUP_NAME, {"mail/book.nsf"})};
    worker->SetRun(setup);
    worker->MigrationThread();

    EXPECT_EQ(log.Rows(), QStringList{STATUS_SAVE_DONE});
    EXPECT_EQ(bar.texts, (QStringList{"Migrating Folder 1 of 3 ...", "Migrating Folder 3 of 3 ..."}));
    EXPECT_EQ(bar.positions, (QList<int>{33, 100}));
    MailboxContents contents;
    ASSERT_TRUE(ReadMailbox(destination + "/book/", &contents));
    EXPECT_EQ(contents.value("#contacts").size(), 1);
    EXPECT_FALSE(contents.contains("Later"));
}

TEST_F(MigrationStepWorker, AFailedSecondEngineStartEndsTheRunAndLeavesLaterRowsPending) {
    UseEngineThatFailsAfter(1);
    Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases()), Group("SALES", SalesDatabases(), SalesServer())});
    worker->MigrationThread();
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_START_FAILED);
    EXPECT_EQ(worker->GetEngineStarts(), 2);
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_DONE, STATUS_PENDING, STATUS_PENDING, STATUS_PENDING}));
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
        worker =
            std::make_unique<CMigrationWorker>(&abort.raised, facade.get(), &log, nullptr, &bar, nullptr);
        bar.m_pGate = &worker->m_pauseGate;
        MigrationRunSetup setup;
        setup.fileGroups = {Group(DEFAULT_GROUP_NAME, DefaultDatabases())};
        worker->SetRun(setup);
    }
    // Waits until the run is held, then sees that nothing moves while it is.
    void WhilePaused() {
        ASSERT_TRUE(Eventually([this] { return bar.m_bPaused.load(); }));
        const int texts = bar.m_nTexts;
        const int folders = log.FoldersStarted();
        QThread::msleep(700);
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
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_DONE, STATUS_PENDING}));
    EXPECT_TRUE(Eventually([] { return !EngineRunning(); }, 10000)) << "the finish record stopped the engine";
    CGWStoreView view;
    EXPECT_TRUE(view.Open(destination + "/alpha/"));
    EXPECT_LT(view.MessageCount(), mails + 2) << "the stop ended the database early";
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
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_FAILED, STATUS_PENDING}));
}
