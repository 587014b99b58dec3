// The RTF that LNRichText::Export writes.
//
// Every line of the output ends either after a closing brace, after the blank that ends "\par",
// or between two plain text characters (long paragraphs are wrapped there); never inside a control
// word or an escape. RTF readers ignore the line breaks, and a reader that joins the lines without
// them gets the same document.
#include "LNRichText.h"

#include <QString>

#include <algorithm>
#include <map>

namespace {

// Wrapping is checked only before a plain text character, so a line can run past this width by the
// length of one control.
constexpr int WRAP_COLUMN = 200;
const QByteArray DEFAULT_FONT = "Arial";
// RTF font sizes are in half-points, so 20 is 10 point.
constexpr int DEFAULT_HALF_POINTS = 20;

class RtfOut {
public:
    void Control(const QByteArray& text) {
        m_out += text;
        m_lineLength += int(text.size());
        m_lastWasText = false;
    }
    // Breaks the line only when the previous output was also plain text, so a break falls between
    // two plain characters.
    void TextChar(char c) {
        if (m_lastWasText && m_lineLength >= WRAP_COLUMN)
            NewLine();
        m_out += c;
        ++m_lineLength;
        m_lastWasText = true;
    }
    void NewLine() {
        m_out += "\r\n";
        m_lineLength = 0;
        m_lastWasText = false;
    }
    // Text in RTF: specials escaped, tabs as \tab, other control characters left out, everything
    // outside ASCII as \uN followed by its Latin-1 byte or '?' for readers without Unicode.
    void Text(const QByteArray& utf8) {
        const QString text = QString::fromUtf8(utf8);
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                Control(QByteArray("\\") + char(u));
            } else if (u == '\t') {
                Control("\\tab ");
            } else if (u < 0x20) {
                // CR and LF fall here and are dropped; paragraphs are broken by "\par" instead.
                continue;
            } else if (u < 0x80) {
                TextChar(char(u));
            } else {
                const int fallback = u >= 0xA0 && u <= 0xFF ? int(u) : '?';
                Control("\\u" + QByteArray::number(qint16(u)) + "\\'" +
                        QByteArray::number(fallback, 16).rightJustified(2, '0'));
            }
        }
    }
    const QByteArray& Result() const { return m_out; }

private:
    QByteArray m_out;
    int m_lineLength = 0;
    bool m_lastWasText = false;
};

// A semicolon would end the entry in the font table, so it is removed; a face left empty uses the
// default font.
QByteArray FontName(const QByteArray& face) {
    QByteArray name = face;
    name.replace(';', QByteArray());
    return name.isEmpty() ? DEFAULT_FONT : name;
}

struct Tables {
    std::map<QByteArray, int> fonts; // face -> index (0 is the default)
    std::map<LNINT, int> colours;    // 0xRRGGBB -> index (0 is automatic)
    std::vector<QByteArray> fontOrder;
    std::vector<LNINT> colourOrder;
};

// Indexes follow first use in the paragraphs. Fonts start at 1 after the default at 0; colours
// start at 1 because index 0 of the colour table is "auto". A negative colour means none and is
// not collected.
Tables CollectTables(const std::vector<LNRTParagraph>& paragraphs) {
    Tables tables;
    tables.fonts[DEFAULT_FONT] = 0;
    tables.fontOrder.push_back(DEFAULT_FONT);
    for (const LNRTParagraph& paragraph : paragraphs) {
        for (const LNRTRun& run : paragraph.runs) {
            const QByteArray face = FontName(run.style.face.GetBytes());
            if (!tables.fonts.count(face)) {
                tables.fonts[face] = int(tables.fontOrder.size());
                tables.fontOrder.push_back(face);
            }
            if (run.style.color >= 0 && !tables.colours.count(run.style.color & 0xFFFFFF)) {
                tables.colours[run.style.color & 0xFFFFFF] = int(tables.colourOrder.size()) + 1;
                tables.colourOrder.push_back(run.style.color & 0xFFFFFF);
            }
        }
    }
    return tables;
}

