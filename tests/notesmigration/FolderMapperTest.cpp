// The folder mapper: system names, the fixed pairs from the profile, the user's pairs from
// "UserFolder.txt", and mapping switched off.
#include "FolderMapper.h"
#include "OsPaths.h"
#include "ProfileKeys.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Each test gets its own program folder, where the mapper looks for the user's file, and an empty
// profile, so no mapping switch or stored pair carries over from an earlier test.
class FolderMapping : public ::testing::Test {
protected:
    void SetUp() override {
        SetExeFolderOverride(programFolder.path());
        OpenProfile()->clear();
    }
    void TearDown() override {
        // The override is cleared again so it does not reach tests outside this fixture.
        SetExeFolderOverride(QString());
        OpenProfile()->clear();
    }
    // Writes the bytes exactly as given, line ends included; the file is closed when the helper
    // returns, so a mapper made afterwards reads all of it. A failed open ends only this helper,
    // not the test.
    void WriteUserFolders(const QByteArray& content) {
        QFile file(programFolder.path() + "/" + USER_FOLDER_FILE_NAME);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void SetMapping(bool on) {
        // The switch is stored as 1 or 0; while no test calls this, mapping stays off, which
        // OffSendsThePathUnchanged relies on.
        OpenProfile()->setValue(PROFILE_SECTION_MAPPING_SWITCH + "/" + PROFILE_KEY_MAPPING_CHECK, on ? 1 : 0);
    }
    QTemporaryDir programFolder;
};
} // namespace

TEST(FolderDisplayNames, SystemFoldersAndOthers) {
    // Only exact system names are replaced; any other name, even "Calendar", comes back as it is.
    EXPECT_EQ(GetFolderDisplayName("($Meetings)"), "Calendar");
    EXPECT_EQ(GetFolderDisplayName("($Inbox)"), "Inbox");
    EXPECT_EQ(GetFolderDisplayName("($JunkMail)"), "Junk Mails");
    EXPECT_EQ(GetFolderDisplayName("Calendar"), "Calendar");
    EXPECT_EQ(GetFolderDisplayName("My Contacts"), "My Contacts");
    EXPECT_EQ(GetFolderDisplayName("($inbox)"), "($inbox)") << "system names are exact";
}

TEST_F(FolderMapping, OffSendsThePathUnchanged) {
    // A matching user pair exists, yet with the switch never set neither it nor a fixed pair is
    // applied.
    WriteUserFolders("User Folder Count :\r\n1\r\nUser Folder :\r\nProjects\r\nWork\\Projects\r\n");
    CFolderMapper mapper;
    EXPECT_EQ(mapper.MapTargetFolder("($Inbox)\\"), "($Inbox)\\");
    EXPECT_EQ(mapper.MapTargetFolder("Projects\\"), "Projects\\");
}

TEST_F(FolderMapping, FixedPairsComeFromTheProfileAndDefaultToTheirOwnNames) {
    SetMapping(true);
    CFolderMapper mapper;
    // Nothing stored: each fixed folder goes to the name the advanced settings show.
    EXPECT_EQ(mapper.MapTargetFolder("($Inbox)\\"), "Mailbox\\");
    EXPECT_EQ(mapper.MapTargetFolder("($ToDo)\\"), "Work In Progress\\");
    // A name given without a trailing backslash still gets one on the way out.
    EXPECT_EQ(mapper.MapTargetFolder("tasks"), "TasksList\\") << "fixed names compare without case";

    // The mapper was made before these values were stored and still sees them below, so fixed
    // pairs are read from the profile when a folder is mapped.
    auto profile = OpenProfile();
    // The literal stores two trailing backslashes; they come back as one.
    profile->setValue(PROFILE_SECTION_FIXED_FOLDERS + "/" + PROFILE_KEY_MAILBOX, "Old Mail\\\\");
    profile->setValue(PROFILE_SECTION_FIXED_FOLDERS + "/" + PROFILE_KEY_TRASH, "");
    profile->sync();
    EXPECT_EQ(mapper.MapTargetFolder("($Inbox)\\"), "Old Mail\\");
    EXPECT_EQ(mapper.MapTargetFolder("($Trash)"), "\\") << "a name stored empty means the mailbox root";
}

