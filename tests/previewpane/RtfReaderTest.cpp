// The preview's RTF reader: the documents the program itself shows (status messages, the field lists
// of the previews, bodies exported by our Notes library), the RTF subset one case at a time, plain
// text, and damaged input that must neither crash nor hang nor lose the text before the damage.
#include "RtfReader.h"
#include "ItemPreview.h"
#include "ItemPreviewPane.h"
#include "LNRichText.h"
#include "TestSupport.h"

#include <QFontDatabase>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// The document's text with blocks separated by "\n"; line breaks inside a block stay U+2028.
QString TextOf(const QTextDocument& document) {
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString Read(const QString& rtf) {
    QTextDocument document;
    CRtfReader::Read(rtf, &document);
    return TextOf(document);
}

// The format of the first character of `what` in the document.
QTextCharFormat FormatAt(const QTextDocument& document, const QString& what) {
    const int at = TextOf(document).indexOf(what);
    EXPECT_GE(at, 0) << "no " << what.toStdString() << " in " << TextOf(document).toStdString();
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(at + 1);
    return cursor.charFormat();
}

QString FamilyOf(const QTextCharFormat& format) {
    return format.fontFamilies().toStringList().value(0);
}

QColor ColourOf(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
}

TEST(RtfReader, StatusDocumentsShowTheirMessageCentredBoldAndColoured) {
    struct Case {
        int code;
        QString message;
        QColor colour;
    };
    const QString selectItem = QStringLiteral(
        "Please select item to see preview.  Item can be Email , Journal , Task , Calender , To Do list... ");
    const Case cases[] = {
        {PREVIEW_STATUS_ENUMERATING, MSG_PREVIEW_ENUMERATING, QColor(0, 0, 255)},
        {PREVIEW_STATUS_NO_ITEM, MSG_PREVIEW_NO_ITEM, QColor(255, 0, 0)},
        {PREVIEW_STATUS_SELECT_ITEM, selectItem, QColor(0, 0, 255)},
        {PREVIEW_STATUS_GENERATING, MSG_PREVIEW_GENERATING, QColor(0, 0, 255)},
        {PREVIEW_STATUS_NO_BODY, MSG_PREVIEW_NO_BODY, QColor(0, 0, 255)},
        {PREVIEW_STATUS_FILLING_LIST, MSG_PREVIEW_FILLING_LIST, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QTextDocument document;
        CRtfReader::Read(PreviewStatusRtf(c.code), &document);
        // An empty first line, then the message; "\pardpar" at the end is no word of ours.
        EXPECT_EQ(TextOf(document), "\n" + c.message + "\n");
        const QTextCharFormat format = FormatAt(document, c.message.left(6));
        EXPECT_EQ(ColourOf(format), c.colour);
        EXPECT_EQ(format.fontWeight(), QFont::Bold);
        EXPECT_EQ(format.fontPointSize(), 14.0);
        EXPECT_EQ(FamilyOf(format), "Courier New");
        EXPECT_EQ(document.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
        EXPECT_EQ(document.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignLeft);
    }
    EXPECT_EQ(Read(PreviewStatusRtf(1)), "");
}

TEST(RtfReader, PreviewFieldListsShowBulletTabCaptionsInTheirColourAndValuesInBlack) {
    CalendarRecord calendar;
    calendar.Subject = QStringLiteral("Budget {Q3} C:\\temp Grüße");
    calendar.From = QStringLiteral("Ann Lee");
    calendar.Start = QStringLiteral("01/02/2024 09:00:00");
    TaskRecord task;
    task.Subject = QStringLiteral("Call back");
    JournalRecord journal;
    journal.Categories = QStringLiteral("Work;Home");
    struct Case {
        QString rtf;
        QString heading;
        QColor colour;
        QString firstRow;
        QString emptyRow;
    };
    const Case cases[] = {
        {FormatPreviewRtf(calendar), PREVIEW_HEADING_CALENDAR, QColor(145, 225, 84),
         QStringLiteral("·\tSubject  : Budget {Q3} C:\\temp Grüße"), QStringLiteral("·\tLocation  : ..")},
        {FormatPreviewRtf(task), PREVIEW_HEADING_TASK, QColor(174, 110, 44),
         QStringLiteral("·\tSubject  : Call back"), QStringLiteral("·\tDue Date  : ..")},
        {FormatPreviewRtf(journal), PREVIEW_HEADING_JOURNAL, QColor(247, 179, 71),
         QStringLiteral("·\tSubject : .."), QStringLiteral("·\tCategories : Work;Home")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        QTextDocument document;
        // The plain body the reader puts after the document's closing brace is not part of it.
        CRtfReader::Read(c.rtf + "plain body after the document", &document);
        const QString text = TextOf(document);
        const QStringList lines = text.split('\n');
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], c.heading);
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2], c.firstRow);
        EXPECT_TRUE(lines.contains(c.emptyRow)) << text;
        EXPECT_FALSE(text.contains("plain body"));
        EXPECT_TRUE(text.endsWith("\n\n"));

        const QTextCharFormat heading = FormatAt(document, c.heading);
        EXPECT_EQ(ColourOf(heading), c.colour);
        EXPECT_EQ(heading.fontWeight(), QFont::Bold);
        EXPECT_EQ(heading.fontPointSize(), 11.0);
        EXPECT_EQ(FamilyOf(heading), "Arial");
        const QTextCharFormat caption = FormatAt(document, "Subject");
        EXPECT_EQ(ColourOf(caption), c.colour);
        EXPECT_EQ(caption.fontWeight(), QFont::Bold);
        EXPECT_EQ(caption.fontPointSize(), 9.0);
        const int valueAt = lines[2].indexOf(": ") + 2;
        const QTextCharFormat value = FormatAt(document, lines[2].mid(valueAt));
        EXPECT_EQ(ColourOf(value), QColor(0, 0, 0));
        EXPECT_EQ(value.fontWeight(), QFont::Normal);
    }
}

