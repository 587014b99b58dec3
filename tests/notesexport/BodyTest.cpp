// Body extraction: plain text of every body type, RTF export by body format, the export filter and
// its fallback, export only, and the read-back of the work file with its progress and cancel flag.
#include "../noteslib/RtfText.h"
#include "ExchangeFileWriter.h"
#include "ExportFixture.h"

#include <QTemporaryFile>

namespace {
struct FakeProgress : IPercentProgressCtrl {
    std::vector<int> positions;
    std::function<void(int)> onPos;
    bool HasWindow() const override { return true; }
    void SetPos(int position) override {
        positions.push_back(position);
        if (onPos)
            onPos(position);
    }
    void SetWindowText(const QString&) override {}
};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WithoutLineBreaks(const QByteArray& bytes) {
    QString text = QString::fromLatin1(bytes);
    text.remove('\r').remove('\n');
    return text;
}

QString WriteTemp(const QString& folder, const QByteArray& bytes) {
    const QString path = folder + "/" + QString::number(qHash(bytes)) + ".txt";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}
} // namespace

class BodyTest : public ExportTest {
protected:
    struct Body {
        bool ok = false;
        bool isRtf = false;
        QString rtf, plain;
    };
    Body Get(LNDocument doc, BodyFormat format, bool exportOnly = false) {
        m_reader.m_bodyFormat = format;
        Body body;
        body.ok = m_reader.GetDocumentBody(doc, &body.isRtf, &body.rtf, &body.plain, exportOnly);
        return body;
    }
    QString WorkFile() const { return ExchangeFolder() + RTF_WORK_FILE; }
};

TEST_F(BodyTest, EveryBodyTypeByEveryFormat) {
    LNSetRichTextTextLimit(16); // the rich text is read in several pieces
    const QString richSource = QString::fromUtf8("First line of the body\nSecond {line} with \\ and é");
    const QString richPlain = QString::fromUtf8("First line of the body\r\nSecond {line} with \\ and é");
    LNDocument rich = NewDocument(m_db);
    SetRichText(rich, "Body", richSource);
    rich.Save();
    LNDocument list = NewDocument(m_db);
    SetText(list, "Body", {"alpha", "beta\tgamma"});
    list.Save();
    LNDocument raw = NewDocument(m_db);
    raw.CreateItem("Body", LNItem(LNITEMTYPE_RAW, Utf16Bytes(QString::fromUtf8("raw ü")) +
                                                      QByteArray(2, '\0') + Utf16Bytes("after the end")));
    raw.Save();
    LNDocument odd = NewDocument(m_db); // raw bytes of an odd count and no zero character
    odd.CreateItem("Body", LNItem(LNITEMTYPE_RAW, QByteArray("ab\0c", 4) + "d"));
    odd.Save();
    LNDocument number = NewDocument(m_db);
    LNNumbers numbers;
    numbers.Append(42);
    number.CreateItem("Body", numbers);
    number.Save();
    LNDocument none = NewSaved({{"Subject", {"no body"}}});

    struct Case {
        const char* name;
        LNDocument doc;
        BodyFormat format;
        QString plain;
        bool isRtf;
        const char* rtfMarker; // in the RTF text when there is one
    };
    const Case cases[] = {
        {"rich, text", rich, BODY_FORMAT_TEXT, richPlain, false, nullptr},
        {"rich, RTF", rich, BODY_FORMAT_RTF, richPlain, true, "Second \\{line\\} with \\\\ and \\u233"},
        {"rich, best RTF", rich, BODY_FORMAT_RTF_BEST, richPlain, true, "{\\colortbl"},
        {"text list, RTF", list, BODY_FORMAT_RTF, "alpha;beta\tgamma", false, nullptr},
        {"text list, text", list, BODY_FORMAT_TEXT, "alpha;beta\tgamma", false, nullptr},
        {"raw, best RTF", raw, BODY_FORMAT_RTF_BEST, QString::fromUtf8("raw ü"), false, nullptr},
        {"odd raw, text", odd, BODY_FORMAT_TEXT, QString::fromUtf16(u"\u6261\u6300d"), false, nullptr},
        {"numbers, RTF", number, BODY_FORMAT_RTF, "", false, nullptr},
        {"no body, RTF", none, BODY_FORMAT_RTF, "", false, nullptr},
    };
    for (const Case& c : cases) {
        const Body body = Get(c.doc, c.format);
        EXPECT_TRUE(body.ok) << c.name;
        EXPECT_EQ(body.plain, c.plain) << c.name;
        EXPECT_EQ(body.isRtf, c.isRtf) << c.name;
        if (!c.isRtf) {
            EXPECT_TRUE(body.rtf.isEmpty()) << c.name;
            EXPECT_FALSE(QFile::exists(WorkFile())) << c.name << ": the work file of an earlier call is gone";
            continue;
        }
        // The RTF text is the work file's lines joined without their breaks.
        EXPECT_TRUE(body.rtf.startsWith("{\\rtf1")) << c.name;
        EXPECT_TRUE(body.rtf.contains(c.rtfMarker)) << c.name << ": " << body.rtf;
        EXPECT_FALSE(body.rtf.contains('\n') || body.rtf.contains('\r')) << c.name;
        EXPECT_EQ(body.rtf, WithoutLineBreaks(ReadFile(WorkFile()))) << c.name;
    }
}

