// Rich text: piecewise reading with the continuation status, and RTF export with and without the
// export filter, read back by a common RTF reader.
#include "NotesLibFixture.h"
#include "RtfText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

class RichTextTest : public NotesLibTest {
protected:
    // Stores `body` in a new database and reads it back as the reader would.
    LNRichText StoredBody(const LNRichText& body) {
        LNDatabase db;
        const QString name = QString("rt%1.nsf").arg(m_count++);
        m_session.CreateDatabase(L(name), &db);
        LNDocument doc;
        db.CreateDocument(&doc);
        doc.CreateItem("Body", body);
        doc.Save();
        db.Close();
        m_session.GetDatabase(L(name), &db);
        db.Open();
        LNDocument read;
        db.GetDocument(doc.GetNoteID(), &read);
        read.Open();
        LNRichText stored;
        read.GetItem("Body", &stored);
        return stored;
    }

    QByteArray Export(const LNRichText& body, const char* filter, QString* path) {
        *path = m_dir.filePath(QString("export%1.rtf").arg(m_count++));
        LNRTCursor start, end;
        body.GetCursor(&start);
        body.GetEndCursor(&end);
        const LNSTATUS status = filter ? body.Export(L(*path), filter, start, end, "RTF")
                                       : body.Export(L(*path), start, end, "RTF");
        EXPECT_EQ(status, LNNOERROR);
        QFile file(*path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    int m_count = 0;
};

TEST_F(RichTextTest, LongTextComesInPiecesWithTheContinuationStatus) {
    // 3-byte and 2-byte characters around the cut points; pieces must never split them.
    const QString paragraph = QString::fromUtf8("Grüße aus Köln — €uro ");
    LNRichText body;
    for (int i = 0; i < 40; ++i)
        body.Append(L(paragraph + QString::number(i) + "\n"));
    const LNRichText stored = StoredBody(body);
    LNString whole;
    ASSERT_EQ(stored.GetText(&whole), LNNOERROR); // fits the default limit

    LNSetRichTextTextLimit(7);
    LNString first;
    EXPECT_EQ(stored.GetText(&first), LNWARN_MORE_TEXT);
    EXPECT_LE(first.GetBufLength(), 7);

    // The reader's loop: start again from the start cursor and append every piece.
    LNRTCursor cursor, end;
    stored.GetCursor(&cursor);
    stored.GetEndCursor(&end);
    QByteArray collected;
    int pieces = 0;
    LNSTATUS status;
    do {
        LNString piece;
        status = stored.GetText(cursor, end, &piece, &cursor);
        ASSERT_TRUE(status == LNNOERROR || status == LNWARN_MORE_TEXT);
        EXPECT_LE(piece.GetBufLength(), 7);
        EXPECT_FALSE(QString::fromUtf8(piece.GetBytes()).contains(QChar::ReplacementCharacter));
        collected += piece.GetBytes();
        ++pieces;
    } while (status == LNWARN_MORE_TEXT);
    EXPECT_EQ(collected, whole.GetBytes());
    EXPECT_GT(pieces, whole.GetBufLength() / 7);
    EXPECT_EQ(cursor, end);

    // A limit smaller than one character still moves forward, one character per call.
    LNSetRichTextTextLimit(1);
    LNRTCursor start;
    LNString piece;
    LNRichText euro;
    euro.Append(L(QString::fromUtf8("€€")));
    euro.GetCursor(&start);
    euro.GetEndCursor(&end);
    EXPECT_EQ(euro.GetText(start, end, &piece, &start), LNWARN_MORE_TEXT);
    EXPECT_EQ(Q(piece), QString::fromUtf8("€"));
    EXPECT_EQ(euro.GetText(start, end, &piece, &start), LNNOERROR);
    EXPECT_EQ(Q(piece), QString::fromUtf8("€"));
}

TEST_F(RichTextTest, ExportedRtfGivesBackTheTextWithAndWithoutFilter) {
    LNRichText body;
    LNRTStyle heading;
    heading.bold = TRUE;
    heading.face = "Times New Roman";
    heading.pointSize = 14;
    heading.color = 0xC00000;
    body.Append(L(QString::fromUtf8("Grüße aus Köln")), heading);
    body.Append(L(QString::fromUtf8("\nPath C:\\temp\\{x} and tab\there — ünïcödé Ωμέγα 日本")));
    LNRTStyle italic;
    italic.italic = TRUE;
    italic.underline = TRUE;
    italic.color = 0x0000FF;
    body.Append(" emphasised", italic);
    body.Append("\n");
    body.Append(L(QString("word ").repeated(120).trimmed())); // a long paragraph that gets wrapped
    const LNRichText stored = StoredBody(body);
    LNString plain;
    stored.GetText(&plain);
    const QStringList expected = SimplifiedLines(Q(plain).replace("\r\n", "\n"));

    for (const char* filter : {static_cast<const char*>(nullptr), LN_EXPORT_FILTER_RTF}) {
        SCOPED_TRACE(filter ? filter : "no filter");
        QString path;
        const QByteArray rtf = Export(stored, filter, &path);
        // Plain ASCII, and no line ends inside a control word or escape.
        for (char c : rtf)
            ASSERT_LT(uchar(c), 0x80);
        const QList<QByteArray> lines = rtf.split('\n');
        EXPECT_GT(lines.size(), 4);
        const QRegularExpression controlAtEnd(R"(\\([a-z]+-?[0-9]*|'[0-9a-f]?)?$)");
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            EXPECT_FALSE(controlAtEnd.match(QString::fromLatin1(line)).hasMatch()) << line.toStdString();
            EXPECT_LE(line.size(), 300);
        }
        QString error;
        const QString text = RtfFileText(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(SimplifiedLines(text), expected);

        // The same file with its line breaks removed is the same document.
        QByteArray joined = rtf;
        joined.replace("\r\n", "");
        const QString joinedPath = path + ".joined.rtf";
        QFile out(joinedPath);
        out.open(QIODevice::WriteOnly);
        out.write(joined);
        out.close();
        EXPECT_EQ(SimplifiedLines(RtfFileText(joinedPath, &error)), expected);

        // Only the filter writes fonts and colours.
        EXPECT_EQ(rtf.contains("Times New Roman"), filter != nullptr);
        EXPECT_EQ(rtf.contains("\\colortbl"), filter != nullptr);
        EXPECT_EQ(rtf.contains("\\red192\\green0\\blue0"), filter != nullptr);
        EXPECT_TRUE(QString::fromLatin1(rtf).contains(QRegularExpression(R"(\\b[ \\])"))); // bold in both
    }
}

TEST_F(RichTextTest, ExportOfARangeWritesOnlyThatRange) {
    LNRichText body;
    body.Append("first\nsecond\nthird");
    LNRTCursor start, end, next;
    LNSetRichTextTextLimit(7); // "first\r\n"
    body.GetCursor(&start);
    body.GetEndCursor(&end);
    LNString piece;
    body.GetText(start, end, &piece, &next);
    const QString path = m_dir.filePath("range.rtf");
    ASSERT_EQ(body.Export(L(path), next, end, "RTF"), LNNOERROR);
    EXPECT_EQ(RtfFileText(path).trimmed(), "second\nthird");
}

TEST_F(RichTextTest, ExportFailuresAreStatuses) {
    LNRichText body;
    body.Append("text");
    LNRTCursor start, end;
    body.GetCursor(&start);
    body.GetEndCursor(&end);
    const QString path = m_dir.filePath("x.rtf");
    EXPECT_EQ(Thrown([&] { body.Export(L(path), start, end, "HTML"); }), LNERR_UNKNOWN_FORMAT);
    EXPECT_EQ(Thrown([&] { body.Export(L(path), "other.dll", start, end, "RTF"); }), LNERR_FILTER_NOT_FOUND);
    EXPECT_EQ(Thrown([&] { body.Export(L(m_dir.filePath("no/such/dir/x.rtf")), start, end, "RTF"); }),
              LNERR_FILE_WRITE);

    // An installation without the filter: exporting through it fails, without it still works.
    ASSERT_EQ(m_installation.SetExportFilters({}), LNNOERROR);
    m_session.Term();
    ASSERT_EQ(m_session.Initialize(), LNNOERROR);
    EXPECT_EQ(Thrown([&] { body.Export(L(path), LN_EXPORT_FILTER_RTF, start, end, "RTF"); }),
              LNERR_FILTER_NOT_FOUND);
    EXPECT_EQ(body.Export(L(path), start, end, "rtf"), LNNOERROR);
}