// A body as our Notes library exports it through the filter: font table, colour table, sizes and
// styles, non-ASCII text as \uN with its fallback, specials escaped, long lines wrapped.
TEST(RtfReader, BodyExportedByTheNotesLibraryKeepsFontsColoursSizesAndStyles) {
    auto run = [](const QString& text, auto&& style) {
        LNRTRun r;
        r.text = LNString(text.toUtf8());
        style(r.style);
        return r;
    };
    const QString longText = QString("word ").repeated(120);
    std::vector<LNRTParagraph> paragraphs(3);
    paragraphs[0].runs = {run("Plain {x} C:\\dir ", [](LNRTStyle&) {}),
                          run("bold red",
                              [](LNRTStyle& s) {
                                  s.bold = TRUE;
                                  s.color = 0xC00000;
                              }),
                          run(" italic serif",
                              [](LNRTStyle& s) {
                                  s.italic = TRUE;
                                  s.face = "Times New Roman";
                                  s.pointSize = 14;
                              }),
                          run(" under", [](LNRTStyle& s) { s.underline = TRUE; }),
                          run(" struck", [](LNRTStyle& s) { s.strikethrough = TRUE; })};
    paragraphs[1].runs = {run("café\tü – €", [](LNRTStyle&) {})};
    paragraphs[2].runs = {run(longText, [](LNRTStyle& s) { s.color = 0x0000FF; })};
    const QByteArray rtf = LNWriteRtf(paragraphs, 0, 1 << 20, true);
    // Two table lines and three paragraphs end lines of their own; more line ends are the wrapping.
    ASSERT_GT(rtf.count("\r\n"), 5);

    QTextDocument document;
    CRtfReader::Read(QString::fromLatin1(rtf), &document);
    EXPECT_EQ(TextOf(document),
              "Plain {x} C:\\dir bold red italic serif under struck\ncafé\tü – €\n" + longText + "\n");
    const QTextCharFormat plain = FormatAt(document, "Plain");
    EXPECT_EQ(FamilyOf(plain), "Arial");
    EXPECT_EQ(plain.fontPointSize(), 10.0);
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(ColourOf(plain).isValid());
    const QTextCharFormat bold = FormatAt(document, "bold red");
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    EXPECT_EQ(ColourOf(bold), QColor(0xC0, 0, 0));
    const QTextCharFormat italic = FormatAt(document, "italic serif");
    EXPECT_TRUE(italic.fontItalic());
    EXPECT_EQ(FamilyOf(italic), "Times New Roman");
    EXPECT_EQ(italic.fontPointSize(), 14.0);
    EXPECT_EQ(italic.fontWeight(), QFont::Normal);
    EXPECT_TRUE(FormatAt(document, "under").fontUnderline());
    EXPECT_FALSE(FormatAt(document, "under").fontItalic());
    EXPECT_TRUE(FormatAt(document, "struck").fontStrikeOut());
    EXPECT_EQ(ColourOf(FormatAt(document, "word")), QColor(0, 0, 255));
}

