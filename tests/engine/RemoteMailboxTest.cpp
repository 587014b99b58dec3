// Remote mailbox creation and the engine's folder helpers, inside this process.
#include "EngineDlg.h"
#include "MailboxTemplates.h"
#include "OsPaths.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QStringList TreeOf(const QString& root, QDir::Filters filter) {
    QStringList found;
    QDirIterator it(root, filter | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// A name no other test process uses, for folders at fixed places outside the test's own folder.
QString Unique(const char* stem) {
    return QString::fromLatin1(stem) + QString::number(QCoreApplication::applicationPid());
}

void Touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}
} // namespace

class RemoteMailbox : public ::testing::Test {
protected:
    QTemporaryDir out;
    CEngineDlg engine;
};

TEST_F(RemoteMailbox, HasExactlyItsDirectoriesAndTemplateFiles) {
    ASSERT_TRUE(engine.CreateRemoteMailbox(out.path() + "/Box"));
    const QString box = out.path() + "/Box/";
    EXPECT_EQ(engine.GetRemoteMailboxPath(), box);

    const QStringList dirs = TreeOf(box, QDir::Dirs);
    EXPECT_EQ(dirs.size(), 23);
    for (const char* expected : {"rofdata", "wpcsin", "wpcsout", "wpcsout/ofs", "rofdata/gwdms", "wpcsin/7",
                                 "wpgwsend", "wpgwrecv", "wpcsout/ofs/0", "wpcsout/ofs/7"})
        EXPECT_TRUE(dirs.contains(expected)) << expected;

    const QStringList files = TreeOf(box, QDir::Files);
    ASSERT_EQ(files.size(), 7);
    qint64 total = 0;
    for (const MailboxTemplateFile& file : MailboxTemplateFiles()) {
        QFile written(box + file.relativePath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file.relativePath.toStdString();
        EXPECT_EQ(written.size(), file.size);
        EXPECT_TRUE(written.readAll() == MailboxTemplateContent(file));
        total += file.size;
    }
    EXPECT_EQ(total, 630365);
}

TEST_F(RemoteMailbox, TakesTheNextFreeNumberedName) {
    QDir().mkpath(out.path() + "/Box");
    QDir().mkpath(out.path() + "/Box1");
    ASSERT_TRUE(engine.CreateRemoteMailbox(out.path() + "/Box//"));
    EXPECT_EQ(engine.GetRemoteMailboxPath(), out.path() + "/Box2/");

    // A second settings record of the same run gets the next one.
    ASSERT_TRUE(engine.CreateRemoteMailbox(out.path() + "/Box"));
    EXPECT_EQ(engine.GetRemoteMailboxPath(), out.path() + "/Box3/");

    // A file of that name is taken as well.
    QFile file(out.path() + "/Mail");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(engine.CreateRemoteMailbox(out.path() + "/Mail"));
    EXPECT_EQ(engine.GetRemoteMailboxPath(), out.path() + "/Mail1/");
    EXPECT_TRUE(QFileInfo(out.path() + "/Mail").isFile());
}

TEST_F(RemoteMailbox, FailsWhenItsFolderCannotBeMade) {
    QFile file(out.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(engine.CreateRemoteMailbox(out.path() + "/file/Box"));
    EXPECT_EQ(engine.GetRemoteMailboxPath(), out.path() + "/file/Box/") << "kept whatever the result";

    // No name at all: nothing is made in the root of the file system.
    for (const char* empty : {"", "/", "//"}) {
        EXPECT_FALSE(engine.CreateRemoteMailbox(empty)) << empty;
        EXPECT_TRUE(engine.GetRemoteMailboxPath().isEmpty()) << empty;
    }
    EXPECT_FALSE(QFileInfo::exists("/rofdata"));
}

TEST_F(RemoteMailbox, ANetworkPathGoesOnlyIntoAFolderInsideAMountedShare) {
    // "//server/share/..." stands for the mounted folder "/server/share/...". A share that is not
    // there, or a path with no folder inside its share, makes nothing: no server or share level
    // ever appears on the local disk.
    const QString shareRoot = "/" + out.path().section('/', 0, 2); // "//tmp/<this test's folder>"
    const struct {
        QString base;
        QString mustNotExist;
        bool shareMissing; // the folder chain below it is refused as well
    } refused[] = {
        {"//" + Unique("pavrel-no-server-") + "/share/Box", "/" + Unique("pavrel-no-server-"), true},
        {"//tmp/" + Unique("pavrel-no-share-") + "/Box", "/tmp/" + Unique("pavrel-no-share-"), true},
        {shareRoot, shareRoot.mid(1) + "1", false},
        {"//tmp", "/tmp1", false},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(engine.CreateRemoteMailbox(c.base)) << c.base;
        EXPECT_TRUE(engine.GetRemoteMailboxPath().isEmpty()) << c.base;
        EXPECT_FALSE(MailboxPathFault(c.base).isEmpty()) << c.base;
        if (c.shareMissing) {
            EXPECT_FALSE(CreateDirectoryChainUnc(c.base + "/wpcsin/0")) << c.base;
        }
        EXPECT_FALSE(QFileInfo::exists(c.mustNotExist)) << c.mustNotExist;
        QDir(c.mustNotExist).removeRecursively();
    }

    ASSERT_TRUE(engine.CreateRemoteMailbox("/" + out.path() + "/Box"));
    EXPECT_EQ(engine.GetRemoteMailboxPath(), "/" + out.path() + "/Box/");
    EXPECT_EQ(TreeOf(out.path() + "/Box", QDir::Files).size(), 7);
}

TEST(EngineFolders, DeletingATreeNeverFollowsALinkInTheFoldersPlace) {
    QTemporaryDir out;
    const QString target = out.path() + "/target";
    QDir().mkpath(target + "/inner");
    Touch(target + "/kept.txt");
    Touch(target + "/inner/kept.txt");
    ASSERT_TRUE(QFile::link(target, out.path() + "/link"));
    QDir().mkpath(out.path() + "/Programs");
    ASSERT_TRUE(QFile::link(target, out.path() + "/Programs/Temp"));
    SetExeFolderOverride(out.path() + "/Programs");
    // The temporary folder, as the close sequence names it (with its trailing separator), among them.
    for (const QString& root : {out.path() + "/link", out.path() + "/link/", GetEngineTempFolder()}) {
        EXPECT_FALSE(DeleteDirectoryTree(root)) << root;
        EXPECT_TRUE(QFile::exists(target + "/kept.txt")) << root;
        EXPECT_TRUE(QFile::exists(target + "/inner/kept.txt")) << root;
    }
    EXPECT_TRUE(QFileInfo(out.path() + "/link").isSymLink());
    EXPECT_TRUE(QFileInfo(out.path() + "/Programs/Temp").isSymLink());
    SetExeFolderOverride(QString());
}

TEST(EngineFolders, ChainsDeletionAndTheTemporaryFolder) {
    QTemporaryDir out;
    EXPECT_FALSE(CreateDirectoryChain("no-separator"));
    EXPECT_TRUE(CreateDirectoryChain(out.path() + "/a/b/c"));
    EXPECT_TRUE(QFileInfo(out.path() + "/a/b/c").isDir());

    // A network form: two leading separators (on this system they name the same local root).
    const QString unc = "/" + out.path() + "/share/Box/wpcsin/0";
    EXPECT_TRUE(CreateDirectoryChainUnc(unc));
    EXPECT_TRUE(QFileInfo(out.path() + "/share/Box/wpcsin/0").isDir());

    QFile inner(out.path() + "/a/b/c/file.txt");
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    // A link inside the tree is removed as a link; what it points at survives.
    QDir().mkpath(out.path() + "/outside");
    QFile::link(out.path() + "/outside", out.path() + "/a/link");
    EXPECT_TRUE(DeleteDirectoryTree(out.path() + "/a"));
    EXPECT_FALSE(QFileInfo::exists(out.path() + "/a"));
    EXPECT_TRUE(QFileInfo(out.path() + "/outside").isDir());
    EXPECT_FALSE(DeleteDirectoryTree(out.path() + "/missing"));

    SetExeFolderOverride(out.path() + "/Programs/Tool");
    EXPECT_EQ(GetEngineTempFolder(), out.path() + "/Programs/Tool/Temp/");
    EXPECT_TRUE(QFileInfo(out.path() + "/Programs/Tool/Temp").isDir());
    SetExeFolderOverride(QString());
}
