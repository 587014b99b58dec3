// The exchange files of the Notes side: body files, attachment file names, and the attachment list
// with the detached files.
#include "ExchangeFiles.h"
#include "ExchangeFileWriter.h"
#include "ExportFixture.h"

#include <QFileInfo>
#include <QSet>

#include <unistd.h>

namespace {
// An unopenable file reads as an empty array, so a missing file and an empty one compare alike
// here; the tests that must tell them apart check QFileInfo::exists as well.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The list lines of one detached file, as the engine expects them.
QByteArray ListEntry(const QString& fileName, const QString& name) {
    // Each attachment takes three CRLF-ended lines: the path tag followed by the exchange folder
    // and the file name, the name tag with the display name, and the type tag with nothing after
    // it. Tests join these entries in attachment order to build the whole expected list.
    return (ATTACHMENT_TAG_PATH + ExchangeFolder() + fileName + "\r\n" + ATTACHMENT_TAG_NAME + name + "\r\n" +
            ATTACHMENT_TAG_TYPE + "\r\n")
        .toUtf8();
}
} // namespace

// WriteUnicodeFile writes each UTF-16 code unit low byte first, with no byte-order mark before the
// text and no terminating zero after it; "abc" gives six bytes, 'a',0,'b',0,'c',0, and an empty
// text gives an empty file.
TEST(ExchangeFileWriter, BodyFilesAreUtf16LittleEndianWithoutMarkOrEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("body");
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // The cases cover plain ASCII, empty text, characters outside Latin-1 with CR LF kept as they
    // are, and a character beyond the 16-bit range, which takes two code units and so four bytes.
    const Case cases[] = {
        {"abc", QByteArray("a\0b\0c\0", 6)},
        {"", QByteArray()},
        {QString::fromUtf8("é€\r\n"), QByteArray("\xe9\x00\xac\x20\r\0\n\0", 8)},
        {QString::fromUtf16(u"\U0001D11E"), QByteArray("\x34\xd8\x1e\xdd", 4)}, // a surrogate pair
    };
    // Each write replaces what the file held, also a longer content.
    ASSERT_TRUE(WriteUnicodeFile(path, QString(500, 'x')));
    // The 500-character file written first holds 1000 bytes, so each shorter expectation here also
    // shows that the file is cut to the new length rather than overwritten in place.
    for (const Case& c : cases) {
        EXPECT_TRUE(WriteUnicodeFile(path, c.text));
        EXPECT_EQ(ReadFile(path), c.bytes) << c.text;
    }
    // A parent folder that does not exist makes the write fail, and the write does not create that
    // folder.
    EXPECT_FALSE(WriteUnicodeFile(dir.filePath("missing/body"), "text"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));

    // What is written over is only the previous body file itself: a file with a second name is
    // replaced by a new one (the second name still reads the old body), and a link put in its place
    // is not followed.
    ASSERT_TRUE(WriteUnicodeFile(path, "first"));
    const QString kept = dir.filePath("kept");
    // A hard link gives the same file a second name, so writing "second" in place would change
    // what "kept" reads; "kept" still reading the 10 bytes of "first" shows a new file replaced
    // the name.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
    ASSERT_TRUE(WriteUnicodeFile(path, "second"));
    EXPECT_EQ(ReadFile(path), QByteArray("s\0e\0c\0o\0n\0d\0", 12));
    EXPECT_EQ(ReadFile(kept), QByteArray("f\0i\0r\0s\0t\0", 10));
    ASSERT_TRUE(QFile::remove(path));
    // The body path now is a symbolic link to "kept"; the write must put a regular file in its
    // place and leave the link's target unchanged.
    ASSERT_TRUE(QFile::link(kept, path));
    ASSERT_TRUE(WriteUnicodeFile(path, "third"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(ReadFile(kept), QByteArray("f\0i\0r\0s\0t\0", 10));
}

// AttachmentFileName keeps only the part after the last '/' or '\', drops the characters : * ? " <
// > | and control characters, and falls back to "attachment" when nothing usable is left, as for
// "dir/", ".", ".." and "". "..." and a leading dot are kept.
TEST(ExchangeFileWriter, AttachmentNamesBecomeFileNamesOfTheFolderOnly) {
    struct Case {
        QString name;
        QString fileName;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {QString::fromUtf8("naïve résumé.doc"), QString::fromUtf8("naïve résumé.doc")},
        {"../../outside.txt", "outside.txt"},
        {"C:\\Users\\ann\\photo.jpg", "photo.jpg"},
        {"/etc/passwd", "passwd"},
        {"dir/", "attachment"},
        {"a:b*c?d\"e<f>g|h.txt", "abcdefgh.txt"},
        {"line\r\nbreak\t\x01.txt", "linebreak.txt"},
        {"..", "attachment"},
        {".", "attachment"},
        {"", "attachment"},
        {"...", "..."},
        {".profile", ".profile"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttachmentFileName(c.name), c.fileName) << c.name;
    // Only CR, LF and tab are blanked, one space each, so "\r\n" gives two spaces; "<FP>" and
    // slashes stay. The display name therefore cannot start a new line in the list.
    EXPECT_EQ(AttachmentDisplayName("a\r\n<FP>/etc/x\tb"), "a  <FP>/etc/x b");
}

// CAttachmentFileNames hands out names for one folder: a cleaned name is kept the first time and
// numbered " (2)", " (3)" before its extension after that. Names of files already in the folder
// when it is built count as taken, as do the list, body and work file names.
TEST(ExchangeFileWriter, EachAttachmentOfAnItemGetsAFileNameOfItsOwn) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QFile existing(folder + "left over.txt");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    CAttachmentFileNames names(folder);
    const QStringList taken = {names.Take("report.pdf"),
                               names.Take("sub/report.pdf"),
                               names.Take("report.pdf"),
                               names.Take("left over.txt"),
                               names.Take("README"),
                               names.Take("README"),
                               names.Take(".."),
                               names.Take(""),
                               names.Take(ATTACHMENT_LIST_FILE),
                               names.Take(BODY_TEXT_FILE_TXT),
                               names.Take(BODY_TEXT_FILE_NAME_RTF),
                               names.Take(RTF_WORK_FILE)};
    // "sub/report.pdf" is cleaned to "report.pdf" before numbering, so it is the second
    // "report.pdf". ".." and "" both become "attachment", and a name without an extension takes
    // the number at its end, "README (2)".
    EXPECT_EQ(taken,
              (QStringList{"report.pdf", "report (2).pdf", "report (3).pdf", "left over (2).txt", "README",
                           "README (2)", "attachment", "attachment (2)", "AttachmentDetails (2).txt",
                           "BodyText (2).txt", "BODY_TEXT_FILE_NAME_RTF (2)", "ExtrateData (2).rtf"}));
}

// ChooseBodyFileByLength picks the RTF file only when the RTF text is strictly longer than the
// plain text: 120 against 80 picks RTF, while equal lengths (80/80, 0/0) and a shorter RTF (10/11)
// pick the text file.
TEST(ExchangeFileWriter, BodyFileChoice) {
    struct Case {
        int rtfLength, plainLength;
        QString fileName;
        bool rtf;
    };
    const Case cases[] = {
        {120, 80, BODY_TEXT_FILE_RTF, true},
        {80, 80, BODY_TEXT_FILE_TXT, false},
        {0, 0, BODY_TEXT_FILE_TXT, false},
        {10, 11, BODY_TEXT_FILE_TXT, false},
    };
    for (const Case& c : cases) {
        const BodyFileChoice choice =
            ChooseBodyFileByLength(QString(c.rtfLength, 'r'), QString(c.plainLength, 'p'));
        EXPECT_EQ(choice.fileName, c.fileName) << c.rtfLength << "/" << c.plainLength;
        EXPECT_EQ(choice.rtf, c.rtf);
    }
    // ChooseMailBodyFile counts only the value 1 as RTF; 0, 2 and -1 all choose the text name. The
    // mail names differ from the BODY_TEXT_FILE_RTF/TXT names chosen by length.
    EXPECT_EQ(ChooseMailBodyFile(1).fileName, BODY_TEXT_FILE_NAME_RTF);
    EXPECT_TRUE(ChooseMailBodyFile(1).rtf);
    for (int isRtf : {0, 2, -1}) {
        EXPECT_EQ(ChooseMailBodyFile(isRtf).fileName, BODY_TEXT_FILE_NAME_TXT);
        EXPECT_FALSE(ChooseMailBodyFile(isRtf).rtf);
    }
}

class AttachmentListTest : public ExportTest {
protected:
    // The list in the folder that a reader without a run's link writes to.
    QString ListPath() const { return ExchangeFolder() + ATTACHMENT_LIST_FILE; }
};

// Nine attachments of one item: each detached file must hold exactly its bytes, from 70000 bytes
// down to none, and the list must name them in creation order by their numbered file names and
// blanked display names.
TEST_F(AttachmentListTest, AttachmentsAreDetachedUnderCleanDistinctNamesAndListedInOrder) {
    struct Attachment {
        QString name;
        QByteArray bytes;
        QString fileName;
    };
    // As a file name only "passwd" is left of it; as a display name the CR and LF turn into
    // spaces, so the tag-like text cannot become a list line of its own.
    const QString hostile = "a\r\n<FP>/etc/passwd";
    const std::vector<Attachment> attachments = {
        {"report.pdf", QByteArray(70000, 'A'), "report.pdf"},
        {"report.pdf", "second report", "report (2).pdf"},
        {"../../outside.txt", "outside", "outside.txt"},
        {"C:\\Users\\ann\\photo.jpg", "JPEG", "photo.jpg"},
        {ATTACHMENT_LIST_FILE, "not the list", "AttachmentDetails (2).txt"},
        {BODY_TEXT_FILE_TXT, "not a body", "BodyText (2).txt"},
        {QString::fromUtf8("naïve résumé.doc"), "doc", QString::fromUtf8("naïve résumé.doc")},
        {hostile, "hostile", "passwd"},
        {"empty.dat", QByteArray(), "empty.dat"},
    };
    LNDocument doc = NewDocument(m_db);
    for (const Attachment& a : attachments)
        doc.CreateAttachment(L(a.name), a.bytes);
    doc.Save();

    m_reader.WriteAttachmentDetails(doc);

    QByteArray expectedList;
    for (const Attachment& a : attachments) {
        expectedList += ListEntry(a.fileName, AttachmentDisplayName(a.name));
        EXPECT_EQ(ReadFile(ExchangeFolder() + a.fileName), a.bytes) << a.fileName;
    }
    EXPECT_EQ(ReadFile(ListPath()), expectedList);
    // The nine detached files plus the list; a stray body file or a file under an unclean name
    // would raise the count.
    EXPECT_EQ(ExchangeFiles().size(), attachments.size() + 1) << "the files and the list, nothing else";
    // Nothing landed beside or above the exchange folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(ExchangeFolder()).absoluteFilePath("../outside.txt")));
    EXPECT_FALSE(QFileInfo::exists(QDir(ExchangeFolder()).absoluteFilePath("../../outside.txt")));
    // Relative to the test's working folder, where an unstripped relative name could also end up.
    EXPECT_FALSE(QFileInfo::exists("outside.txt"));
}

// Each WriteAttachmentDetails call stands for one item and replaces the list, so a document
// without attachments removes the list of the item before.
TEST_F(AttachmentListTest, EveryItemWritesItsOwnListAndAStaleOneIsNeverLeft) {
    LNDocument with = NewDocument(m_db);
    with.CreateAttachment("a.txt", "a");
    with.Save();
    LNDocument without = NewSaved({{"Subject", {"plain"}}});

    m_reader.WriteAttachmentDetails(with);
    ASSERT_EQ(ReadFile(ListPath()), ListEntry("a.txt", "a.txt"));
    m_reader.WriteAttachmentDetails(without);
    EXPECT_FALSE(QFileInfo::exists(ListPath()))
        << "a document without attachments leaves no list, the earlier item's neither";

    // Attachments that cannot be read give no list at all, not the list of the item before.
    m_reader.WriteAttachmentDetails(with);
    // The a.txt detached by the first call is still in the folder and counts as taken, so this
    // call's file is numbered while the list still shows the name "a.txt".
    ASSERT_EQ(ReadFile(ListPath()), ListEntry("a (2).txt", "a.txt"))
        << "a.txt of the first item is still there";
    // A closed document's attachments cannot be read; the list file must then be gone as well.
    LNDocument closed = NewSaved();
    closed.Close();
    m_reader.WriteAttachmentDetails(closed);
    EXPECT_FALSE(QFileInfo::exists(ListPath()));
}

TEST_F(AttachmentListTest, AFailingDetachIsLeftOutAndTheCancelFlagStopsDetaching) {
    LNDocument doc = NewDocument(m_db);
    doc.CreateAttachment("first.txt", "1");
    doc.CreateAttachment("too big.bin", QByteArray(100000, 'b')); // more than the disk takes
    doc.CreateAttachment("third.txt", "3");
    doc.Save();
    {
        // The limit lasts only for this block; the 100000-byte attachment fails partway, the other
        // two are detached and listed, and 3 counts those two files and the list.
        FileSizeLimit limit(50000);
        m_reader.WriteAttachmentDetails(doc);
    }
    EXPECT_EQ(ReadFile(ListPath()),
              ListEntry("first.txt", "first.txt") + ListEntry("third.txt", "third.txt"));
    EXPECT_EQ(ExchangeFiles().size(), 3u) << "no part of the file that failed is left";

    ClearExchangeFolder();
    // With m_bCancel set, no attachment is detached, but an empty list file is still written; the
    // flag is cleared right after so later calls are not cut short.
    m_reader.m_bCancel = true;
    m_reader.WriteAttachmentDetails(doc);
    m_reader.m_bCancel = false;
    EXPECT_TRUE(QFileInfo::exists(ListPath()));
    EXPECT_EQ(ExchangeFiles().size(), 1u) << "only the empty list";
    EXPECT_TRUE(ReadFile(ListPath()).isEmpty());
}

// A name longer than a file name may be is shortened before its extension; two such names that
// agree in their first 255 bytes still get files of their own, and the list names each by its own
// name, so the mailbox shows it unchanged.
TEST_F(AttachmentListTest, LongNamesAreShortenedToFitTheFileSystem) {
    // Each of the 101 CJK characters takes three bytes in UTF-8, 303 bytes, and ".pdf" adds four.
    const QString japanese = QString(100, QChar(0x8CC7)) + QString::fromUtf8("料.pdf"); // 307 bytes
    struct Attachment {
        QString name;
        QString extension;
    };
    // The same long name twice must give two files; 304 ASCII bytes; 160 bytes of é plus 240 bytes
    // of four-byte characters, where a cut must not split a surrogate pair; and an extension that
    // cannot be kept, so an empty expected extension.
    const std::vector<Attachment> attachments = {
        {japanese, ".pdf"},
        {japanese, ".pdf"},
        {QString(300, 'n') + ".txt", ".txt"},
        {QString(80, QChar(0x00E9)) + QString::fromUcs4(U"\U0001F600").repeated(60) + ".doc", ".doc"},
        {"a." + QString(300, 'x'), ""}, // an extension too long to keep
    };
    LNDocument doc = NewDocument(m_db);
    for (size_t i = 0; i < attachments.size(); ++i)
        doc.CreateAttachment(L(attachments[i].name), QByteArray::number(qulonglong(i)));
    doc.Save();

    m_reader.WriteAttachmentDetails(doc);

    const QList<QByteArray> lines = ReadFile(ListPath()).split('\n');
    // The list ends with LF, so splitting gives three lines per attachment plus one empty piece: 5
    // × 3 + 1 = 16.
    ASSERT_EQ(lines.size(), qsizetype(attachments.size() * 3 + 1)) << "every attachment is listed";
    QSet<QString> fileNames;
    for (size_t i = 0; i < attachments.size(); ++i) {
        // chopped(1) drops the CR still at the end of each line, and mid() skips the tag, leaving
        // the path or the display name.
        const QString path =
            QString::fromUtf8(lines[qsizetype(i * 3)].chopped(1)).mid(ATTACHMENT_TAG_PATH.size());
        const QString shown =
            QString::fromUtf8(lines[qsizetype(i * 3 + 1)].chopped(1)).mid(ATTACHMENT_TAG_NAME.size());
        const QString fileName = QFileInfo(path).fileName();
        EXPECT_EQ(shown, attachments[i].name) << "the mailbox shows the name as it was";
        EXPECT_EQ(QFileInfo(path).absolutePath() + "/", ExchangeFolder());
        EXPECT_LE(QFile::encodeName(fileName).size(), 255) << i;
        // More than 240 bytes shows the shortening cut only what the limit needed, also for the
        // duplicate, which must still fit its number within 255 bytes.
        EXPECT_GT(QFile::encodeName(fileName).size(), 240) << i << ": shortened no more than needed";
        EXPECT_TRUE(fileName.endsWith(attachments[i].extension)) << fileName.toStdString();
        EXPECT_TRUE(fileName.isValidUtf16()) << "no surrogate pair split";
        EXPECT_EQ(ReadFile(path), QByteArray::number(qulonglong(i))) << fileName.toStdString();
        fileNames.insert(fileName);
    }
    // Five distinct names in the set show the repeated name got a file of its own.
    EXPECT_EQ(fileNames.size(), qsizetype(attachments.size())) << "each file is its own";
}
