// The run log where it cannot be written beside the mailboxes, and the words the account uses for
// what it names: a log that cannot be written in the destination goes to the user's data folder and
// the window says where even after a whole run; names cannot start lines or carry control characters.
#include "RunLog.h"
#include "3QuenlySaveNsfToPst.h"
#include "RunAccount.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
RunAccount WholeRun(const QString& destination) {
    RunAccount account;
    account.started = account.ended = QDateTime::currentDateTime();
    account.destination = destination;
    DatabaseAccount& database = account.AddDatabase("mail/a.nsf", QString(), "a");
    FolderAccount& folder = database.AddFolder("($Inbox)\\");
    folder.read = true;
    folder.listed = folder.written = 2;
    return account;
}
} // namespace

TEST(RunLog, ALogTheDestinationCannotTakeGoesToTheUsersDataFolderAndTheWindowSaysWhere) {
    QTemporaryDir home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    RunAccount account = WholeRun(home.path() + "/no such destination");

    ASSERT_TRUE(WriteRunLog(&account));
    EXPECT_TRUE(account.logPath.startsWith(home.path() + RUN_LOG_FALLBACK_SUBFOLDER + "/"))
        << account.logPath.toStdString();
    EXPECT_TRUE(QFile::exists(account.logPath));
    EXPECT_TRUE(account.logError.contains("could not be written")) << account.logError.toStdString();
    EXPECT_TRUE(account.logError.contains(account.logPath)) << account.logError.toStdString();
    // Every item arrived, and still the window says the log is not where the mailboxes are.
    ASSERT_TRUE(account.IsWhole());
    EXPECT_EQ(RunOutcomeText(account), account.logError);

    // Written where it belongs, a whole run adds nothing to the fixed texts.
    QDir().mkpath(home.path() + "/dest");
    account.destination = home.path() + "/dest";
    ASSERT_TRUE(WriteRunLog(&account));
    EXPECT_TRUE(account.logError.isEmpty());
    EXPECT_EQ(RunOutcomeText(account), QString());
    qputenv("XDG_DATA_HOME", previous);
}

TEST(RunLog, NamesArePrintedOnOneLineWithoutControlCharacters) {
    const struct {
        QString text;
        QString printed;
    } cases[] = {
        {"Inbox\\Old", "Inbox\\Old"},
        {"two\nlines", "two\\nlines"},
        {"cr\r\ttab", "cr\\r\\ttab"},
        {QString("esc") + QChar(0x1b) + "[31m", "esc\\x1b[31m"},
        {QString("c1") + QChar(0x9b), "c1\\x9b"},
        {QString("sep") + QChar(0x2028), "sep\\x2028"},
        {"ünïcødé €", "ünïcødé €"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.text), c.printed) << c.text.toStdString();

    RunAccount account = WholeRun("/nowhere");
    account.databases[0].folders[0].notesFolder = "Evil\nFolder";
    AccountItem item;
    item.entry = 1;
    item.subject = "Subject\nDatabase \"forged\"";
    item.reason = "its attachment \"a\nb\" could not be detached";
    account.databases[0].folders[0].incomplete << item;
    for (const QString& line : RunLogText(account).split('\n'))
        EXPECT_FALSE(line.startsWith("Folder\"") || line.startsWith("Database \"forged") ||
                     line.startsWith("b\""))
            << line.toStdString();
}

TEST(RunAccount, AFolderTheEngineCouldNotMakeSaysWhereItsWrittenItemsWentOrThatNoneWere) {
    FolderAccount folder;
    folder.placedElsewhere = true;
    folder.placementReason = "No space left on device";
    folder.placedIn = "";
    EXPECT_EQ(PlacementText(folder),
              "the folder could not be made (No space left on device); none of its items could be written");
    folder.placedIn = "Projekte\\";
    folder.written = 3;
    EXPECT_EQ(PlacementText(folder), "the folder could not be made (No space left on device); 3 items were "
                                     "written into \"Projekte\" instead");
}