// A table of thousands of fonts, every one used: the view is handed the system's own faces and a
// bounded number of others, and colours read after the text still colour what follows them.
TEST(RtfReader, AFontTableOfThousandsHandsTheViewABoundedSetOfFaces) {
    const int others = CRtfReader::MAX_OTHER_FACES + 20;
    const QString system = QFontDatabase::families().value(0);
    QString rtf = QStringLiteral("{\\rtf1\\deff0{\\fonttbl{\\f0 Base Face;}");
    for (int f = 1; f <= others; ++f)
        rtf += QStringLiteral("{\\f%1 Face %1;}").arg(f);
    rtf += QStringLiteral("{\\f%1 %2;}}").arg(others + 1).arg(system);
    for (int f = 1; f <= others; ++f)
        rtf += QStringLiteral("\\f%1 w%1 ").arg(f);
    rtf += QStringLiteral("\\f%1 system \\f3 again {\\colortbl;\\red0\\green128\\blue0;}\\cf1 green}")
               .arg(others + 1);

    QTextDocument document;
    CRtfReader::Read(rtf, &document);
    for (int f = 1; f <= others; ++f) {
        const QString family = FamilyOf(FormatAt(document, QStringLiteral("w%1 ").arg(f)));
        if (f <= CRtfReader::MAX_OTHER_FACES) {
            EXPECT_EQ(family, QStringLiteral("Face %1").arg(f));
        } else {
            EXPECT_TRUE(family.isEmpty()) << f << ": the view's own font";
        }
    }
    EXPECT_EQ(FamilyOf(FormatAt(document, "again")), "Face 3") << "a face shown before stays shown";
    if (!system.isEmpty()) {
        EXPECT_EQ(FamilyOf(FormatAt(document, "system")), system) << "the system's faces are always shown";
    }
    EXPECT_EQ(ColourOf(FormatAt(document, "green")), QColor(0, 128, 0));
}

TEST(RtfReader, SubsetOneCaseAtATime) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {R"({\rtf1 a\line b})", QStringLiteral("a\u2028b")},
        {R"({\rtf1 a\tab b})", "a\tb"},
        {R"({\rtf1 \bullet x})", QStringLiteral("\u2022x")},
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80 \'93q\'94\'B7})", QStringLiteral("café € “q”·")},
        {R"({\rtf1\uc1 \u8364?x})", QStringLiteral("€x")},
        {R"({\rtf1\uc2 \u8364\'80\'80x})", QStringLiteral("€x")},
        {R"({\rtf1\uc0\u233 x})", QStringLiteral("éx")},
        {R"({\rtf1 \u-4064?})", QString(QChar(0xF020))},
        {R"({\rtf1 \u-10179?\u-8704?})", QStringLiteral("\U0001F600")},
        // The fallback of \uN ends at a group's brace.
        {R"({\rtf1\uc5 {\u65}BC})", "ABC"},
        {R"({\rtf1 a{\*\unknown hidden {nested}}b})", "ab"},
        {R"({\rtf1 a{\unknownword shown}b})", "ashownb"},
        {R"({\rtf1 \\\{\}\~\_x\-y})", QStringLiteral("\\{}\u00A0\u2011xy")},
        {R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
         R"({\info{\title t}}{\pict 0123}{\*\generator g;}text})",
         "text"},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}})", "shown"},
        {R"({\rtf1 a\par b\
c})",
         "a\nb\nc"},
        {"{\\rtf1 line\r\nwrapped\rtext\n}", "linewrappedtext"},
        {R"({\rtf1 a}b)", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(Read(QString::fromUtf8(c.rtf)), c.text);
    }
}

