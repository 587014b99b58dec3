// Runs of one installation side by side: three pavrel-migrate processes, each with its own engine
// started from the same engine file, one ending while another runs and one starting as another ends.
// The end of one run never ends another run's engine: each mailbox holds every mail of its database.
#include "GWStoreView.h"
#include "MigrationRun.h"
#include "TestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <sqlite3.h>

namespace {
struct SourceDatabase {
    QString path;
    int mails;
};

const SourceDatabase kFirst{"mail/first.nsf", 600};
const SourceDatabase kSecond{"mail/second.nsf", 20};
const SourceDatabase kThird{"mail/third.nsf", 300};

QJsonObject Database(const SourceDatabase& source) {
    QJsonArray documents;
    for (int i = 0; i < source.mails; ++i)
        documents.append(
            QJsonObject{{"in", QJsonArray{"($Inbox)"}},
                        {"items", QJsonObject{{"Form", "Memo"},
                                              {"Subject", QString("%1 mail %2").arg(source.path).arg(i)},
                                              {"Body", QString("Body of mail %1 ").arg(i).repeated(20)}}}});
    return QJsonObject{{"path", source.path}, {"folders", QJsonArray{"($Inbox)"}}, {"documents", documents}};
}

// One pavrel-migrate run going on in the background.
class DriverProcess {
public:
    DriverProcess(const QString& notesDir, const QString& database, const QString& out,
                  const QString& mailbox) {
        StartTool(m_process, "pavrel-migrate", {"--program-folder", GetExeFolder(), database, out, mailbox},
                  notesDir);
        m_process.waitForStarted();
    }
    ~DriverProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Holds the driver where it is, and lets it go on: its engine keeps running meanwhile, as it does
    // while a run reads a large document.
    void Pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void Resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }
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

// How many messages the mailbox's store holds so far; -1 before the engine has made it.
int StoredMessages(const QString& mailboxFolder) {
    const QByteArray store = QFile::encodeName(mailboxFolder + "/gwstore.db");
    if (!QFileInfo::exists(QFile::decodeName(store)))
        return -1;
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(store.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM messages", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}
} // namespace

class SideBySideRuns : public MigrationRun {
protected:
    void SetUp() override {
        BuildNotes(
            QJsonObject{{"databases", QJsonArray{Database(kFirst), Database(kSecond), Database(kThird)}}});
        QDir().mkpath(out());
    }
    std::unique_ptr<DriverProcess> Start(const SourceDatabase& source, const QString& mailbox) {
        return std::make_unique<DriverProcess>(notesDir(), source.path, out(), mailbox);
    }
    // Each mailbox holds every mail of its database, and the run's account says so.
    void ExpectWhole(const DriverOutcome& outcome, const SourceDatabase& source) {
        EXPECT_EQ(outcome.run.exitCode, 0) << source.path.toStdString() << "\n"
                                           << outcome.run.err.toStdString();
        EXPECT_EQ(outcome.written, source.mails) << source.path.toStdString();
        EXPECT_EQ(outcome.notMigrated, 0) << source.path.toStdString();
        ExpectRunAgreesWithItsStore(outcome, out());
        CGWStoreView view;
        ASSERT_TRUE(view.Open(outcome.mailbox + "/")) << view.ErrorText().toStdString();
        EXPECT_EQ(int(view.Messages("Inbox").size()), source.mails) << source.path.toStdString();
    }
    QString out() const { return dir.path() + "/out"; }
};

// Each run is held part way while another one starts and ends: with engines that every end of a run
// ended, the held run would find its engine gone when it goes on.
TEST_F(SideBySideRuns, EachRunEndsOnlyItsOwnEngineAndEveryMailboxIsWhole) {
    const auto writing = [&](DriverProcess& run, const QString& mailbox) {
        return WaitFor([&] { return StoredMessages(out() + "/" + mailbox) >= 10 || !run.Running(); }, 60000);
    };
    // The first run writes, and is held while the second starts and ends.
    auto first = Start(kFirst, "First");
    ASSERT_TRUE(writing(*first, "First"));
    first->Pause();
    const bool firstHeldPartWay = first->Running() && StoredMessages(out() + "/First") < kFirst.mails;
    const DriverOutcome second = Start(kSecond, "Second")->Finish();
    // The third starts as the second has ended, and is held while the first goes on to its end.
    auto third = Start(kThird, "Third");
    ASSERT_TRUE(writing(*third, "Third"));
    third->Pause();
    const bool thirdHeldPartWay = third->Running() && StoredMessages(out() + "/Third") < kThird.mails;
    first->Resume();
    const DriverOutcome firstOutcome = first->Finish();
    third->Resume();
    const DriverOutcome thirdOutcome = third->Finish();

    EXPECT_TRUE(firstHeldPartWay) << "the first run ended before the second started";
    EXPECT_TRUE(thirdHeldPartWay) << "the third run ended before the first went on";
    ExpectWhole(firstOutcome, kFirst);
    ExpectWhole(second, kSecond);
    ExpectWhole(thirdOutcome, kThird);
}
