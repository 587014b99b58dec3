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

#include <functional>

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
    EXPECT_TRUE(account.logError.endsWith(". It was written to " + account.logPath + " instead."))
        << account.logError.toStdString();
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
        // Characters that turn the text's direction are seen, not obeyed.
        {QString("invoice") + QChar(0x202E) + "fdp.exe", "invoice\\x202efdp.exe"},
        {QString(QChar(0x2066)) + "a" + QChar(0x2069) + QChar(0x200E) + QChar(0x200F),
         "\\x2066a\\x2069\\x200e\\x200f"},
        // A literal backslash and an n differ from a line break; a path's levels keep one backslash.
        {"C:\\new\\table", "C:\\\\new\\\\table"},
        {"C:\\Old", "C:\\Old"},
        {"Inbox\\\\Sub", "Inbox\\\\\\Sub"},
        {QString("end\\") + QChar(0x1b), "end\\\\\\x1b"},
        {"($Inbox)\\", "($Inbox)\\"},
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

namespace {
// A database run whole with `documents` documents, `written` of them written; one folder lists them.
DatabaseAccount& WholeDatabase(RunAccount& account, const QString& path, int documents, int written) {
    DatabaseAccount& database = account.AddDatabase(path, QString(), "box");
    database.wholeDatabase = true;
    database.documents = documents;
    database.documentsWritten = written;
    database.documentsNotMigrated = documents - written;
    database.foldersListed = 2;
    FolderAccount& folder = database.AddFolder("($Inbox)\\");
    folder.read = true;
    folder.listed = folder.written = written;
    return database;
}

AccountItem NotMigrated(int entry, const QString& subject, bool writtenElsewhere = false) {
    AccountItem item;
    item.entry = entry;
    item.subject = subject;
    item.reason = "the engine refused it";
    item.writtenElsewhere = writtenElsewhere;
    return item;
}
} // namespace

// The sentence a person reads first counts a whole database's documents once each, whatever folders
// list them, the entries of chosen folders as entries, and after a stop the databases stopped and not
// reached; the database's own sentence says why its documents could not be counted.
TEST(RunAccount, TheHeadlineCountsDocumentsEntriesAndWhatAStopLeft) {
    const struct {
        const char* name;
        std::function<void(RunAccount&)> build;
        QString run;
        QString firstDatabase;
    } cases[] = {
        {"a document no folder lists, nine in three folders",
         [](RunAccount& account) {
             DatabaseAccount& database = WholeDatabase(account, "a.nsf", 10, 9);
             FolderAccount& projects = database.AddFolder("Projekte\\");
             projects.read = true;
             projects.listed = projects.written = 4;
             FolderAccount& all = database.AddFolder("($All)\\");
             all.read = all.everyDocumentView = true;
             all.listed = all.alreadyWritten = 9;
             database.inNoFolder << NotMigrated(0, "Nowhere");
         },
         "1 of 10 documents could not be migrated.", "1 of 10 documents could not be migrated."},
        {"an entry that failed in its folder, its document written through \"All\"",
         [](RunAccount& account) {
             DatabaseAccount& database = WholeDatabase(account, "a.nsf", 3, 3);
             FolderAccount& projects = database.AddFolder("Projekte\\");
             projects.read = true;
             projects.listed = 1;
             projects.notMigrated << NotMigrated(1, "Filed", true);
         },
         "1 folder entry could not be migrated, its document arrived through another folder.",
         "1 folder entry could not be migrated, its document arrived through another folder."},
        {"chosen folders",
         [](RunAccount& account) {
             DatabaseAccount& database = account.AddDatabase("a.nsf", QString(), "box");
             FolderAccount& folder = database.AddFolder("($Inbox)\\");
             folder.read = true;
             folder.listed = 4;
             folder.written = 1;
             for (int entry = 2; entry <= 4; ++entry)
                 folder.notMigrated << NotMigrated(entry, "Mail");
         },
         "3 of 4 entries of the chosen folders could not be migrated.",
         "3 of 4 entries of the chosen folders could not be migrated."},
        {"a stop in the first of two databases",
         [](RunAccount& account) {
             DatabaseAccount& first = WholeDatabase(account, "a.nsf", 3000, 450);
             first.stopped = REASON_RUN_STOPPED;
             first.folders[0].listed = 3000;
             first.folders[0].notReached = 2550;
             DatabaseAccount& second = account.AddDatabase("b.nsf", QString(), "b");
             second.wholeDatabase = true;
             second.error = REASON_NOT_REACHED_PREFIX + REASON_RUN_STOPPED;
             second.documents = second.documentsNotMigrated = second.notReached = 2000;
         },
         "4550 of 5000 documents could not be migrated; 1 database was stopped and 1 was not reached.",
         "2550 of 3000 documents could not be migrated; 450 of 3000 documents written, folder 1 of 2."},
        {"documents that could not be listed",
         [](RunAccount& account) {
             DatabaseAccount& database = WholeDatabase(account, "a.nsf", -1, 2);
             database.documentsNotMigrated = 0;
             database.documentsError = "The database is damaged";
         },
         "The documents of 1 database could not be counted.",
         "Its documents could not be counted: The database is damaged."},
        {"a database whose engine found no room, the reason a sentence of its own",
         [](RunAccount& account) {
             DatabaseAccount& database = WholeDatabase(account, "a.nsf", 600, 0);
             database.folders.clear();
             database.error = "Cannot write to /full/Box: No space left on device.";
             database.notReached = 600;
         },
         "600 of 600 documents could not be migrated; 1 of 1 database could not be migrated.",
         "Cannot write to /full/Box: No space left on device; 600 of 600 documents could not be migrated."},
    };
    for (const auto& c : cases) {
        RunAccount account;
        c.build(account);
        EXPECT_EQ(RunShortfallText(account), c.run) << c.name;
        EXPECT_EQ(DatabaseShortfallText(account.databases[0]), c.firstDatabase) << c.name;
        EXPECT_FALSE(account.IsWhole()) << c.name;
    }
}

// An item is named so that a person finds it: a document no folder lists by its subject, date and
// note ID; a long subject cut with a mark in the line, never printed whole.
TEST(RunLog, ItemsAreNamedToBeFoundAndLongSubjectsAreCut) {
    AccountItem item;
    item.noteId = 2330;
    item.subject = "Quarterly report";
    item.date = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    item.reason = REASON_IN_NO_FOLDER;
    EXPECT_EQ(AccountItemText(item),
              "\"Quarterly report\", 2024-03-05 10:30, note ID 2330: " + REASON_IN_NO_FOLDER);
    item.entry = 7;
    EXPECT_EQ(AccountItemText(item),
              "entry 7, \"Quarterly report\", 2024-03-05 10:30: " + REASON_IN_NO_FOLDER);

    item.subject = QString(69999, 's') + "\n";
    const QString line = AccountItemText(item);
    EXPECT_TRUE(
        line.startsWith("entry 7, \"" + QString(ACCOUNT_NAME_LENGTH, 's') + ACCOUNT_NAME_CUT_MARK + "\""))
        << line.left(300).toStdString();
    EXPECT_LT(line.size(), ACCOUNT_NAME_LENGTH + 200);
    // A character outside the basic plane is not split by the cut.
    const QString emoji =
        QString(ACCOUNT_NAME_LENGTH - 1, 'e') + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
    EXPECT_EQ(CutAccountName(emoji), QString(ACCOUNT_NAME_LENGTH - 1, 'e') + ACCOUNT_NAME_CUT_MARK);
}