// The body is read from the document as it was opened, not from the database a second time: a
// document opened for reading, as a migration opens it, gives what its writer's own copy gives, in
// every format.
TEST_F(BodyTest, ABodyReadAsOpenedIsTheBodyThatWasSaved) {
    LNSetRichTextTextLimit(16);
    LNDocument rich = NewDocument(m_db);
    SetRichText(rich, "Body", QString::fromUtf8("Rich {body}\nwith é and a second line"));
    rich.CreateAttachment("a.txt", "a");
    rich.Save();
    LNDocument list = NewDocument(m_db);
    SetText(list, "Body", {"alpha", "beta"});
    list.Save();
    LNDocument raw = NewDocument(m_db);
    raw.CreateItem("Body", LNItem(LNITEMTYPE_RAW, Utf16Bytes("raw text") + QByteArray(2, '\0')));
    raw.Save();
    const std::vector<LNDocument> written = {rich, list, raw};
    std::vector<std::vector<Body>> expected;
    for (const LNDocument& doc : written) {
        expected.emplace_back();
        for (BodyFormat format : {BODY_FORMAT_TEXT, BODY_FORMAT_RTF, BODY_FORMAT_RTF_BEST})
            expected.back().push_back(Get(doc, format));
    }
    m_db.Close();

    for (size_t d = 0; d < written.size(); ++d) {
        // Opened as the item loop opens it, the database read-only.
        const LNDocument doc = Reopen("export.nsf", written[d].GetNoteID());
        ASSERT_TRUE(doc.IsOpen());
        int f = 0;
        for (BodyFormat format : {BODY_FORMAT_TEXT, BODY_FORMAT_RTF, BODY_FORMAT_RTF_BEST}) {
            const Body body = Get(doc, format);
            const Body& want = expected[d][size_t(f++)];
            EXPECT_TRUE(body.ok) << d << " " << format;
            EXPECT_EQ(body.isRtf, want.isRtf) << d << " " << format;
            EXPECT_EQ(body.plain, want.plain) << d << " " << format;
            EXPECT_EQ(body.rtf, want.rtf) << d << " " << format;
        }
    }
    EXPECT_TRUE(expected[0][2].isRtf && expected[0][2].rtf.contains("\\colortbl")) << "the cases export RTF";
}