TEST(RtfReader, ParagraphAlignmentAndCharacterResets) {
    QTextDocument document;
    CRtfReader::Read(QStringLiteral(R"({\rtf1\qc c\par\pard\qr r\par\pard\qj j\par\pard )"
                                    R"(\b\i\ul\strike\fs40 on\plain  off\b\b0  zero\ul\ulnone  none})"),
                     &document);
    auto alignment = [&](int block) {
        return document.findBlockByNumber(block).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignHCenter);
    EXPECT_EQ(alignment(1), Qt::AlignRight);
    EXPECT_EQ(alignment(2), Qt::AlignJustify);
    EXPECT_EQ(alignment(3), Qt::AlignLeft);
    const QTextCharFormat on = FormatAt(document, "on");
    EXPECT_TRUE(on.fontWeight() == QFont::Bold && on.fontItalic() && on.fontUnderline() &&
                on.fontStrikeOut());
    EXPECT_EQ(on.fontPointSize(), 20.0);
    const QTextCharFormat off = FormatAt(document, "off");
    EXPECT_FALSE(off.fontWeight() == QFont::Bold || off.fontItalic() || off.fontUnderline() ||
                 off.fontStrikeOut());
    EXPECT_EQ(off.fontPointSize(), 12.0);
    EXPECT_NE(FormatAt(document, "zero").fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatAt(document, "none").fontUnderline());
}

// RTF as other programs write it, each case as a word processor shows it.
TEST(RtfReader, OtherWritersDocumentsReadAsAWordProcessorShowsThem) {
    const QString fonts = QStringLiteral(
        R"({\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset204 Times Cyr;}{\f2\fcharset161 Greek;})"
        R"({\f3\fcharset238 Central;}{\f4\fcharset0\cpg1251 Cyr By Page;}{\f5\fcharset128 MS Mincho;})"
        R"({\f6\fcharset134 SimSun;}{\f7\froman\fcharset2\fprq2{\*\panose 05050102010706020507}Symbol;})"
        R"({\f8\fnil\fcharset2 Wingdings;}})");
    const struct {
        const char* what;
        QString rtf;
        QString text;
    } cases[] = {
        {"quotes and dashes as words",
         R"({\rtf1 doesn\rquote t \lquote a\rquote  \ldblquote b\rdblquote  1\endash 2\emdash 3})",
         QStringLiteral("doesn’t ‘a’ “b” 1–2—3")},
        {"a tab between cells, a line per row",
         R"({\rtf1 \trowd\cellx1000\cellx2000\cellx3000\intbl Name\cell Size\cell Date\cell\row )"
         R"(\trowd\cellx1000\cellx2000\cellx3000\intbl a.txt\cell \cell 2024\cell\row after\par})",
         "Name\tSize\tDate\na.txt\t\t2024\nafter\n"},
        {"empty cells at a row's end", R"({\rtf1 \intbl x\cell \cell \row y})", "x\t\ny"},
        {"the document's code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2 \'b9})", "Привет №"},
        {"each font's code page",
         "{\\rtf1\\ansi\\ansicpg1252" + fonts +
             R"(\f0 caf\'e9 {\f1 \'cf\'e8} {\f2 \'e1\'e2} {\f3 \'9a\'e8} {\f4 \'cf} {\f9 \'e9}})",
         "café Пи αβ šč П é"},
        {"double-byte code pages, trail bytes written as they are",
         "{\\rtf1\\ansi\\ansicpg932" + fonts + R"(\f5 \'82\'a0\'83e\'83X\'83g {\f6 \'c4\'e3\'ba\'c3}\'82})",
         "あテスト 你好"},
        {"the Symbol font as the characters it draws",
         "{\\rtf1" + fonts + R"(\f0 x {\f7 a\'b3b=p}{\f7\u-3913?}{\f0\u-3913?} {\f8 J\'4a}})",
         QStringLiteral("x α≥β=π•\uF0B7 JJ")},
        {"hidden text", R"({\rtf1 shown{\v hidden}{\ul jump}{\v TOPIC_ID} a\v b\v0 c\plain\v d\plain  e})",
         "shownjump ac e"},
        {"binary data with braces inside a picture",
         "{\\rtf1 a{\\pict\\wmetafile8 \\bin6 }}}{{{}b{\\*\\blip\\bin3 \\}{}c}", "abc"},
        {"binary data in text, in a fallback, and past the end",
         "{\\rtf1 a\\bin2 {}b\\uc1\\u8364\\bin2 xyc\\bin99 tail", QStringLiteral("ab€c")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.rtf), c.text);
    }

    // Text read from the Symbol font shows in the document's own font, which has its characters;
    // another symbol font keeps its name and its bytes.
    QTextDocument document;
    CRtfReader::Read("{\\rtf1" + fonts + R"(\f0 x {\f7 a}{\f8 J}})", &document);
    EXPECT_EQ(FamilyOf(FormatAt(document, QStringLiteral("α"))), "Arial");
    EXPECT_EQ(FamilyOf(FormatAt(document, "J")), "Wingdings");
}

