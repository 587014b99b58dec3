// Run exchange and preview folders left behind by a killed program: the next program of the user
// removes exactly those whose owner is gone, through the folder it checked and nothing else, and
// folders are made only where no other user can change them.
#include "OsPaths.h"
#include "OsProcess.h"
#include "PlainFilePermissions.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString RunFolder(const QString& suffix) {
    return QDir::tempPath() + QString("/pavrel-%1-%2").arg(::geteuid()).arg(suffix);
}

QString PreviewFolder(const QString& suffix) {
    return QDir::tempPath() + QString("/pavrel-preview-%1-%2").arg(::geteuid()).arg(suffix);
}

// A mark as a program of this pid namespace writes it.
QString Mark(const QString& identity) {
    return identity + " " + CurrentPidNamespace();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private folder with a file in it and, when `owner` is not null, that owner mark.
QString MakeFolder(const QString& path, const QString& owner, mode_t mode = 0700) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    WriteFile(path + "/BodyText.txt", "left behind");
    if (!owner.isNull())
        WriteFile(path + "/" + RUN_FOLDER_OWNER_FILE, owner.toLatin1());
    return path;
}

bool Gone(const QString& path) {
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

// Points QDir::tempPath() elsewhere while it lives.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const QString& folder) : m_saved(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TempFolderOverride() { qputenv("TMPDIR", m_saved); }

private:
    QByteArray m_saved;
};

// Calls `swap` between the check of a folder and its removal while it lives.
class RemovalHook {
public:
    explicit RemovalHook(const std::function<void(const QString&)>& swap) {
        SetPrivateFolderRemovalHook(swap);
    }
    ~RemovalHook() { SetPrivateFolderRemovalHook({}); }
};
} // namespace

TEST(RunFolders, ANewRunRemovesOnlyFoldersOfGoneOwners) {
    const QString self = ProcessIdentity(::getpid());
    ASSERT_FALSE(self.isEmpty());
    ASSERT_FALSE(CurrentPidNamespace().isEmpty());
    const QString gone = "2147483647:100";                  // no process has this ID
    const QString reused = QString("%1:1").arg(::getpid()); // the ID now names another process
    QDir().mkpath(QDir::tempPath() + "/elsewhere");
    const QString linkTarget = MakeFolder(QDir::tempPath() + "/elsewhere/target", Mark(gone));

    struct Case {
        QString what;
        QString path;
        bool removed;
    };
    std::vector<Case> cases = {
        {"owner gone", MakeFolder(RunFolder("gone01"), Mark(gone)), true},
        {"pid reused", MakeFolder(RunFolder("reuse1"), Mark(reused)), true},
        {"owner alive", MakeFolder(RunFolder("alive1"), Mark(self)), false},
        {"no mark (being made)", MakeFolder(RunFolder("nomark"), QString()), false},
        {"mark not in its form", MakeFolder(RunFolder("badmrk"), "12345"), false},
        {"mark of an older program, without its namespace", MakeFolder(RunFolder("oldmrk"), gone), false},
        {"mark with a line end", MakeFolder(RunFolder("eolmrk"), Mark(gone) + "\n"), false},
        {"owner gone in another pid namespace", MakeFolder(RunFolder("othns1"), gone + " pid:[1]"), false},
        {"others may enter", MakeFolder(RunFolder("open01"), Mark(gone), 0755), false},
        {"not a run folder's name", MakeFolder(RunFolder("short"), Mark(gone)), false},
        {"the previews' folder",
         MakeFolder(QDir::tempPath() + QString("/pavrel-%1").arg(::getuid()), Mark(gone)), false},
        {"a preview folder, owner gone", MakeFolder(PreviewFolder("gone02"), Mark(gone)), true},
        {"a preview folder, owner alive", MakeFolder(PreviewFolder("alive2"), Mark(self)), false},
    };
    // Links inside a leftover folder, at any depth, are removed and never followed.
    const QString deep = MakeFolder(RunFolder("links1"), Mark(gone));
    QDir().mkpath(deep + "/a/b");
    ASSERT_TRUE(QFile::link(linkTarget, deep + "/to-folder"));
    ASSERT_TRUE(QFile::link(linkTarget + "/BodyText.txt", deep + "/a/b/to-file"));
    cases.push_back({"holds links to elsewhere", deep, true});
    const QString link = RunFolder("link01");
    ASSERT_TRUE(QFile::link(linkTarget, link));
    cases.push_back({"a link", link, false});
    cases.push_back({"a link's target", linkTarget, false});
    if (::geteuid() == 0) {
        const QString foreign = MakeFolder(RunFolder("other1"), Mark(gone));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        cases.push_back({"another user's", foreign, false});
    }

    QString error;
    const QString made = CreateRunExchangeFolder(&error);
    ASSERT_FALSE(made.isEmpty()) << error;
    for (const Case& c : cases) {
        EXPECT_EQ(Gone(c.path), c.removed) << c.what;
        if (!c.removed && !QFileInfo(c.path).isSymLink()) {
            EXPECT_TRUE(QFile::exists(c.path + "/BodyText.txt")) << c.what;
        }
    }
    EXPECT_EQ(ReadFile(linkTarget + "/BodyText.txt"), "left behind");
    // The new folder is marked with its owner, this process, and is left alone by the next run.
    EXPECT_EQ(QString::fromLatin1(ReadFile(made + RUN_FOLDER_OWNER_FILE)), Mark(self));
    EXPECT_EQ(RemoveAbandonedRunFolders(), 0);
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(RemoveRunExchangeFolder(made));
    EXPECT_TRUE(Gone(made));
}

