// Migrations whose destination cannot take everything: the engine and the driver run under a
// file-size limit, so the mailbox store fills up part way through the run.
#include "GWStoreView.h"
#include "MigrationRun.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
constexpr int kMails = 40;
// Room for the mailbox's template files (the largest is 244 KB) and a part of the mails.
constexpr rlim_t kFileSizeLimit = 400 * 1024;

QString Subject(int i) {
    return QString("Mail %1").arg(i, 2, 10, QLatin1Char('0'));
}

QString BodyLine(int i) {
    return QString("Body of mail %1 ").arg(i).repeated(100);
}

QJsonObject Description() {
    QJsonArray documents;
    for (int i = 0; i < kMails; ++i)
        documents.append(QJsonObject{
            {"in", QJsonArray{"($Inbox)"}},
            {"items",
             QJsonObject{{"Form", "Memo"}, {"Subject", Subject(i)}, {"Body", QJsonArray{BodyLine(i)}}}}});
    return QJsonObject{{"databases", QJsonArray{QJsonObject{{"path", "mail/test.nsf"},
                                                            {"title", "Full"},
                                                            {"folders", QJsonArray{"($Inbox)"}},
                                                            {"documents", documents}}}}};
}

// Runs after the fork in the tool's process: the limit and the ignored signal are inherited by the
// engine it starts, whose writes then fail with EFBIG instead of ending it.
void LimitFileSize() {
    struct rlimit limit {
        kFileSizeLimit, kFileSizeLimit
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
}

struct Outcome {
    ToolResult run;
    QString mailbox;        // from the "Mailbox:" line
    int perFolderTotal = 0; // sum of the folder lines
    int itemsWritten = -1;  // from the "Items written:" line
};

Outcome Parse(const ToolResult& run) {
    Outcome outcome;
    outcome.run = run;
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("Mailbox: "))
            outcome.mailbox = line.mid(9);
        else if (line.startsWith("Items written: "))
            outcome.itemsWritten = line.mid(15).toInt();
        else if (line.count('\t') == 1)
            outcome.perFolderTotal += line.section('\t', 1).toInt();
    }
    return outcome;
}
} // namespace

class FullDestination : public MigrationRun {
protected:
    void SetUp() override {
        BuildNotes(Description());
        QDir().mkpath(out());
    }
    Outcome Run(const std::function<void()>& childSetup = {}) {
        return Parse(RunTool("pavrel-migrate",
                             {"--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"}, notesDir(),
                             childSetup));
    }
    QString out() const { return dir.path() + "/out"; }
};

TEST_F(FullDestination, AFullStoreRefusesEachItemItCannotTakeAndCountsOnlyWhatWasWritten) {
    const Outcome outcome = Run(LimitFileSize);
    EXPECT_NE(outcome.run.exitCode, 0) << outcome.run.out.toStdString();
    EXPECT_TRUE(outcome.run.err.contains("($Inbox)")) << outcome.run.err.toStdString();
    EXPECT_EQ(outcome.mailbox, out() + "/Box");
    const int written = outcome.itemsWritten;
    EXPECT_EQ(outcome.perFolderTotal, written);
    EXPECT_GT(written, 0) << "the limit leaves room for some mails";
    EXPECT_LT(written, kMails) << "the limit leaves no room for all mails";

    // The folder went on after the first item the store refused: each one after it was tried, and
    // each the store could not take is named with the engine's reason.
    const DriverOutcome counted = ParseDriver(outcome.run);
    EXPECT_EQ(counted.listed, kMails);
    EXPECT_EQ(counted.notMigrated, kMails - written);
    ASSERT_EQ(counted.notMigratedLines.size(), kMails - written) << outcome.run.err.toStdString();
    for (const QString& line : counted.notMigratedLines)
        EXPECT_TRUE(line.contains(": the engine refused it: the mailbox store could not take it: "))
            << line.toStdString();
    ExpectRunAgreesWithItsStore(counted, out());

    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/")) << view.ErrorText().toStdString();
    const auto messages = view.Messages("Inbox");
    // The store holds exactly the items counted, each whole and in order: the item whose write the
    // store refused part way left nothing behind and was answered as not written.
    ASSERT_EQ(int(messages.size()), written);
    for (int i = 0; i < written; ++i) {
        EXPECT_EQ(messages[size_t(i)].subject, Subject(i));
        EXPECT_EQ(messages[size_t(i)].body, BodyLine(i)) << i;
    }
}

TEST_F(FullDestination, TheDriverNamesTheMailboxFolderTheEngineMade) {
    // A second run under the same name gets a numbered folder beside the first.
    const Outcome first = Run();
    ASSERT_EQ(first.run.exitCode, 0) << first.run.err.toStdString();
    EXPECT_EQ(first.mailbox, out() + "/Box");
    EXPECT_EQ(first.itemsWritten, kMails);
    const Outcome second = Run();
    ASSERT_EQ(second.run.exitCode, 0) << second.run.err.toStdString();
    EXPECT_EQ(second.mailbox, out() + "/Box1");
    CGWStoreView view;
    ASSERT_TRUE(view.Open(second.mailbox + "/")) << view.ErrorText().toStdString();
    EXPECT_EQ(int(view.Messages("Inbox").size()), kMails);
}