// A paragraph of any length shows whole, in blocks the view lays out quickly: a long paragraph goes
// on in a new block after a blank, a long word after LONG_WORD_CHARS characters; each piece keeps the
// paragraph's alignment, and none is empty.
TEST(RtfReader, LongParagraphsAndWordsGoOnInNewBlocks) {
    const QString words = QString("word ").repeated(CRtfReader::LONG_PARAGRAPH_CHARS / 2);
    const QString blob(CRtfReader::LONG_WORD_CHARS * 3 + 7, QLatin1Char('L'));
    const QString ideographs = QString(QStringLiteral("漢字")).repeated(CRtfReader::LONG_PARAGRAPH_CHARS);
    const struct {
        const char* what;
        QString input;
        QString paragraph; // the text of the pieces together
        int pieces;
        Qt::Alignment alignment;
    } cases[] = {
        {"styled RTF", "{\\rtf1\\qc {\\b " + words + "}{\\i x}\\par}", words + "x", 3, Qt::AlignHCenter},
        {"plain text", words.trimmed(), words.trimmed(), 3, Qt::AlignLeft},
        {"one word", blob, blob, 4, Qt::AlignLeft},
        {"a script without blanks", ideographs, ideographs, 2, Qt::AlignLeft},
        {"ending at the limit", QString("ab ").repeated(CRtfReader::LONG_PARAGRAPH_CHARS / 3 + 1) + "\nz",
         QString("ab ").repeated(CRtfReader::LONG_PARAGRAPH_CHARS / 3 + 1), 1, Qt::AlignLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument document;
        CRtfReader::Read(c.input, &document);
        QString joined;
        int pieces = 0;
        for (QTextBlock block = document.begin(); block.isValid() && joined.size() < c.paragraph.size();
             block = block.next(), ++pieces) {
            EXPECT_FALSE(block.text().isEmpty()) << "piece " << pieces;
            EXPECT_LE(block.text().size(), CRtfReader::LONG_PARAGRAPH_CHARS + CRtfReader::LONG_WORD_CHARS);
            EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.alignment);
            joined += block.text();
        }
        EXPECT_EQ(joined, c.paragraph);
        EXPECT_EQ(pieces, c.pieces);
    }
}

// Read in slices, the document grows by about a slice at a time, and ends as a whole read does.
TEST(RtfReader, ReadingInSlicesGivesTheSameDocument) {
    const QString rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Cyr;}}" +
                        QString("{\\b bold}\\par {\\f1 \\'cf}\\intbl a\\cell b\\cell\\row ").repeated(2000) +
                        "}";
    QTextDocument whole;
    CRtfReader::Read(rtf, &whole);
    QTextDocument sliced;
    CRtfReader reader(rtf, &sliced, CRtfReader::Format::Rtf);
    int slices = 0;
    qsizetype previous = -1;
    while (!reader.ReadSome(1000)) {
        ASSERT_GT(sliced.characterCount(), previous);
        previous = sliced.characterCount();
        ++slices;
    }
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_GT(slices, 50);
    EXPECT_EQ(TextOf(sliced), TextOf(whole));
    EXPECT_EQ(FormatAt(sliced, "bold").fontWeight(), QFont::Bold);
}