// What is swapped between the check of a folder and its removal (here by the test's hook; in life
// by anything of the user's that runs meanwhile) is not removed, nor anything a link leads to.
TEST(RunFolders, ASwapBetweenCheckAndRemovalRemovesNothingElse) {
    const QString victim = QDir::tempPath() + "/victim";
    const QString gone = Mark("2147483647:100");
    const auto swapFor = [&](const QString& path) {
        return [path, victim](const QString&) {
            ASSERT_TRUE(QDir().rename(path, path + "-moved"));
            ASSERT_TRUE(QFile::link(victim, path));
        };
    };
    struct Case {
        const char* what;
        std::function<QString()> make;                // the folder to be removed
        std::function<QString(const QString&)> swaps; // what the hook swaps for a link to the victim
        std::function<bool(const QString&)> remove;   // the removal; true when it says the folder went
        bool removed;
    };
    const auto sweep = [](const QString&) { return RemoveAbandonedRunFolders() == 1; };
    const Case cases[] = {
        {"a leftover folder", [&] { return MakeFolder(RunFolder("swap01"), gone); },
         [](const QString& folder) { return folder; }, sweep, false},
        {"a folder inside a leftover folder",
         [&] {
             const QString folder = MakeFolder(RunFolder("swap02"), gone);
             MakeFolder(folder + "/sub", QString());
             return folder;
         },
         [](const QString& folder) { return folder + "/sub"; }, sweep, true},
        {"this run's own folder", [] { return CreateRunExchangeFolder(); },
         [](const QString& folder) { return QDir::cleanPath(folder); }, RemoveRunExchangeFolder, false},
        {"this program's preview folder", [] { return CreatePreviewFolder(); },
         [](const QString& folder) { return QDir::cleanPath(folder); }, RemovePreviewFolder, false},
    };
    for (const Case& c : cases) {
        QDir(victim).removeRecursively();
        MakeFolder(victim, QString());
        const QString folder = c.make();
        ASSERT_FALSE(folder.isEmpty()) << c.what;
        const QString swapped = c.swaps(folder);
        bool said = false;
        {
            RemovalHook hook(swapFor(swapped));
            said = c.remove(folder);
        }
        EXPECT_EQ(said, c.removed) << c.what;
        EXPECT_EQ(ReadFile(victim + "/BodyText.txt"), "left behind") << c.what;
        if (c.removed) {
            EXPECT_TRUE(Gone(folder)) << c.what;
        } else {
            // The link in the folder's place stays; the folder that was checked keeps its mark and is
            // emptied of all else.
            EXPECT_TRUE(QFileInfo(swapped).isSymLink()) << c.what;
            EXPECT_TRUE(QFile::exists(swapped + "-moved/" + RUN_FOLDER_OWNER_FILE)) << c.what;
            EXPECT_FALSE(QFile::exists(swapped + "-moved/BodyText.txt")) << c.what;
            QFile::remove(swapped);
            QDir(swapped + "-moved").removeRecursively();
        }
    }
}

