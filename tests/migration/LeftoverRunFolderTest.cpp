// A run that is killed removes neither its exchange folder nor the files in it; the next run of the
// same user does.
#include "MigrationRun.h"
#include "OsPaths.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {
QStringList RunFolders() {
    const QRegularExpression name(QString("^pavrel-%1-.{6}$").arg(::geteuid()));
    return QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(name);
}
} // namespace

class LeftoverRunFolder : public MigrationRun {
protected:
    void SetUp() override {
        BuildNotes(QJsonObject{
            {"databases",
             QJsonArray{QJsonObject{
                 {"path", "mail/test.nsf"},
                 {"title", "Leftover"},
                 {"folders", QJsonArray{"($Inbox)"}},
                 {"documents", QJsonArray{QJsonObject{
                                   {"in", QJsonArray{"($Inbox)"}},
                                   {"items", QJsonObject{{"Form", "Memo"}, {"Subject", "Mail"}}}}}}}}}});
    }
};

TEST_F(LeftoverRunFolder, IsRemovedByTheNextRunOnceItsProgramWasKilled) {
    // An engine that never shows its window holds the run in its start for seconds: long enough to
    // kill the driver while its exchange folder is there.
    const QString slowEngineFolder = dir.path() + "/slow";
    QDir().mkpath(slowEngineFolder);
    const QString pidFile = dir.path() + "/engine.pid";
    QFile script(slowEngineFolder + "/Pavrel Engine");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\necho $$ > '%1'\nexec sleep 30\n").arg(pidFile).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(dir.path() + "/out");

    QProcess killed;
    StartTool(killed, "pavrel-migrate",
              {"--program-folder", slowEngineFolder, "mail/test.nsf", dir.path() + "/out", "Box"}, notesDir());
    ASSERT_TRUE(killed.waitForStarted());
    ASSERT_TRUE(WaitFor(
        [] {
            const QStringList folders = RunFolders();
            return folders.size() == 1 &&
                   QFile::exists(QDir::tempPath() + "/" + folders[0] + "/" + RUN_FOLDER_OWNER_FILE);
        },
        3000));
    const QString leftover = QDir::tempPath() + "/" + RunFolders().value(0);
    QFile(leftover + "/BodyText.txt").open(QIODevice::WriteOnly); // a file the run had written
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished());
    QFile pid(pidFile);
    if (pid.open(QIODevice::ReadOnly))
        ::kill(pid_t(pid.readAll().trimmed().toLongLong()), SIGKILL);
    ASSERT_TRUE(QFileInfo(leftover).isDir()) << "a killed run leaves its folder";

    // The next run, with the real engine, removes it, and its own folder at its end.
    const QMap<QString, int> counts = Migrate("Box");
    EXPECT_EQ(counts.value("($Inbox)\\"), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(RunFolders().isEmpty()) << RunFolders().join(", ");
}
