// Main of every test program. Each test process gets its own temporary folder and its own runtime
// folder before anything else runs, so tests that run in parallel never see each other's exchange
// files or windows; engine processes that a test starts inherit both.
#include <QApplication>
#include <QByteArray>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    char pattern[] = "/tmp/pvt-XXXXXX";
    const char* root = ::mkdtemp(pattern);
    if (root) {
        const std::string base(root);
        const std::string tmp = base + "/tmp";
        const std::string run = base + "/run";
        QDir().mkpath(QString::fromStdString(tmp));
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::setenv("PAVREL_RUNTIME_DIR", run.c_str(), 1);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (root)
        QDir(QString::fromLocal8Bit(root)).removeRecursively();
    return result;
}
