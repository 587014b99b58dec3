// The migration worker with the real reader, folder mapper and engine: engines per group, rows and
// their final states, the mailboxes against the driver's, a failed engine start, Stop answered No and
// Yes, and an engine that dies during the run.
#include "MigrationStepFixture.h"

#include "EngineLink.h"
#include "FolderMapper.h"
#include "LotusNotesReader.h"
#include "MigrationWorker.h"
#include "OsProcess.h"

#include <QThread>

#include <memory>
#include <mutex>
#include <thread>

#include <signal.h>

namespace {
// The frame's facade as the driver does it: one reader, one mapper, a new link per engine start.
class ReaderFacade : public IMigrationFacade {
public:
    explicit ReaderFacade(const QString& destination) : m_destination(destination) {
        EXPECT_TRUE(m_reader.InitSession()) << m_reader.GetErrorText();
        m_mapper.m_pReader = &m_reader;
    }
    ~ReaderFacade() override {
        m_mapper.m_pEngineLink = nullptr;
        m_reader.CloseSession();
    }
    void SetNsfPath(const QString& path) override { m_nsf = path; }
    QString GetNsfPath() const override { return m_nsf; }
    void SetServerName(const QString& server) override { m_server = server; }
    void SetGroupName(const QString& name) override { m_group = name; }
    bool StartEngine() override {
        m_mapper.m_pEngineLink = nullptr;
        m_link = std::make_unique<CEngineLink>();
        m_mapper.m_pEngineLink = m_link.get();
        return m_link->StartEngine(4, {}, {}, {}, {}, {}, {},
                                   RemoteMailboxPath(m_destination, m_group, m_nsf), {}, {}, {}, 0, {}, 0, 0);
    }
    void StopEngine() override {
        if (m_link)
            m_link->StopEngine();
    }
    bool EnumerateFolders(QStringList* folders) override {
        return m_reader.OpenDatabase(m_nsf, m_server, folders, true);
    }
    bool MigrateFolder(const QString& folderPath) override { return m_mapper.MigrateFolder(folderPath); }
    void LoadUserFolderMap() override { m_mapper.LoadUserFolderMap(); }
    void NotifyMigrationFinished() override { m_mapper.NotifyMigrationFinished(); }
    void SetRunControls(IPercentProgressCtrl* overall, IPercentProgressCtrl* item,
                        const MigrationOptions* options) override {
        m_reader.m_pOverallProgress = overall;
        m_reader.m_pItemProgress = item;
        m_reader.SetMigrationOptions(options);
    }
    void CancelReader() override { m_reader.m_bCancel = true; }

    CLotusNotesReader m_reader;

private:
    CFolderMapper m_mapper;
    std::unique_ptr<CEngineLink> m_link;
    QString m_destination, m_nsf, m_server, m_group;
};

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

FileGroup Group(const QString& name, const QStringList& files) {
    FileGroup group;
    group.GroupName = name;
    for (const QString& file : files)
        group.AddFile(file, QString(), FILE_KIND_LOCAL);
    return group;
}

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
    // Holds the run at its next check once its first folder started.
    void PauseInFirstDatabase() {
        ASSERT_TRUE(Eventually([this] { return log.FoldersStarted() > 0; }));
        worker->m_pauseGate.Pause();
        const int started = log.FoldersStarted();
        QThread::msleep(700);
        EXPECT_EQ(log.FoldersStarted(), started) << "no folder starts while the question is open";
    }

    int mails = 4;
    StopFlag abort;
    ProgressLog log;
    std::unique_ptr<ReaderFacade> facade;
    std::unique_ptr<CMigrationWorker> worker;
};

TEST_F(MigrationStepWorker, EveryGroupReachesItsMailboxAsTheDriverWritesIt) {
    Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases()), Group("SALES", SalesDatabases())});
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

TEST_F(MigrationStepWorker, AFailedSecondEngineStartEndsTheRunAndLeavesLaterRowsPending) {
    UseEngineThatFailsAfter(1);
    Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases()), Group("SALES", SalesDatabases())});
    worker->MigrationThread();
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_START_FAILED);
    EXPECT_EQ(worker->GetEngineStarts(), 2);
    EXPECT_EQ(log.Rows(), (QStringList{STATUS_SAVE_DONE, STATUS_PENDING, STATUS_PENDING, STATUS_PENDING}));
}

class MigrationStepWorkerStop : public MigrationStepWorker {
protected:
    void SetUp() override {
        mails = 60; // long enough to be stopped inside the first database
        MigrationStepWorker::SetUp();
        Prepare({Group(DEFAULT_GROUP_NAME, DefaultDatabases())});
    }
};

TEST_F(MigrationStepWorkerStop, AnsweredNoTheRunGoesOnWhereItWasHeld) {
    RunWith([this] {
        PauseInFirstDatabase();
        worker->m_pauseGate.Resume();
    });
    EXPECT_EQ(worker->GetResult(), MIGRATION_RESULT_COMPLETE);
    EXPECT_EQ(log.Rows(), QStringList(2, STATUS_SAVE_DONE));
}

TEST_F(MigrationStepWorkerStop, AnsweredYesTheDatabaseEndsAsFinishedAndTheRestWaits) {
    RunWith([this] {
        PauseInFirstDatabase();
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
        PauseInFirstDatabase();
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
