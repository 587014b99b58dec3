// Runs of one installation side by side: three pavrel-migrate processes, each with its own engine
// started from the same engine file, overlap in every order of start and end. The end of one run
// never ends another run's engine: each mailbox holds every mail of its database.
#include "GWStoreView.h"
#include "MigrationRun.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

namespace {
struct SourceDatabase {
    QString path;
    int mails;
};

// The long run, the short one that starts and ends while the long one runs, and the one that starts
// as the short one ends and goes on after the long one has ended.
const SourceDatabase kLong{"mail/long.nsf", 1500};
const SourceDatabase kShort{"mail/short.nsf", 20};
const SourceDatabase kLast{"mail/last.nsf", 400};

QJsonObject Database(const SourceDatabase& source) {
    QJsonArray documents;
    for (int i = 0; i < source.mails; ++i)
        documents.append(QJsonObject{
            {"in", QJsonArray{"($Inbox)"}},
            {"items", QJsonObject{{"Form", "Memo"},
                                  {"Subject", QString("%1 mail %2").arg(source.path).arg(i)},
                                  {"Body", QString("Body of mail %1 ").arg(i).repeated(20)}}}});
    return QJsonObject{{"path", source.path}, {"folders", QJsonArray{"($Inbox)"}}, {"documents", documents}};
}

// One pavrel-migrate run going on in the background.
class DriverProcess {
public:
    DriverProcess(const QString& notesDir, const QString& database, const QString& out, const QString& mailbox) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PAVREL_NOTES_DIR", notesDir);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationDirPath() + "/pavrel-migrate",
                        {"--program-folder", GetExeFolder(), database, out, mailbox});
        m_process.waitForStarted();
    }
    ~DriverProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool Running() {
        m_process.waitForFinished(0); // takes the end when it has come
        return m_process.state() != QProcess::NotRunning;
    }
    // Waits for the end; what the driver printed, or a result with exit code -1 after `ms`.
    DriverOutcome Finish(int ms = 120000) {
        ToolResult result;
        if (m_process.waitForFinished(ms) || m_process.state() == QProcess::NotRunning) {
            result.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        } else {
            result.err = "timed out";
        }
        result.out = QString::fromUtf8(m_process.readAllStandardOutput());
        result.err += QString::fromUtf8(m_process.readAllStandardError());
        return ParseDriver(result);
    }

private:
    QProcess m_process;
};

// The store of a mailbox folder that the engine of a run made (it is there once the run has logged in).
QString StoreOf(const QString& mailboxFolder) {
    return mailboxFolder + "/gwstore.db";
}
} // namespace

class SideBySideRuns : public MigrationRun {
protected:
    void SetUp() override {
        BuildNotes(QJsonObject{{"databases", QJsonArray{Database(kLong), Database(kShort), Database(kLast)}}});
        QDir().mkpath(out());
    }
    std::unique_ptr<DriverProcess> Start(const SourceDatabase& source, const QString& mailbox) {
        return std::make_unique<DriverProcess>(notesDir(), source.path, out(), mailbox);
    }
    // Each mailbox holds every mail of its database, and the run's account says so.
    void ExpectWhole(const DriverOutcome& outcome, const SourceDatabase& source) {
        EXPECT_EQ(outcome.run.exitCode, 0) << source.path.toStdString() << "\n" << outcome.run.err.toStdString();
        EXPECT_EQ(outcome.written, source.mails) << source.path.toStdString();
        EXPECT_EQ(outcome.notMigrated, 0) << source.path.toStdString();
        ExpectRunAgreesWithItsStore(outcome, out());
        CGWStoreView view;
        ASSERT_TRUE(view.Open(outcome.mailbox + "/")) << view.ErrorText().toStdString();
        EXPECT_EQ(int(view.Messages("Inbox").size()), source.mails) << source.path.toStdString();
    }
    QString out() const { return dir.path() + "/out"; }
};

TEST_F(SideBySideRuns, EachRunEndsOnlyItsOwnEngineAndEveryMailboxIsWhole) {
    auto longRun = Start(kLong, "Long");
    // The long run is writing before the short one starts.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(StoreOf(out() + "/Long")) || !longRun->Running(); },
                        60000));
    auto shortRun = Start(kShort, "Short");
    const DriverOutcome shortOutcome = shortRun->Finish();
    // The short run ended while the long one ran; the last starts as it ends.
    const bool longRanPastShort = longRun->Running();
    auto lastRun = Start(kLast, "Last");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(StoreOf(out() + "/Last")) || !lastRun->Running(); },
                        60000));
    const DriverOutcome longOutcome = longRun->Finish();
    const bool lastRanPastLong = lastRun->Running();
    const DriverOutcome lastOutcome = lastRun->Finish();

    ExpectWhole(longOutcome, kLong);
    ExpectWhole(shortOutcome, kShort);
    ExpectWhole(lastOutcome, kLast);
    // The runs did overlap as meant (else the databases are too small for this machine).
    EXPECT_TRUE(longRanPastShort) << "the long run ended before the short one";
    EXPECT_TRUE(lastRanPastLong) << "the last run ended before the long one";
}
