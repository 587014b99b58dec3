// Paths, processes, GUID text, OLE dates and the message-box seam.
#include "OleDate.h"
#include "OsGuid.h"
#include "OsMessageBox.h"
#include "OsPaths.h"
#include "OsProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// GetPrivateTempFolder must give a path under QDir::tempPath() that ends in exactly one '/', and
// the folder must have mode 0700 once st_mode is masked with 0777.
TEST(PrivateFolders, AreMadePrivateAndEndInOneSeparator) {
    QString error;
    const QString temp = GetPrivateTempFolder(&error);
    ASSERT_FALSE(temp.isEmpty()) << error.toStdString();
    EXPECT_TRUE(temp.endsWith('/'));
    EXPECT_FALSE(temp.endsWith("//"));
    EXPECT_TRUE(temp.startsWith(QDir::tempPath()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder that others may enter is closed before use.
    QTemporaryDir dir;
    const QString open = dir.path() + "/open";
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // The folder is first opened to 0777, and EnsurePrivateFolder is expected to succeed by
    // narrowing it to 0700 rather than refusing it.
    ASSERT_TRUE(EnsurePrivateFolder(open, &error));
    ::stat(QFile::encodeName(open).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateFolders, AFolderOfAnotherUserIsRefused) {
    // Only root may chown, so the test skips for any other user.
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    QTemporaryDir dir;
    const QString foreign = dir.path() + "/foreign";
    QDir().mkpath(foreign);
    // Giving the folder to uid and gid 65534 makes its owner differ from root, the user running
    // the test.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    QString error;
    EXPECT_FALSE(EnsurePrivateFolder(foreign, &error));
    EXPECT_TRUE(error.contains("another user")) << error.toStdString();

    // GetRuntimeFolder must refuse the same foreign folder when the environment variable names it,
    // and it signals that with an empty path.
    qputenv("PAVREL_RUNTIME_DIR", foreign.toUtf8());
    EXPECT_TRUE(GetRuntimeFolder(&error).isEmpty());
}

TEST(ExeFolder, EndsInOneSeparatorAndCanBeRedirected) {
    EXPECT_TRUE(GetExeFolder().endsWith('/'));
    EXPECT_TRUE(QFileInfo(GetExeFolder()).isDir());
    // The override replaces the detected folder and gains a trailing separator; an empty QString
    // clears it again.
    SetExeFolderOverride("/some/where");
    EXPECT_EQ(GetExeFolder(), "/some/where/");
    SetExeFolderOverride(QString());
    EXPECT_NE(GetExeFolder(), "/some/where/");
}

TEST(GuidText, IsTheBracedUpperCaseFormAndFresh) {
    const QString a = NewGuidText(), b = NewGuidText();
    // The text is 38 characters: braces around 32 upper-case hex digits in groups of 8-4-4-4-12
    // joined by four dashes, and a second call gives a different text.
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(a).hasMatch())
        << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(OleDates, ConvertBothWays) {
    struct Case {
        double ole;
        QDateTime when;
    };
    // Days count from 1899-12-30 00:00 UTC, and the fraction is the time of day. Example: 2.5
    // gives 1900-01-01 12:00, and -1.25 gives one day back and then 0.25 of a day (6 hours)
    // forward, 1899-12-29 06:00.
    const Case cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)},
        {1.0, QDateTime(QDate(1899, 12, 31), QTime(0, 0), Qt::UTC)},
        {2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0), Qt::UTC)},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)},
        {45000.75, QDateTime(QDate(2023, 3, 15), QTime(18, 0), Qt::UTC)},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ToOleDate(c.when), c.ole) << c.when.toString().toStdString();
        EXPECT_EQ(FromOleDate(c.ole), c.when) << c.ole;
    }
    // An invalid QDateTime converts to 0.0.
    EXPECT_EQ(ToOleDate(QDateTime()), 0.0);
}

TEST(Processes, FindsAndEndsOnlyTheExactExecutable) {
    // Two copies of one program under different paths: ending one path leaves the other running.
    QTemporaryDir dir;
    const QString first = dir.path() + "/a/Pavrel Engine";
    const QString second = dir.path() + "/b/Pavrel Engine";
    QDir().mkpath(dir.path() + "/a");
    QDir().mkpath(dir.path() + "/b");
    // Both copies are the same binary, so only their paths tell them apart.
    ASSERT_TRUE(QFile::copy("/bin/sleep", first));
    ASSERT_TRUE(QFile::copy("/bin/sleep", second));
    qint64 pidA = 0, pidB = 0;
    ASSERT_TRUE(StartDetachedProcess(first, {"30"}, &pidA));
    ASSERT_TRUE(StartDetachedProcess(second, {"30"}, &pidB));
    // Waits at most 500 × 10 ms, about 5 seconds, until both processes can be found by their path.
    for (int i = 0; i < 500 && (FindProcessByExePath(first) == 0 || FindProcessByExePath(second) == 0); ++i)
        QThread::msleep(10);

    EXPECT_EQ(FindProcessByExePath(first), pidA);
    EXPECT_EQ(KillProcessesByExePath(first), 1);
    EXPECT_FALSE(IsProcessAlive(pidA));
    EXPECT_EQ(FindProcessByExePath(first), 0);
    EXPECT_TRUE(IsProcessAlive(pidB));
    EXPECT_EQ(KillProcessesByExePath(second), 1);
    // The count of processes ended is 0 once nothing runs from that path.
    EXPECT_EQ(KillProcessesByExePath(second), 0);
}

TEST(MessageBoxes, GoThroughTheReplaceableHandler) {
    QString seen;
    SetMessageBoxHandler([&](const QString& text, const QString&, unsigned flags) {
        seen = text;
        // The low four bits of the flags choose the buttons, so a yes/no box answers IDNO here.
        return (flags & 0xF) == MB_YESNO ? IDNO : IDOK;
    });
    EXPECT_EQ(OsMessageBox("question?", "t", MB_YESNO), IDNO);
    EXPECT_EQ(seen, "question?");
    // An empty handler takes the place of this lambda, which holds a reference to the local
    // `seen`.
    SetMessageBoxHandler({});
}