// A folder that cannot be removed whole keeps its mark, so the next program tries again.
TEST(RunFolders, AFolderThatCannotBeEmptiedIsTriedAgain) {
    const QString folder = MakeFolder(RunFolder("stuck1"), Mark("2147483647:100"));
    MakeFolder(folder + "/sub", QString(), 0500);
    {
        PlainFilePermissions plain;
        EXPECT_EQ(RemoveAbandonedRunFolders(), 0);
    }
    EXPECT_TRUE(QFile::exists(folder + "/" + RUN_FOLDER_OWNER_FILE));
    EXPECT_TRUE(QFile::exists(folder + "/sub/BodyText.txt"));
    ::chmod(QFile::encodeName(folder + "/sub").constData(), 0700);
    EXPECT_EQ(RemoveAbandonedRunFolders(), 1);
    EXPECT_TRUE(Gone(folder));
}

// Where other users may write without the sticky bit, they could rename a folder of ours or put
// something in its place: no folder is made there and none is removed.
TEST(RunFolders, ATemporaryFolderOthersMayWriteIsRefusedUnlessSticky) {
    QTemporaryDir base;
    const QString temp = base.path() + "/shared";
    QDir().mkpath(temp);
    TempFolderOverride override(temp);
    const QString leftover = MakeFolder(RunFolder("gone03"), Mark("2147483647:100"));

    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 0777), 0);
    QString runError, previewError;
    EXPECT_TRUE(CreateRunExchangeFolder(&runError).isEmpty());
    EXPECT_TRUE(CreatePreviewFolder(&previewError).isEmpty());
    for (const QString& error : {runError, previewError}) {
        EXPECT_TRUE(error.contains(temp) && error.contains("can be written by other users (mode 0777)"))
            << error;
    }
    EXPECT_EQ(RemoveAbandonedRunFolders(), 0);
    EXPECT_TRUE(QFile::exists(leftover + "/BodyText.txt"));

    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
    const QString made = CreateRunExchangeFolder(&runError);
    EXPECT_FALSE(made.isEmpty()) << runError;
    EXPECT_TRUE(Gone(leftover));
    EXPECT_TRUE(RemoveRunExchangeFolder(made));
}

// A temporary folder that is not there (TMPDIR naming a missing folder) is named in the refusal, as
// it was given, and nothing is made in its place or at the top of the file system.
TEST(RunFolders, AMissingTemporaryFolderIsNamedAndNothingIsMade) {
    QTemporaryDir base;
    const QString missing = base.path() + "/no such folder";
    TempFolderOverride override(missing);

    QString runError, previewError, privateError;
    EXPECT_TRUE(CreateRunExchangeFolder(&runError).isEmpty());
    EXPECT_TRUE(CreatePreviewFolder(&previewError).isEmpty());
    for (const QString& error : {runError, previewError}) {
        EXPECT_TRUE(error.contains(" " + missing + "/pavrel-")) << error;
        EXPECT_TRUE(error.contains("the temporary folder " + missing + " cannot be resolved (No such file"))
            << error;
    }
    EXPECT_TRUE(GetPrivateTempFolder(&privateError).isEmpty());
    EXPECT_TRUE(privateError.contains("the temporary folder " + missing + " is not there")) << privateError;
    EXPECT_TRUE(Gone(missing));
}