TEST_F(FolderMapping, UserPairsByWholePathWithoutCaseTheLastOneWinning) {
    SetMapping(true);
    // Four pairs are announced but the fourth has no second line, so three are kept; the third
    // repeats the first name in other letters, and its target is used.
    WriteUserFolders("User Folder Count :\r\n4\r\n"
                     "User Folder :\r\nProjects\r\nWork\\Projects\\\\\r\n"
                     "User Folder :\r\nArchive\\2019\r\nOld\\2019\r\n"
                     "User Folder :\r\nprojects\r\nLater\\Projects\r\n"
                     "User Folder :\r\nNever\r\n"); // runs out of lines: nothing appended
    CFolderMapper mapper;
    EXPECT_EQ(mapper.m_notesFolderNames.size(), 3);
    EXPECT_EQ(mapper.MapTargetFolder("Projects\\"), "Later\\Projects\\");
    EXPECT_EQ(mapper.MapTargetFolder("PROJECTS"), "Later\\Projects\\");
    EXPECT_EQ(mapper.MapTargetFolder("Archive\\2019\\"), "Old\\2019\\");
    // Matching is on the whole source path, so a path that is only its last level finds nothing.
    EXPECT_EQ(mapper.MapTargetFolder("2019\\"), "2019\\") << "the last level alone does not match";
    EXPECT_EQ(mapper.MapTargetFolder("Other\\"), "Other\\");
}

// The engine takes a path that begins with a backslash for the mailbox root: no target begins with
// one but the root itself, whichever way it was mapped.
TEST_F(FolderMapping, ATargetNeverBeginsWithABackslashButTheRoot) {
    WriteUserFolders("User Folder Count :\r\n1\r\nUser Folder :\r\nProjects\r\n\\Work\\Projects\r\n");
    CFolderMapper mapper;
    // The switch is still off here, yet one or two leading backslashes are stripped.
    EXPECT_EQ(mapper.MapTargetFolder("\\Vorne\\"), "Vorne\\");
    EXPECT_EQ(mapper.MapTargetFolder("\\\\Vorne\\Hinten\\"), "Vorne\\Hinten\\");
    EXPECT_EQ(mapper.MapTargetFolder("\\"), "\\");

    SetMapping(true);
    auto profile = OpenProfile();
    // These targets begin with a backslash and lose it below, except the trash, which is only a
    // backslash and so stays the root.
    profile->setValue(PROFILE_SECTION_FIXED_FOLDERS + "/" + PROFILE_KEY_MAILBOX, "\\Old Mail");
    profile->setValue(PROFILE_SECTION_FIXED_FOLDERS + "/" + PROFILE_KEY_TRASH, "\\");
    profile->sync();
    EXPECT_EQ(mapper.MapTargetFolder("($Inbox)\\"), "Old Mail\\");
    EXPECT_EQ(mapper.MapTargetFolder("($Trash)\\"), "\\") << "still the mailbox root";
    EXPECT_EQ(mapper.MapTargetFolder("Projects\\"), "Work\\Projects\\");
    EXPECT_EQ(mapper.MapTargetFolder("\\Vorne\\"), "Vorne\\");
}

TEST_F(FolderMapping, MalformedOrMissingFilesGiveNoPairs) {
    struct Case {
        const char* name;
        QByteArray content;
        int pairs;
    };
    // The count line is matched without case and LF line ends read like CRLF; a count larger than
    // the file keeps the pairs present, a zero or negative one keeps none.
    const Case cases[] = {
        {"wrong first line", "Folders :\r\n1\r\nUser Folder :\r\nA\r\nB\r\n", 0},
        {"zero count", "User Folder Count :\r\n0\r\n", 0},
        {"negative count", "User Folder Count :\r\n-3\r\nUser Folder :\r\nA\r\nB\r\n", 0},
        {"count beyond the file", "user folder count :\r\n1000000\r\nUser Folder :\r\nA\r\nB\r\n", 1},
        {"LF line ends", "User Folder Count :\n1\nUser Folder :\nA\nB\n", 1},
    };
    for (const Case& c : cases) {
        WriteUserFolders(c.content);
        // The pairs are read as the mapper is made, as the size check right after shows.
        CFolderMapper mapper;
        EXPECT_EQ(mapper.m_notesFolderNames.size(), c.pairs) << c.name;
    }
    QFile::remove(programFolder.path() + "/" + USER_FOLDER_FILE_NAME);
    CFolderMapper mapper;
    EXPECT_TRUE(mapper.m_notesFolderNames.isEmpty());
}

TEST_F(FolderMapping, WithoutALinkNothingIsSent) {
    CFolderMapper mapper;
    EXPECT_FALSE(mapper.MigrateFolder("($Inbox)\\"));
    mapper.NotifyMigrationFinished(); // no link: nothing to send, nothing to crash on
}