// Font, size and colour need the tables, so plain output keeps only bold, italic, underline and
// strikethrough. Size is capped at 1638 points before doubling: 12 points gives \fs24 and 2000
// gives \fs3276. A run with no controls is written bare, without a group.
void WriteRun(RtfOut& out, const QByteArray& text, const LNRTStyle& style, bool rich, const Tables& tables) {
    QByteArray controls;
    if (rich) {
        const int font = tables.fonts.at(FontName(style.face.GetBytes()));
        if (font != 0)
            controls += "\\f" + QByteArray::number(font);
        if (style.pointSize > 0)
            controls += "\\fs" + QByteArray::number(qMin(style.pointSize, 1638) * 2);
        if (style.color >= 0)
            controls += "\\cf" + QByteArray::number(tables.colours.at(style.color & 0xFFFFFF));
    }
    if (style.bold)
        controls += "\\b";
    if (style.italic)
        controls += "\\i";
    if (style.underline)
        controls += "\\ul";
    if (style.strikethrough)
        controls += "\\strike";
    if (controls.isEmpty()) {
        out.Text(text);
        return;
    }
    out.Control("{" + controls + " ");
    out.Text(text);
    out.Control("}");
}

} // namespace

// `start` and `end` are offsets in the text with two bytes counted between paragraphs. For
// paragraph lengths 5 and 3 the first spans 0–5 and the second 7–10; with start 6 and end 9 only
// the second is written, as its first two bytes.
QByteArray LNWriteRtf(const std::vector<LNRTParagraph>& paragraphs, LNSIZE start, LNSIZE end, bool rich) {
    const Tables tables = rich ? CollectTables(paragraphs) : Tables();
    RtfOut out;
    QByteArray fontTable = "{\\fonttbl{\\f0\\fswiss\\fcharset0 " + DEFAULT_FONT + ";}";
    out.Control("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
    out.Control(fontTable);
    for (size_t i = 1; rich && i < tables.fontOrder.size(); ++i) {
        out.Control("{\\f" + QByteArray::number(int(i)) + "\\fnil\\fcharset0 ");
        out.Text(tables.fontOrder[i]);
        out.Control(";}");
    }
    out.Control("}");
    out.NewLine();
    if (rich) {
        // The leading ";" is the empty entry for index 0 (automatic colour).
        out.Control("{\\colortbl ;");
        for (LNINT colour : tables.colourOrder)
            out.Control("\\red" + QByteArray::number((colour >> 16) & 0xFF) + "\\green" +
                        QByteArray::number((colour >> 8) & 0xFF) + "\\blue" +
                        QByteArray::number(colour & 0xFF) + ";");
        out.Control("}");
        out.NewLine();
    }
    LNSIZE position = 0;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        const LNRTParagraph& paragraph = paragraphs[p];
        LNSIZE length = 0;
        for (const LNRTRun& run : paragraph.runs)
            length += run.text.GetBufLength();
        const LNSIZE paragraphStart = position;
        const LNSIZE paragraphEnd = position + length;
        position = paragraphEnd + 2; // CR LF between paragraphs
        const bool overlaps = paragraphStart < end && paragraphEnd > start;
        // An empty paragraph cannot overlap the range, so it is kept when it starts inside it.
        const bool emptyInside = length == 0 && paragraphStart >= start && paragraphStart < end;
        if (!overlaps && !emptyInside)
            continue;
        // Each paragraph resets to the default font and size, so the styles of one run never carry
        // into the next paragraph.
        out.Control("\\pard\\plain\\f0\\fs" + QByteArray::number(DEFAULT_HALF_POINTS) + " ");
        LNSIZE runStart = paragraphStart;
        for (const LNRTRun& run : paragraph.runs) {
            const QByteArray& bytes = run.text.GetBytes();
            const LNSIZE runEnd = runStart + bytes.size();
            const LNSIZE from = std::max(runStart, start);
            const LNSIZE to = std::min(runEnd, end);
            if (from < to)
                WriteRun(out, bytes.mid(from - runStart, to - from), run.style, rich, tables);
            runStart = runEnd;
        }
        out.Control("\\par ");
        out.NewLine();
    }
    out.Control("}");
    return out.Result();
}