// A program killed while it had a preview folder (the bodies and attachments it exported) leaves it;
// the next program removes it when it makes its own. Only folders this process made are removed as
// its own.
TEST(RunFolders, AKilledProgramsPreviewFolderIsRemovedByTheNext) {
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        const QByteArray folder = QFile::encodeName(CreatePreviewFolder());
        const QByteArray body = folder + "Body.rtf";
        const int fd = ::open(body.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, "{\\rtf1 exported}", 16) == 16;
        if (!written || ::write(report[1], folder.constData(), size_t(folder.size())) != folder.size())
            ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    char path[4096];
    const ssize_t length = ::read(report[0], path, sizeof path);
    ::close(report[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GT(length, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QString leftover = QFile::decodeName(QByteArray(path, int(length)));
    ASSERT_TRUE(QFile::exists(leftover + "Body.rtf"));
    EXPECT_EQ(QString::fromLatin1(ReadFile(leftover + RUN_FOLDER_OWNER_FILE)).section(' ', 1),
              CurrentPidNamespace());

    // Not this process's folder: its own removal leaves it alone.
    EXPECT_FALSE(RemovePreviewFolder(leftover));
    EXPECT_TRUE(QFile::exists(leftover + "Body.rtf"));

    QString error;
    const QString next = CreatePreviewFolder(&error);
    ASSERT_FALSE(next.isEmpty()) << error;
    EXPECT_TRUE(Gone(leftover));
    EXPECT_TRUE(RemovePreviewFolder(next));
    EXPECT_TRUE(Gone(next));
}

// Something mounted inside a leftover folder (a folder of elsewhere bound there, another file
// system) is not the folder's own: the sweep empties the folder around it and leaves the mount's
// files and the folder standing. Mounting needs its own mount namespace, which only root may make;
// the test's thread moves into one, so nothing it mounts is seen outside this process.
TEST(RunFolders, NothingMountedInsideALeftoverFolderIsRemoved) {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "mounting needs root and a mount namespace of the test's own";
    QTemporaryDir elsewhere;
    const QString bound = MakeFolder(elsewhere.path() + "/bound", QString());
    WriteFile(bound + "/second.txt", "kept");
    const struct {
        const char* what;
        std::function<bool(const QString& target)> mount;
    } cases[] = {
        {"a folder of the same file system bound inside",
         [&](const QString& target) {
             return ::mount(QFile::encodeName(bound).constData(), QFile::encodeName(target).constData(),
                            nullptr, MS_BIND, nullptr) == 0;
         }},
        {"another file system mounted inside",
         [&](const QString& target) {
             if (::mount("tmpfs", QFile::encodeName(target).constData(), "tmpfs", 0, "size=1m") != 0)
                 return false;
             WriteFile(target + "/BodyText.txt", "left behind");
             return true;
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        const QString folder = MakeFolder(RunFolder(QString("mount%1").arg(++round)), Mark("2147483647:100"));
        const QString target = folder + "/deep/mounted";
        QDir().mkpath(target);
        ASSERT_TRUE(c.mount(target)) << c.what << ": " << std::strerror(errno);
        EXPECT_EQ(RemoveAbandonedRunFolders(), 0) << c.what;
        EXPECT_EQ(ReadFile(target + "/BodyText.txt"), "left behind") << c.what;
        EXPECT_FALSE(QFile::exists(folder + "/BodyText.txt")) << c.what << ": the rest was emptied";
        EXPECT_TRUE(QFile::exists(folder + "/" + RUN_FOLDER_OWNER_FILE)) << c.what << ": tried again later";
        ASSERT_EQ(::umount(QFile::encodeName(target).constData()), 0) << c.what;
        EXPECT_EQ(RemoveAbandonedRunFolders(), 1) << c.what << ": once nothing is mounted there";
        EXPECT_TRUE(Gone(folder)) << c.what;
    }
    EXPECT_EQ(ReadFile(bound + "/BodyText.txt"), "left behind");
    EXPECT_EQ(ReadFile(bound + "/second.txt"), "kept");

    // A folder mounted in the place of a leftover folder is not that folder.
    const QString folder = MakeFolder(RunFolder("mount9"), Mark("2147483647:100"));
    ::chmod(QFile::encodeName(bound).constData(), 0700);
    WriteFile(bound + "/" + RUN_FOLDER_OWNER_FILE, Mark("2147483647:100").toLatin1());
    ASSERT_EQ(::mount(QFile::encodeName(bound).constData(), QFile::encodeName(folder).constData(), nullptr,
                      MS_BIND, nullptr),
              0);
    EXPECT_EQ(RemoveAbandonedRunFolders(), 0);
    EXPECT_EQ(ReadFile(folder + "/second.txt"), "kept");
    ASSERT_EQ(::umount(QFile::encodeName(folder).constData()), 0);
    EXPECT_EQ(RemoveAbandonedRunFolders(), 1);
}
