// Speed of the migration step's worker against the migration driver: the same 10,000 mail items
// (2 KB bodies, one in ten with a 50 KB attachment) migrated through the real engine into a new
// mailbox, once by the driver and once by the worker that the migration step runs, with its pause
// gate and its progress reports passed to the user-interface thread as the step's bars receive them.
// The two run in turns, five times by default; prints each round and the medians of both and their
// ratio. The worker should stay within 10 % of the driver.
//
//     build/bin/migration_step_bench [items [rounds]]
#include "BenchNotesData.h"
#include "LNNotes.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "PercentProgressCtrl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
class QueuedProgress : public IMigrationProgress {
public:
    explicit QueuedProgress(QObject* owner) : m_pOwner(owner) {}
    void RunStarting() override {}
    void ShowProgressBars() override {}
    void ShowStatusList(bool) override {}
    void FillStatusList(const QList<FileGroup>&) override {}
    void SetRowStatus(int, const QString& status, const QString&) override {
        Post([this, status] { m_strLast = status; });
    }
    void SetCaption(const QString& text) override {
        Post([this, text] { m_strLast = text; });
    }
    void RunFinished(MigrationResult result, const RunAccount&) override {
        Post([this, result] {
            m_result = result;
            m_loop.quit();
        });
    }
    // Waits in an event loop, as the step's thread does, until the run has ended.
    void Wait() { m_loop.exec(); }
    MigrationResult m_result = MIGRATION_RESULT_START_FAILED;

private:
    void Post(std::function<void()> call) {
        QMetaObject::invokeMethod(m_pOwner, std::move(call), Qt::QueuedConnection);
    }
    QObject* m_pOwner;
    QString m_strLast;
    QEventLoop m_loop;
};

double RunDriver(const QString& out, int items) {
    QDir().mkpath(out);
    QElapsedTimer timer;
    timer.start();
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QCoreApplication::applicationDirPath() + "/pavrel-migrate", {"bench.nsf", out, "Bench"});
    if (!driver.waitForFinished(-1) || driver.exitCode() != 0)
        return 0;
    return items / (timer.nsecsElapsed() / 1e9);
}

double RunWorker(const QString& out, int items) {
    QDir().mkpath(out);
    QObject ui;
    // The step's own bars, never shown: they take the worker's calls as they do in the window.
    CPercentProgressCtrl folderBar, overallBar, itemBar;
    QueuedProgress progress(&ui);
    // The main frame's own facade, as the migration step hands it to the worker; the window is never
    // shown.
    CMainFrame frame;
    if (!frame.Create())
        return 0;
    CMigrationWorker worker(&frame, &progress, &folderBar, &overallBar, &itemBar);
    MigrationRequest setup;
    setup.mode = MIGRATION_MODE_ALL_FILES;
    FileGroup group;
    group.GroupName = QStringLiteral("Bench");
    group.AddFile(QStringLiteral("bench.nsf"), QString(), FILE_KIND_LOCAL);
    setup.run.mailboxes = MailboxesOfFileGroups({group});
    setup.run.destination = out;
    worker.SetRun(setup);

    QElapsedTimer timer;
    timer.start();
    std::thread thread([&worker] { worker.MigrationThread(); });
    progress.Wait();
    thread.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    QCoreApplication::processEvents();
    return progress.m_result == MIGRATION_RESULT_COMPLETE ? items / seconds : 0;
}
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString notes = dir.filePath("notes");
    NotesInstallation::Create(notes, nullptr);
    NotesInstallation::SetLocationOverride(notes);
    qputenv("PAVREL_NOTES_DIR", notes.toUtf8());
    std::printf("building a database of %d mail items ...\n", items);
    BuildMigrationDatabase("bench.nsf", items);

    // The disk's pace drifts from one run to the next by more than the difference being measured, so
    // the two are run in turns, several times, and the medians are compared.
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    std::vector<double> drivers;
    std::vector<double> workers;
    for (int round = 0; round < rounds; ++round) {
        drivers.push_back(RunDriver(dir.filePath(QString("driver%1").arg(round)), items));
        workers.push_back(RunWorker(dir.filePath(QString("worker%1").arg(round)), items));
        if (drivers.back() == 0 || workers.back() == 0) {
            std::fprintf(stderr, "a migration failed\n");
            return 1;
        }
        std::printf("round %d: driver %.0f items/s, worker %.0f items/s\n", round + 1, drivers.back(),
                    workers.back());
    }
    const double driver = Median(drivers);
    const double worker = Median(workers);
    std::printf("migration driver (median):    %.0f items/s\n", driver);
    std::printf("migration step's worker:      %.0f items/s\n", worker);
    std::printf("worker / driver:              %.2f\n", worker / driver);
    return 0;
}