TEST_F(BodyTest, JoinedLinesOfALongStyledBodyAreTheSameDocument) {
    // Long paragraphs wrap in the exported file; every kind of control word sits near the breaks.
    LNRichText text;
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        for (int run = 0; run < 12; ++run) {
            LNRTStyle style;
            style.bold = run % 2;
            style.italic = run % 3 == 0;
            style.pointSize = 8 + run;
            style.color = run * 0x102030;
            style.face = run % 4 ? "Courier New" : "Times New Roman";
            const QString piece =
                QString::fromUtf8("word%1 {brace} back\\slash €uro ünï %2 ").arg(run).arg(paragraph);
            text.Append(L(piece), style);
        }
        text.StartParagraph();
    }
    LNDocument doc = NewDocument(m_db);
    doc.CreateItem("Body", text);
    doc.Save();

    for (BodyFormat format : {BODY_FORMAT_RTF, BODY_FORMAT_RTF_BEST}) {
        const Body body = Get(doc, format);
        ASSERT_TRUE(body.isRtf);
        const QByteArray file = ReadFile(WorkFile());
        ASSERT_GT(file.count('\n'), 6) << "the exported file wraps its long lines";
        QTemporaryDir dir;
        QString error;
        const QString joinedText = RtfFileText(WriteTemp(dir.path(), body.rtf.toLatin1()), &error);
        ASSERT_TRUE(error.isEmpty()) << error;
        EXPECT_EQ(joinedText, RtfFileText(WorkFile()));
        EXPECT_EQ(SimplifiedLines(joinedText), SimplifiedLines(QString(body.plain).replace("\r\n", "\n")));
        EXPECT_TRUE(joinedText.contains(QString::fromUtf8("word11 {brace} back\\slash €uro ünï 5")));
    }
}

TEST_F(BodyTest, AFailingExportFilterFallsBackToThePlainExport) {
    LNDocument doc = NewDocument(m_db);
    SetRichText(doc, "Body", "Text through the filter");
    doc.Save();
    const Body plainExport = Get(doc, BODY_FORMAT_RTF);
    ASSERT_TRUE(plainExport.isRtf);
    ASSERT_FALSE(plainExport.rtf.contains("\\colortbl"));
    EXPECT_TRUE(m_reader.m_item.remarks.isEmpty()) << "the plain export was chosen";

    // The installation loses its filter; a new session makes the library read it again.
    ASSERT_EQ(m_installation.SetExportFilters({}), LNNOERROR);
    LNNotesSession reload;
    ASSERT_EQ(reload.Initialize(), LNNOERROR);
    const Body best = Get(doc, BODY_FORMAT_RTF_BEST);
    reload.Term();
    EXPECT_TRUE(best.ok);
    EXPECT_TRUE(best.isRtf);
    EXPECT_EQ(best.rtf, plainExport.rtf);
    EXPECT_EQ(best.plain, "Text through the filter");
    // The item says that it went without the filter the user chose, and why.
    EXPECT_EQ(m_reader.m_item.remarks,
              QStringList{"its rich text went without the export filter, which failed (The export filter is "
                          "not installed)"});
}

TEST_F(BodyTest, ExportOnlyLeavesTheRtfInTheWorkFile) {
    LNDocument doc = NewDocument(m_db);
    SetRichText(doc, "Body", "Preview body");
    doc.Save();
    for (BodyFormat format : {BODY_FORMAT_TEXT, BODY_FORMAT_RTF_BEST}) {
        const Body body = Get(doc, format, true);
        EXPECT_TRUE(body.ok);
        EXPECT_TRUE(body.isRtf);
        EXPECT_TRUE(body.rtf.isEmpty());
        EXPECT_EQ(body.plain, "Preview body");
        // A preview's export goes into the reader's own preview folder.
        EXPECT_FALSE(QFile::exists(WorkFile()));
        const QByteArray file = ReadFile(m_reader.GetPreviewFolder() + RTF_WORK_FILE);
        EXPECT_TRUE(file.startsWith("{\\rtf1") && file.contains("Preview body")) << file.constData();
        EXPECT_EQ(file.contains("\\colortbl"), format == BODY_FORMAT_RTF_BEST);
    }
}

TEST_F(BodyTest, ADocumentThatCannotBeReadAgainGivesFalse) {
    LNDocument doc = NewDocument(m_db);
    SetRichText(doc, "Body", "unreachable");
    doc.Save();
    doc.Close();
    const Body body = Get(doc, BODY_FORMAT_RTF);
    EXPECT_FALSE(body.ok);
    EXPECT_FALSE(body.isRtf);
    EXPECT_TRUE(body.plain.isEmpty());
}

