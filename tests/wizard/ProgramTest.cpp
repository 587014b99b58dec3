// The programs themselves, started as processes: one instance at a time (a stale lock is taken
// over), the one-line answer without a display and the command it gives, and the screenshot tool.
#include "NotesInstallation.h"
#include "PavrelEmlConverterGuiApp.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        NotesInstallation installation;
        ASSERT_EQ(NotesInstallation::Create(m_dir.filePath("notes"), &installation), LNNOERROR);
    }
    void TearDown() override {
        for (QProcess* process : m_processes) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
    }

    // Starts a program of build/bin (or one named by its whole path) offscreen on the test's
    // installation; its message boxes go to `boxLog` and are answered with their first button.
    QProcess* Start(const QString& program, const QStringList& arguments, const QString& boxLog,
                    const QProcessEnvironment& extra = {}) {
        auto* process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PAVREL_NOTES_DIR", m_dir.filePath("notes"));
        env.insert("PAVREL_MESSAGEBOX_LOG", boxLog);
        for (const QString& key : extra.keys())
            extra.value(key).isNull() ? env.remove(key) : env.insert(key, extra.value(key));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_dir.path());
        process->start(QDir::isAbsolutePath(program) ? program
                                                     : QCoreApplication::applicationDirPath() + "/" + program,
                       arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        m_processes.append(process);
        return process;
    }

    qint64 LockOwner() {
        QLockFile lock(SingleInstanceLockPath());
        qint64 pid = 0;
        QString host, app;
        return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
    }

    QString Log(const QString& name) {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QList<QProcess*> m_processes;
};
} // namespace

TEST_F(ProgramTest, OnlyOneInstanceRunsAndAStaleLockIsTakenOver) {
    QProcess* first = Start("Pavrel Migrator", {}, m_dir.filePath("first.log"));
    ASSERT_TRUE(WaitFor([&] { return LockOwner() == first->processId(); }, 20000));

    QProcess* second = Start("Pavrel Migrator", {}, m_dir.filePath("second.log"));
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(Log("second.log").contains(MSG_ANOTHER_INSTANCE)) << Log("second.log");
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(LockOwner(), first->processId());

    // A killed instance leaves its lock behind; the next one takes it over.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    QProcess* third = Start("Pavrel Migrator", {}, m_dir.filePath("third.log"));
    ASSERT_TRUE(WaitFor([&] { return LockOwner() == third->processId(); }, 20000));
    EXPECT_EQ(third->state(), QProcess::Running);
    EXPECT_TRUE(Log("third.log").isEmpty()) << Log("third.log");
}

TEST_F(ProgramTest, ALockThatCannotBeTakenCountsAsAnotherInstance) {
    // A runtime folder that others may read is refused, so no lock can be had there.
    const QString open = m_dir.filePath("open-run");
    ASSERT_TRUE(QDir().mkpath(open));
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::ExeOther);
    QProcessEnvironment env;
    env.insert("PAVREL_RUNTIME_DIR", open);
    QProcess* program = Start("Pavrel Migrator", {}, m_dir.filePath("open.log"), env);
    ASSERT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitCode(), 1);
    EXPECT_TRUE(Log("open.log").contains(MSG_ANOTHER_INSTANCE)) << Log("open.log");
}

TEST_F(ProgramTest, WithoutNotesTheProgramSaysSoAndEnds) {
    QProcessEnvironment env;
    env.insert("PAVREL_NOTES_DIR", m_dir.filePath("no-notes"));
    QProcess* program = Start("Pavrel Migrator", {}, m_dir.filePath("notes.log"), env);
    ASSERT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitCode(), 1);
    EXPECT_TRUE(Log("notes.log")
                    .contains("Unable to locate Lotus notes, please install lotusnotes on this computer."));
}

TEST_F(ProgramTest, WithoutADisplayTheProgramGivesACommandThatStartsItInItsFolder) {
    QProcessEnvironment noDisplay;
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        noDisplay.insert(variable, QString()); // removed
    QProcess* program = Start("Pavrel Migrator", {}, m_dir.filePath("display.log"), noDisplay);
    ASSERT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitCode(), 1);
    const QString out = QString::fromUtf8(program->readAllStandardError()).trimmed();
    EXPECT_EQ(out.count('\n'), 0) << out;
    const QString lead = QStringLiteral("virtual display: ");
    ASSERT_TRUE(out.contains(lead)) << out;
    const QString command = out.mid(out.indexOf(lead) + lead.size());

    // The command as a user types it, in a folder that is not the program's, with an xvfb-run that
    // gives the program the offscreen platform where the real one gives it a virtual X display. It
    // notes its process ID, which the program it execs keeps.
    const QString stubs = m_dir.filePath("stubs");
    ASSERT_TRUE(QDir().mkpath(stubs));
    QFile stub(stubs + "/xvfb-run");
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\necho $$ > \"$STUB_PID_FILE\"\n[ \"$1\" = -a ] && shift\n"
               "QT_QPA_PLATFORM=offscreen exec \"$@\"\n");
    stub.close();
    ASSERT_TRUE(stub.setPermissions(stub.permissions() | QFile::ExeOwner));
    QProcessEnvironment shellEnvironment = noDisplay;
    shellEnvironment.insert("PATH", stubs + ":" + qEnvironmentVariable("PATH"));
    shellEnvironment.insert("STUB_PID_FILE", m_dir.filePath("stub.pid"));
    QProcess* shell = Start("/bin/sh", {"-c", command}, m_dir.filePath("hint.log"), shellEnvironment);
    qint64 pid = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            pid = Log("stub.pid").trimmed().toLongLong();
            return (pid != 0 && LockOwner() == pid) || shell->state() == QProcess::NotRunning;
        },
        20000));
    // Whatever is found below, the program started here ends with the test.
    const auto end = qScopeGuard([&] {
        if (shell->state() != QProcess::NotRunning)
            ::kill(pid_t(pid), SIGKILL);
        shell->waitForFinished(10000);
    });
    ASSERT_EQ(LockOwner(), pid) << command.toStdString() << ": "
                                << shell->readAllStandardError().toStdString();

    // The program itself runs, started in its own folder, where Help finds the guide.
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(QFileInfo(proc + "exe").canonicalFilePath(),
              QFileInfo(folder + "/Pavrel Migrator").canonicalFilePath());
    EXPECT_EQ(QFileInfo(proc + "cwd").canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
}

TEST_F(ProgramTest, ScreenshotToolPicturesTheMainWindow) {
    const QString picture = m_dir.filePath("window.png");
    QProcess* tool = Start("pavrel-screenshot", {picture}, m_dir.filePath("shot.log"));
    ASSERT_TRUE(tool->waitForFinished(60000));
    EXPECT_EQ(tool->exitCode(), 0) << tool->readAllStandardError().toStdString();
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 600);
    EXPECT_GE(image.height(), 450);
    // The step page's yellow band runs along its bottom, right of the step list.
    bool band = false;
    for (int y = image.height() - 1; y > image.height() / 2 && !band; --y)
        band = image.pixel(image.width() / 2, y) == qRgb(251, 211, 10);
    EXPECT_TRUE(band);

    // At a size of its own, the picture is the window at that size.
    const QString small = m_dir.filePath("small.png");
    QProcess* sized = Start("pavrel-screenshot", {"--size", "600x450", small}, m_dir.filePath("small.log"));
    ASSERT_TRUE(sized->waitForFinished(60000));
    EXPECT_EQ(sized->exitCode(), 0) << sized->readAllStandardError().toStdString();
    EXPECT_EQ(QImage(small).size(), QSize(600, 450));
}
