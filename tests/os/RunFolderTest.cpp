// Run exchange folders left behind by a killed run: the next run of the user removes exactly those
// whose owner is gone, and nothing that is not its own private run folder.
#include "OsPaths.h"
#include "OsProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QString RunFolder(const QString& suffix) {
    return QDir::tempPath() + QString("/pavrel-%1-%2").arg(::geteuid()).arg(suffix);
}

// A private folder with a file in it and, when `owner` is not null, that owner mark.
QString MakeFolder(const QString& path, const QString& owner, mode_t mode = 0700) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    QFile body(path + "/BodyText.txt");
    if (body.open(QIODevice::WriteOnly))
        body.write("left behind");
    body.close();
    if (!owner.isNull()) {
        QFile mark(path + "/" + RUN_FOLDER_OWNER_FILE);
        if (mark.open(QIODevice::WriteOnly))
            mark.write(owner.toLatin1());
    }
    return path;
}
} // namespace

TEST(RunFolders, ANewRunRemovesOnlyFoldersOfGoneOwners) {
    const QString self = ProcessIdentity(::getpid());
    ASSERT_FALSE(self.isEmpty());
    const QString gone = "2147483647:100";                  // no process has this ID
    const QString reused = QString("%1:1").arg(::getpid()); // the ID now names another process
    QDir().mkpath(QDir::tempPath() + "/elsewhere");
    const QString linkTarget = MakeFolder(QDir::tempPath() + "/elsewhere/target", gone);

    struct Case {
        QString what;
        QString path;
        bool removed;
    };
    std::vector<Case> cases = {
        {"owner gone", MakeFolder(RunFolder("gone01"), gone), true},
        {"pid reused", MakeFolder(RunFolder("reuse1"), reused), true},
        {"owner alive", MakeFolder(RunFolder("alive1"), self), false},
        {"no mark (being made)", MakeFolder(RunFolder("nomark"), QString()), false},
        {"mark not in its form", MakeFolder(RunFolder("badmrk"), "12345"), false},
        {"others may enter", MakeFolder(RunFolder("open01"), gone, 0755), false},
        {"not a run folder's name", MakeFolder(RunFolder("short"), gone), false},
        {"the previews' folder", MakeFolder(QDir::tempPath() + QString("/pavrel-%1").arg(::getuid()), gone),
         false},
        {"a preview folder, owner gone",
         MakeFolder(QDir::tempPath() + QString("/pavrel-preview-%1-gone02").arg(::geteuid()), gone), true},
        {"a preview folder, owner alive",
         MakeFolder(QDir::tempPath() + QString("/pavrel-preview-%1-alive2").arg(::geteuid()), self), false},
    };
    const QString link = RunFolder("link01");
    ASSERT_TRUE(QFile::link(linkTarget, link));
    cases.push_back({"a link", link, false});
    cases.push_back({"a link's target", linkTarget, false});
    if (::geteuid() == 0) {
        const QString foreign = MakeFolder(RunFolder("other1"), gone);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        cases.push_back({"another user's", foreign, false});
    }

    QString error;
    const QString made = CreateRunExchangeFolder(&error);
    ASSERT_FALSE(made.isEmpty()) << error;
    for (const Case& c : cases) {
        EXPECT_EQ(!QFileInfo(c.path).exists() && !QFileInfo(c.path).isSymLink(), c.removed) << c.what;
        if (!c.removed && !QFileInfo(c.path).isSymLink()) {
            EXPECT_TRUE(QFile::exists(c.path + "/BodyText.txt")) << c.what;
        }
    }
    // The new folder is marked with its owner, this process, and is left alone by the next run.
    QFile mark(made + RUN_FOLDER_OWNER_FILE);
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(mark.readAll()), self);
    EXPECT_EQ(RemoveAbandonedRunFolders(), 0);
    EXPECT_TRUE(QFileInfo(made).isDir());
}
