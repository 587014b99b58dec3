// Main of every test program. Each test process gets its own temporary folder and its own runtime
// folder before anything else runs, so tests that run in parallel never see each other's exchange
// files or windows; engine processes that a test starts inherit both. Each test process also runs
// the engine from a folder of its own (a link to the built engine): tests tell whether an engine of
// theirs still runs, and end the ones a failed test left, by that file, which no other test process
// runs. It keeps its profile in a folder of its own, and runs the wizard with its thread checks on.
#include "OsPaths.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
QString g_testRoot;
QtMessageHandler g_defaultMessageHandler = nullptr;

// A process that a fatal message ends (the child of a death test, a widget method that ran off the
// user-interface thread) removes its folder first, as a process that ends normally does.
void RemoveFolderOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && !g_testRoot.isEmpty())
        QDir(g_testRoot).removeRecursively();
    g_defaultMessageHandler(type, context, message);
}
} // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/pvt-XXXXXX";
    const char* root = ::mkdtemp(pattern);
    if (root) {
        const std::string base(root);
        const std::string tmp = base + "/tmp";
        const std::string run = base + "/run";
        const std::string xdg = base + "/xdg";
        QDir().mkpath(QString::fromStdString(tmp));
        QDir().mkpath(QString::fromStdString(xdg));
        QFile::setPermissions(QString::fromStdString(xdg),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
        // The profile (QSettings) of each test process lives in its own folder too.
        const std::string config = base + "/config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::setenv("PAVREL_RUNTIME_DIR", run.c_str(), 1);
        g_testRoot = QString::fromStdString(base);
        g_defaultMessageHandler = qInstallMessageHandler(RemoveFolderOnFatalMessage);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Widget methods that a worker could reach check their thread here and in every program a test
    // starts (the program a user runs leaves the checks off).
    ::setenv("PAVREL_UI_THREAD_CHECKS", "1", 1);
    QApplication app(argc, argv);
    if (root) {
        const QString built = QCoreApplication::applicationDirPath() + "/Pavrel Engine";
        const QString own = QString::fromLocal8Bit(root) + "/bin";
        QDir().mkpath(own);
        const QString engine = own + "/Pavrel Engine";
        // A hard link where the file system allows it (cheap), a copy where it does not.
        const bool linked =
            ::link(QFile::encodeName(built).constData(), QFile::encodeName(engine).constData()) == 0;
        if (QFile::exists(built) && (linked || QFile::copy(built, engine)))
            SetExeFolderOverride(own);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (root)
        QDir(QString::fromLocal8Bit(root)).removeRecursively();
    return result;
}
