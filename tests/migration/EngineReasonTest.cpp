// A destination the engine cannot make a mailbox in: the driver prints the engine's own reason (the
// folder or file it could not write and the system's words), not a missing GroupWise.
#include "MigrationRun.h"
#include "TestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
QJsonObject OneMail() {
    return QJsonObject{
        {"databases",
         QJsonArray{QJsonObject{
             {"path", "mail/test.nsf"},
             {"title", "Reasons"},
             {"folders", QJsonArray{"($Inbox)"}},
             {"documents", QJsonArray{QJsonObject{
                               {"in", QJsonArray{"($Inbox)"}},
                               {"items", QJsonObject{{"Form", "Memo"}, {"Subject", "Only mail"}}}}}}}}}};
}

// Less than the first template file of a mailbox (244 KB): the engine cannot write it whole.
void LimitFileSizeBelowTheTemplates() {
    struct rlimit limit {
        100 * 1024, 100 * 1024
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
}
} // namespace

class EngineReason : public MigrationRun {
protected:
    void SetUp() override { BuildNotes(OneMail()); }
};

TEST_F(EngineReason, TheDriverPrintsWhyTheEngineCouldNotMakeTheMailbox) {
    const QString out = dir.path() + "/out";
    QDir().mkpath(out);
    QFile file(dir.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QString destination;
        std::function<void()> childSetup;
        QString printed; // a line of the driver's own, as it stands
    } cases[] = {
        // As root no mode bit stops a write; a file where the destination folder should be does.
        {file.fileName(), {}, "Cannot write to " + file.fileName() + ": Not a directory."},
        {out, LimitFileSizeBelowTheTemplates,
         "Cannot write to " + out + "/Box/rofdata/ngwguard.db: File too large."},
    };
    for (const auto& c : cases) {
        const ToolResult run = RunTool(
            "pavrel-migrate", {"--program-folder", GetExeFolder(), "mail/test.nsf", c.destination, "Box"},
            notesDir(), c.childSetup);
        EXPECT_NE(run.exitCode, 0) << c.destination;
        EXPECT_TRUE(run.err.split('\n').contains(c.printed)) << run.err;
        EXPECT_FALSE(run.err.contains("GroupWise is not installed.")) << run.err;
        EXPECT_FALSE(QFileInfo::exists(out + "/Box"))
            << "a mailbox that could not be made is not left half made";
    }
}