TEST(RtfReader, TextThatIsNotRtfIsShownAsPlainText) {
    const struct {
        QString input;
        QString text;
    } cases[] = {
        {"", ""},
        {"Hello {\\b world}", "Hello {\\b world}"},
        {" {\\rtf1 leading blank}", " {\\rtf1 leading blank}"},
        {"one\r\ntwo\rthree\nfour", "one\ntwo\nthree\nfour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_FALSE(CRtfReader::IsRtf(c.input));
        EXPECT_EQ(Read(c.input), c.text);
    }
    // A text read as plain text stays as it is written, also when it starts like an RTF document.
    QTextDocument document;
    CRtfReader::ReadPlainText(QStringLiteral("{\\rtf1 {\\b not} markup}\r\nline"), &document);
    EXPECT_EQ(TextOf(document), "{\\rtf1 {\\b not} markup}\nline");
}

TEST(RtfReader, DamagedInputKeepsTheTextBeforeTheDamage) {
    const QString word1000 = QString(1000, QLatin1Char('x'));
    const QString digits = QString(100000, QLatin1Char('9'));
    const struct {
        QString rtf;
        QString text;
    } cases[] = {
        {R"({\rtf1 abc{\b def)", "abcdef"},
        {R"({\rtf1 abc}}}def)", "abc"},
        {R"({\rtf1 abc\)", "abc"},
        {R"({\rtf1 ab\ c\/d})", "abcd"},
        {R"({\rtf1 a\zzzz123 b\foo-7c\-})", "abc"},
        {"{\\rtf1 a\\" + word1000 + " b}", "ab"},
        {R"({\rtf1 a\'4)", "a"},
        {R"({\rtf1 a\'zz})", "azz"},
        {R"({\rtf1 a\u)", "a"},
        {"{\\rtf1\\fs" + digits + " big\\cf" + digits + " x\\u" + digits + "?y\\f-" + digits + " z}",
         "bigxyz"},
        {R"({\rtf1 {\uc99999999\u65 skipped}kept})", "Akept"},
        {R"({\rtf1 {\colortbl;\red999999\green-5;}{\cf1 c}{\cf7 d}})", "cd"},
        {R"({\rtf1{\fonttbl{\f0 Arial)", ""},
        {"{\\rtf1 " + QString(100000, QLatin1Char('{')) + "deep" + QString(100000, QLatin1Char('}')) +
             " after}",
         "deep after"},
        {"{\\rtf1 kept" + QString(100000, QLatin1Char('{')) + "deep", "keptdeep"},
        {"{\\rtf1 a" + QString("{\\*\\x ").repeated(1000) + "hidden" + QString(1000, '}') + "b}", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf.left(80).toStdString());
        EXPECT_EQ(Read(c.rtf), c.text);
    }
    // Clamped, not taken as they stand.
    QTextDocument document;
    CRtfReader::Read("{\\rtf1{\\colortbl;\\red999999\\green-5;}\\fs" + digits + "\\cf1 big}", &document);
    const QTextCharFormat big = FormatAt(document, "big");
    EXPECT_LE(big.fontPointSize(), 1638.0);
    EXPECT_EQ(ColourOf(big), QColor(255, 0, 0));
}

// Every cut of a real document reads without harm, and shows a beginning of the whole document's
// text: only its last character may differ, when the cut falls inside a \uN number.
TEST(RtfReader, RealDocumentsTruncatedAtEveryByte) {
    CalendarRecord calendar;
    calendar.Subject = QStringLiteral("Review – Grüße {C:\\x}");
    std::vector<LNRTParagraph> paragraphs(2);
    LNRTRun first;
    first.text = LNString(QStringLiteral("Dear Ann, café € ").toUtf8());
    first.style.bold = TRUE;
    first.style.face = "Courier New";
    first.style.color = 0x336699;
    LNRTRun second;
    second.text = LNString("see\tattached.");
    paragraphs[0].runs = {first, second};
    paragraphs[1].runs = {second};
    const QString documents[] = {
        FormatPreviewRtf(calendar),
        QString::fromLatin1(LNWriteRtf(paragraphs, 0, 1 << 20, true)),
        PreviewStatusRtf(PREVIEW_STATUS_SELECT_ITEM),
    };
    for (const QString& whole : documents) {
        const QString full = Read(whole);
        ASSERT_FALSE(full.isEmpty());
        qsizetype previousLength = 0;
        // Shorter cuts are not "{\rtf" yet and show as plain text.
        for (qsizetype cut = 5; cut <= whole.size(); ++cut) {
            const QString kept = Read(whole.left(cut));
            ASSERT_TRUE(full.startsWith(kept.chopped(kept.isEmpty() ? 0 : 1)))
                << "cut at " << cut << ": " << kept.toStdString();
            ASSERT_GE(kept.size() + 1, previousLength) << "text lost at cut " << cut;
            previousLength = kept.size();
        }
    }
}

TEST(RtfReader, RandomBytesNeverHarmTheTextBeforeThem) {
    const QString alphabet = QStringLiteral("{}\\\\\\'*abcfsuplqrt0123456789- ;\r\n\tx\u00e9\u20ac");
    QRandomGenerator random(20260212);
    for (int round = 0; round < 2000; ++round) {
        QString noise;
        const int length = random.bounded(1, 400);
        for (int i = 0; i < length; ++i)
            noise += random.bounded(4) == 0 ? QChar(char16_t(random.bounded(1, 0xFFFF)))
                                            : alphabet[random.bounded(int(alphabet.size()))];
        SCOPED_TRACE(round);
        ASSERT_TRUE(Read("{\\rtf1 Kept" + noise).startsWith("Kept"));
    }
}

} // namespace