TEST_F(BodyTest, ReadTextFileJoinsLinesAndMovesTheItemBar) {
    QTemporaryDir dir;
    struct Case {
        QByteArray content;
        QString text;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"a\r\nbb\r\nccc", "abbccc", {7, 15, 23}}, // 100 * k / (3 + 10)
        {"one\ntwo\n", "onetwo", {8, 16}},
        {"lone", "lone", {9}},
        {"", "", {}},
        {"\r\n\r\n", "", {8, 16}},
        {"caf\xe9 {\\rtf}", QString::fromLatin1("caf\xe9 {\\rtf}"), {9}}, // one character per byte
    };
    FakeProgress bar;
    m_reader.m_pItemProgress = &bar;
    for (const Case& c : cases) {
        bar.positions.clear();
        EXPECT_EQ(m_reader.ReadTextFileWithProgress(WriteTemp(dir.path(), c.content)), c.text)
            << c.content.constData();
        EXPECT_EQ(bar.positions, c.positions) << c.content.constData();
    }
    EXPECT_EQ(m_reader.ReadTextFileWithProgress(dir.path() + "/missing.rtf"), "");
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing.rtf"));
    m_reader.m_pItemProgress = nullptr;
}

TEST_F(BodyTest, TheCancelFlagCutsTheReadAndTheBodyIsNotTakenForWhole) {
    QTemporaryDir dir;
    QByteArray content;
    for (int i = 0; i < 90; ++i)
        content += "line" + QByteArray::number(i) + "\r\n";
    FakeProgress bar;
    bar.onPos = [&](int position) {
        if (position >= 3) // the third line: 100 * 3 / 100
            m_reader.m_bCancel = true;
    };
    m_reader.m_pItemProgress = &bar;
    EXPECT_EQ(m_reader.ReadTextFileWithProgress(WriteTemp(dir.path(), content)), "line0line1");
    m_reader.m_bCancel = false;

    // Cut while the exported RTF of a body is read: the RTF is not handed out, the plain text is
    // whole, and the raised flag tells the caller that the item must not go.
    LNDocument doc = NewDocument(m_db);
    QString source;
    for (int i = 0; i < 40; ++i)
        source += "Paragraph " + QString::number(i) + "\n";
    SetRichText(doc, "Body", source);
    doc.Save();
    const Body body = Get(doc, BODY_FORMAT_RTF);
    EXPECT_TRUE(body.ok);
    EXPECT_TRUE(m_reader.m_bCancel);
    EXPECT_FALSE(body.isRtf);
    EXPECT_TRUE(body.rtf.isEmpty());
    EXPECT_TRUE(body.plain.startsWith("Paragraph 0\r\nParagraph 1\r\n") &&
                body.plain.contains("Paragraph 39"));
    m_reader.m_bCancel = false;
    m_reader.m_pItemProgress = nullptr;
}

// The run's choices live in one MigrationOptions value: once it is set, the body export works with
// its body format and the date filter is its filter, and the item loop takes them from it afresh at
// every folder, so a later change of that value is seen at the next folder.
TEST_F(BodyTest, TheBodyFormatComesFromTheRunOptions) {
    LNDocument rich = NewDocument(m_db);
    SetRichText(rich, "Body", "Formatted body");
    rich.Save();
    auto body = [&] {
        Body result;
        result.ok = m_reader.GetDocumentBody(rich, &result.isRtf, &result.rtf, &result.plain, false);
        return result;
    };

    MigrationOptions options;
    options.bodyFormat = BODY_FORMAT_RTF;
    options.dateFilter.mode = DATE_FILTER_PERIOD;
    m_reader.SetMigrationOptions(&options);
    EXPECT_EQ(m_reader.m_pDateFilter, &options.dateFilter);
    Body exported = body();
    EXPECT_TRUE(exported.isRtf) << "the options ask for RTF";
    EXPECT_TRUE(RtfFileText(WorkFile()).contains("Formatted body"));

    options.bodyFormat = BODY_FORMAT_TEXT;
    m_reader.ApplyMigrationOptions(); // what the item loop does at a folder's start
    EXPECT_FALSE(body().isRtf);

    m_reader.SetMigrationOptions(nullptr);
    EXPECT_EQ(m_reader.m_bodyFormat, BODY_FORMAT_TEXT) << "no options: plain-text bodies";
    EXPECT_NE(m_reader.m_pDateFilter, &options.dateFilter);
    EXPECT_EQ(m_reader.m_pDateFilter->mode, DATE_FILTER_NONE);
}
