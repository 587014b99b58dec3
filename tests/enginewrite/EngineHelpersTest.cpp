// The engine's small text rules: list splitting, folder path components, record flags, the contact
// text's lines and labels, and the attachment list's lines.
#include "AddressBook.h"
#include "ContactTextReader.h"
#include "EngineWriteSupport.h"
#include "ExchangeFileReader.h"
#include "FolderWalk.h"
#include "ItemWriters.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Separators at either end give no entry, an empty entry between inner separators is kept, and
// spaces stay; a text with no entries, empty or only separators, still yields one empty entry.
// Traced: ";;a;;b;" gives a, empty, b.
TEST(EngineHelpers, SplitListKeepsInnerEmptyEntries) {
    const struct {
        QString text;
        QStringList entries;
    } cases[] = {
        {";;a;;b;", {"a", "", "b"}}, {"", {""}}, {";;;", {""}}, {"a b ; c", {"a b ", " c"}}, {"one", {"one"}},
    };
    for (const auto& c : cases) {
        QStringList entries;
        SplitList(c.text, &entries);
        EXPECT_EQ(entries, c.entries) << c.text;
    }
}

// Only components ended by a backslash count, so the unended "B" of "A\\B" is not one; a path
// starting with a backslash counts zero, and a doubled separator gives an empty component.
TEST(EngineHelpers, FolderPathComponents) {
    const struct {
        QString path;
        int count;
        QStringList components;
    } cases[] = {
        {"Inbox\\", 1, {"Inbox"}},
        {"($Inbox)\\Old\\", 2, {"($Inbox)", "Old"}},
        {"A\\B", 1, {"A"}},
        {"\\A\\", 0, {}},
        {"A", 0, {}},
        {"", 0, {}},
        {"A\\\\B\\", 3, {"A", "", "B"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountPathSeparators(c.path), c.count) << c.path;
        QStringList components;
        for (int i = 0; i < c.count; ++i)
            components << GetPathComponent(c.path, i);
        EXPECT_EQ(components, c.components) << c.path;
    }
    // The unended tail and an index past the end both give a null string.
    EXPECT_EQ(GetPathComponent("A\\B", 1), QString());
    EXPECT_EQ(GetPathComponent("A\\", 5), QString());
    // Only exact system names map; the lowercase "($inbox)" and ordinary names come back
    // unchanged.
    EXPECT_EQ(MapSystemFolderName("($Meetings)"), "Calendar");
    EXPECT_EQ(MapSystemFolderName("($Follow-Up)"), "Follow Up");
    EXPECT_EQ(MapSystemFolderName("($inbox)"), "($inbox)");
    EXPECT_EQ(MapSystemFolderName("My Contacts"), "My Contacts");
}

// Only "1" is set, and it gives priority 3; "3" gives 1, and every other text, empty and "0"
// included, gives 2.
TEST(EngineHelpers, RecordFlags) {
    for (const auto& [flag, set, priority] : {std::tuple<QString, int, int>{"1", 1, 3},
                                              {"3", 0, 1},
                                              {"2", 0, 2},
                                              {"H", 0, 2},
                                              {"", 0, 2},
                                              {"0", 0, 2}}) {
        EXPECT_EQ(IsFlagSet(flag), set) << flag;
        EXPECT_EQ(PriorityFromFlag(flag), priority) << flag;
    }
}

// Each line splits at its first colon into a trimmed label and value, so the URL keeps its later
// colons, and known labels are renamed. A line without a colon yields an empty label and value. A
// comment runs to an end marker found in any case and padding, with each inner line trimmed and
// followed by LF CR.
TEST(EngineHelpers, ContactLinesAndLabels) {
    CContactTextReader reader;
    reader.SetText("Full Name : Ann Example\r\n"
                   "Phone Number : 555-1234\r\n"
                   "Office FAX Phone Number : 555-9\r\n"
                   "WebSite : http://example.com:8080/x\r\n"
                   "Suffix : \r\n"
                   "no colon here\r\n"
                   "Comment :<COMMENT_START>\r\n"
                   "  first line \r\n"
                   "second line\r\n"
                   " <comment_end> \r\n"
                   "Comment :<COMMENT_START>\r\n"
                   "\r\n"
                   "<COMMENT_END>\r\n"
                   "Trailing body line: text");
    const QList<QPair<QString, QString>> expected = {
        {"Name", "Ann Example"},
        {"Home Phone Number", "555-1234"},
        {"Fax Number", "555-9"},
        {"WebSite", "http://example.com:8080/x"},
        {"Suffix", ""},
        {"", ""},
        {"Comments", "first line\n\rsecond line\n\r"},
        {"Comments", "\n\r"},
        {"Trailing body line", "text"},
    };
    QList<QPair<QString, QString>> read;
    QString label, value;
    int type = 0;
    // The last line is read even without its CR LF, and every line reports type 1.
    while (ReadContactLine(reader, &label, &type, &value)) {
        EXPECT_EQ(type, 1);
        read.append({label, value});
    }
    EXPECT_EQ(read, expected);

    QString field;
    EXPECT_TRUE(MapContactLabel(" mail addresses ", &field));
    EXPECT_EQ(field, "E-Mail Addresses");
    EXPECT_FALSE(MapContactLabel("Suffix", &field));
}

// Tags count only at a line's start, in any case. A path to a missing file is dropped with the
// name line after it, only the first name line after a path counts, and a path with no name gets
// an empty name: the entries are a, c, b.
TEST(EngineHelpers, AttachmentListLinesAndWhatIsAccepted) {
    const QString folder = ExchangeFolder();
    WriteBytes(folder + "a.txt", "A");
    WriteBytes(folder + "b.txt", "B");
    WriteBytes(folder + "c.txt", "C");
    WriteAttachmentList({"<fp>" + folder + "a.txt", "<dn>Lower", "<FT>", "x<FP>" + folder + "b.txt",
                         "<FP>" + folder + "missing.txt", "<DN>not used", "<FP>" + folder + "c.txt",
                         "<DN>Second name", "<DN>third", "<FP>" + folder + "b.txt"});
    std::vector<AttachmentListEntry> entries;
    ASSERT_TRUE(ReadAttachmentList(&entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, folder + "a.txt");
    EXPECT_EQ(entries[0].name, "Lower");
    EXPECT_EQ(entries[1].name, "Second name");
    EXPECT_EQ(entries[2].path, folder + "b.txt");
    EXPECT_TRUE(entries[2].name.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + ATTACHMENT_LIST_FILE));
    EXPECT_FALSE(ReadAttachmentList(&entries)) << "the list is consumed";
}

TEST(EngineHelpers, BodyFilesAreReadInChunksThatEndAtANul) {
    const QString folder = ExchangeFolder();
    QString body;
    WriteBytes(folder + "70000", QByteArray(70000, 'a'));
    ASSERT_TRUE(ReadBodyFile(folder + "70000", &body));
    EXPECT_EQ(body.size(), 35000);
    WriteBytes(folder + "65536", QByteArray(65536, 'a'));
    ASSERT_TRUE(ReadBodyFile(folder + "65536", &body));
    EXPECT_EQ(body.size(), 32768);
    // A NUL in the first chunk ends that chunk; the second chunk still counts.
    QByteArray withNul = Utf16Bytes("abc") + QByteArray(2, '\0') + Utf16Bytes("lost");
    // Pads the first chunk to exactly 65536 bytes (16 so far plus 65520), so "tail" opens the
    // second chunk and the padding after the NUL is dropped with "lost".
    withNul.append(QByteArray(65536 - withNul.size(), 'x'));
    withNul.append(Utf16Bytes("tail"));
    WriteBytes(folder + "nul", withNul);
    ASSERT_TRUE(ReadBodyFile(folder + "nul", &body));
    EXPECT_EQ(body, "abctail");
    WriteBytes(folder + "empty", QByteArray());
    ASSERT_TRUE(ReadBodyFile(folder + "empty", &body));
    EXPECT_TRUE(body.isEmpty());

    // mkfifo fails on an existing path, so a pipe left by an earlier run is removed first.
    QFile::remove(folder + "pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe").constData(), 0600), 0);
    // The pipe is refused before being opened, since opening it for reading would wait for a
    // writer.
    EXPECT_FALSE(ReadBodyFile(folder + "pipe", &body));
    EXPECT_FALSE(IsReadableRegularFile(folder + "pipe"));
    EXPECT_FALSE(IsReadableRegularFile(folder));
    QString chosen;
    bool isRtf = true;
    // isRtf starts true to show that it is written. The missing RTF path is passed over, and an
    // empty regular file still counts.
    ASSERT_TRUE(ChooseBodyFile("", folder + "missing", folder + "empty", &chosen, &isRtf));
    EXPECT_EQ(chosen, folder + "empty");
    EXPECT_FALSE(isRtf);
    EXPECT_FALSE(ChooseBodyFile("", folder + "pipe", "", &chosen, &isRtf));
}
