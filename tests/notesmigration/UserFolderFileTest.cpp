// The one reader and writer of "UserFolder.txt": what the reader accepts of a file written by hand,
// and what the writer leaves behind.
#include "UserFolderFile.h"
#include "ProfileKeys.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class UserFolderFile : public ::testing::Test {
protected:
    QString Path() const { return folder.filePath(USER_FOLDER_FILE_NAME); }
    void Write(const QByteArray& content) {
        QFile file(Path());
        // Truncate makes each write replace whatever an earlier case left, however long.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QByteArray Content() const {
        QFile file(Path());
        // A file that cannot be opened reads as empty, just like an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir folder;
};
} // namespace

TEST_F(UserFolderFile, ReaderTakesWhatTheCountAndTheLinesAllow) {
    struct Case {
        const char* name;
        QByteArray content;
        QStringList notes;
    };
    // One complete pair: the header line, then A for the first list and B for the second.
    const QByteArray pair = "User Folder :\r\nA\r\nB\r\n";
    // The count is taken from the number at the start of its line after blanks, ignoring what
    // follows; no number means no pairs. Reading stops at the count or at the first incomplete
    // pair, and a pair's header line is not checked.
    const Case cases[] = {
        {"count line in small letters", "user folder count :\r\n1\r\n" + pair, {"A"}},
        {"blanks before the count, text after it", "User Folder Count :\r\n  1 pair\r\n" + pair, {"A"}},
        {"no number is no pairs", "User Folder Count :\r\nnone\r\n" + pair, {}},
        {"count 3 with one whole pair",
         "User Folder Count :\r\n3\r\n" + pair + "User Folder :\r\nC\r\n",
         {"A"}},
        {"pairs beyond the count are not read",
         "User Folder Count :\r\n1\r\n" + pair + "User Folder :\r\nC\r\nD\r\n",
         {"A"}},
        {"header line not examined", "User Folder Count :\r\n1\r\nanything\r\nA\r\nB\r\n", {"A"}},
        {"other first line", "Folder Count :\r\n1\r\n" + pair, {}},
        {"empty file", "", {}},
        {"no count line", "User Folder Count :\r\n", {}},
        {"negative count", "User Folder Count :\r\n-1\r\n" + pair, {}},
    };
    for (const Case& c : cases) {
        Write(c.content);
        // Both lists start with one entry, to show the reader appends to them and keeps the two
        // the same length.
        QStringList notes{"kept"}, groupWise{"kept"};
        ReadUserFolderFile(Path(), &notes, &groupWise);
        EXPECT_EQ(notes, QStringList{"kept"} + c.notes) << c.name << ": the lists are appended to";
        EXPECT_EQ(groupWise.size(), notes.size()) << c.name;
    }
    QStringList notes, groupWise;
    // A missing file appends nothing.
    ReadUserFolderFile(folder.filePath("missing.txt"), &notes, &groupWise);
    EXPECT_TRUE(notes.isEmpty());
}

TEST_F(UserFolderFile, HugeCountInAShortFileEndsAtTheEndOfTheFile) {
    // The first is the largest int, the second does not fit in one; both still read the single
    // pair.
    for (const QByteArray& count : {QByteArray("2147483647"), QByteArray("99999999999999999999999")}) {
        Write("User Folder Count :\r\n" + count + "\r\nUser Folder :\r\nA\r\nB\r\n");
        QStringList notes, groupWise;
        // Without the end-of-file stop this would spin through two billion empty reads.
        ReadUserFolderFile(Path(), &notes, &groupWise);
        EXPECT_EQ(notes, QStringList{"A"}) << count.constData();
        EXPECT_EQ(groupWise, QStringList{"B"});
    }
}

TEST_F(UserFolderFile, WriterReplacesTheFileAndKeepsEachNameOnItsLine) {
    Write(QByteArray("User Folder Count :\r\n3\r\n") + QByteArray(4000, 'x'));
    // Names carry a CRLF, a lone LF, non-ASCII letters and empty strings. Each CR or LF is written
    // as a space, so "Line\r\nBreak" becomes "Line  Break" with two spaces; the text is in the
    // local 8-bit encoding.
    const QStringList notes{"Projects", "Line\r\nBreak", "Müller", ""};
    const QStringList groupWise{"Work\\Projects", "Split\nName", "Kunden\\Müller", ""};
    QString error;
    ASSERT_TRUE(WriteUserFolderFile(Path(), notes, groupWise, &error)) << error;
    EXPECT_EQ(Content(), QString("User Folder Count :\r\n4\r\n"
                                 "User Folder :\r\nProjects\r\nWork\\Projects\r\n"
                                 "User Folder :\r\nLine  Break\r\nSplit Name\r\n"
                                 "User Folder :\r\nMüller\r\nKunden\\Müller\r\n"
                                 "User Folder :\r\n\r\n\r\n")
                             .toLocal8Bit())
        << "nothing of the longer old file is left behind";

    QStringList readNotes, readGroupWise;
    // Reading back gives the names as written, empty ones included, so the two lists stay paired.
    ReadUserFolderFile(Path(), &readNotes, &readGroupWise);
    EXPECT_EQ(readNotes, QStringList({"Projects", "Line  Break", "Müller", ""}));
    EXPECT_EQ(readGroupWise, QStringList({"Work\\Projects", "Split Name", "Kunden\\Müller", ""}));

    // Empty lists still write the header and a count of 0.
    ASSERT_TRUE(WriteUserFolderFile(Path(), {}, {}, &error));
    EXPECT_EQ(Content(), QByteArray("User Folder Count :\r\n0\r\n"));
}

TEST_F(UserFolderFile, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    QString error;
    // The named folder does not exist, so the write fails and fills in the error text.
    EXPECT_FALSE(WriteUserFolderFile(folder.filePath("no such folder/" + USER_FOLDER_FILE_NAME), {"A"}, {"B"},
                                     &error));
    EXPECT_FALSE(error.isEmpty());

    // A folder standing where the file goes cannot be replaced by it.
    ASSERT_TRUE(QDir(folder.path()).mkpath(USER_FOLDER_FILE_NAME + "/inside"));
    error.clear();
    EXPECT_FALSE(WriteUserFolderFile(Path(), {"A"}, {"B"}, &error));
    EXPECT_FALSE(error.isEmpty());
    // The folder standing at the file's path keeps its content.
    EXPECT_TRUE(QFileInfo::exists(Path() + "/inside"));
}
