// The engine program as a process of its own: the title it takes from its command line, and its end
// when the program that started it ends.
#include "EngineDlg.h"
#include "EngineLink.h"
#include "OsGuid.h"
#include "OsPaths.h"
#include "OsProcess.h"
#include "OsWindow.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {
QString EnginePath() {
    return GetExeFolder() + ENGINE_FILE_NAME;
}

QString NewTitle() {
    return ENGINE_TITLE_PREFIX + NewGuidText();
}

// Waits for the engine process to end; one that does not is killed so no test leaves it behind.
bool EndsWithin(qint64 pid, int timeoutMs) {
    const bool ended = WaitFor([&] { return !IsProcessAlive(pid); }, timeoutMs);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL);
    return ended;
}

// The window files of a process in the runtime folder.
QStringList WindowFilesOf(qint64 pid) {
    return QDir(GetRuntimeFolder()).entryList({QStringLiteral("w%1-*").arg(pid)}, QDir::Files);
}
} // namespace

TEST(EngineProcess, TakesItsTitleFromItsCommandLineAsGiven) {
    // Options the GUI library knows are still part of the command line the title is taken from.
    const QString titleMark = QStringLiteral("%title");
    const QList<QStringList> cases = {
        {titleMark, "-reverse"},
        {titleMark, "-style", "fusion", "end"},
        {"-qwindowtitle", titleMark},
        {titleMark, "-platform", "offscreen"},
    };
    for (QStringList arguments : cases) {
        arguments.replaceInStrings(titleMark, NewTitle());
        const QString commandLine = EnginePath() + " " + arguments.join(' ');
        const QString expected = commandLine.mid(commandLine.indexOf(GUID_TITLE_MARKER));
        qint64 pid = 0;
        ASSERT_TRUE(QProcess::startDetached(EnginePath(), arguments, QString(), &pid));
        OsWindowHandle window;
        EXPECT_TRUE(WaitFor([&] { return !(window = FindWindow(QString(), expected)).isNull(); }, 10000))
            << expected;
        if (!window.isNull())
            SendMessage(window, WM_CLOSE, 0);
        CloseThreadConnections();
        EXPECT_TRUE(EndsWithin(pid, 10000)) << expected;
    }
}

TEST(EngineProcess, EndsWithTheProgramThatStartedIt) {
    enum Starter { RunsThenEnds, EndedBeforeTheStart, IdNowOfAnotherProcess };
    for (const Starter starter : {RunsThenEnds, EndedBeforeTheStart, IdNowOfAnotherProcess}) {
        SCOPED_TRACE(int(starter));
        // The program that started the engine, as far as the engine can tell.
        QProcess program;
        program.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(program.waitForStarted());
        QString identity = ProcessIdentity(program.processId());
        ASSERT_FALSE(identity.isEmpty());
        if (starter == EndedBeforeTheStart) {
            program.kill();
            program.waitForFinished();
        } else if (starter == IdNowOfAnotherProcess) {
            identity = QStringLiteral("%1:1").arg(program.processId());
        }

        const QString title = NewTitle();
        QProcess engine;
        engine.setProgram(EnginePath());
        engine.setArguments({title});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(STARTER_ENVIRONMENT_VARIABLE), identity);
        engine.setProcessEnvironment(environment);
        qint64 pid = 0;
        ASSERT_TRUE(engine.startDetached(&pid));
        if (starter == RunsThenEnds) {
            EXPECT_TRUE(WaitFor([&] { return !FindWindow(QString(), title).isNull(); }, 10000));
            program.kill();
            program.waitForFinished();
        }
        EXPECT_TRUE(EndsWithin(pid, 10000));
        EXPECT_TRUE(WindowFilesOf(pid).isEmpty()) << "the engine removes its own window files";
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
}

TEST(EngineProcess, ADetachedProgramIsToldWhoStartedIt) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/starter";
    const QString script = QStringLiteral("printf %s \"$%1\" > \"$0.part\" && mv \"$0.part\" \"$0\"")
                               .arg(QString::fromLatin1(STARTER_ENVIRONMENT_VARIABLE));
    ASSERT_TRUE(StartDetachedProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, out}));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(out); }, 10000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), ProcessIdentity(QCoreApplication::applicationPid()));
}
