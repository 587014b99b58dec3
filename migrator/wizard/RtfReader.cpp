/*
 * Reads an RTF string into a QTextDocument for the preview, in one pass over the characters. A
 * stack of group states restores font, size, colour, style, alignment, fallback count and
 * destination at each '}'. The destination decides whether characters become document text, font
 * table names, colour table entries or nothing. Text is gathered in a pending run while the
 * character state stays the same, then written with one insertText call using a format built from
 * the tables at that moment, so the tables must come before the text that uses them. Limits on
 * group depth, word length, numbers, sizes and fallback counts keep damaged input bounded, and
 * text that is not RTF goes in as plain text.
 */
#include "RtfReader.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Half points when a document names no size: 12 points, as RTF defines it.
constexpr int DEFAULT_HALF_POINTS = 24;
// Sizes outside this range are taken at its nearest end, so a damaged \fs never asks the layout for
// a font of millions of points.
constexpr int MIN_HALF_POINTS = 2;
constexpr int MAX_HALF_POINTS = 3276;
// More fallback characters after \uN than any writer uses; a damaged \uc cannot swallow the text.
constexpr int MAX_UNICODE_SKIP = 16;
// Longer control words are no word this reader knows; their letters are read and dropped.
constexpr size_t MAX_WORD_LENGTH = 32;
// Digits past this value no longer change a number; every field clamps it anyway.
constexpr qint64 NUMBER_LIMIT = qint64(1) << 40;

// Code page 1252 differs from Latin-1 only in 0x80 to 0x9F. The five bytes it leaves undefined keep
// their own code points, as Windows maps them.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes 0x80 to 0x9F are looked up in the table at byte - 0x80. Every other byte becomes the
// Unicode code point of the same number, as in Latin-1.
QChar FromCodePage1252(int byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(CP1252_HIGH[byte - 0x80]);
    return QChar(char16_t(byte));
}

// Where a group's plain characters go: into the document, nowhere, into the current font name, or
// into the colour table, where only ';' counts.
enum class Destination { Text, Skip, FontTable, ColourTable };

// The control words this reader acts on. A name that is not in Words() is dropped, or, if starred,
// drops its whole group.
enum class Word {
    FontTable,
    ColourTable,
    SkippedDestination,
    BulletText,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    Paragraph,
    Line,
    Tab,
    Bullet,
    ParagraphDefaults,
    AlignLeft,
    AlignCentre,
    AlignRight,
    Justify,
    Plain,
    Font,
    FontSize,
    Colour,
    Red,
    Green,
    Blue,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
};

// The map is built once, on the first call. Its keys are views of string literals, and a lookup
// with a view into ReadControl's buffer compares the letters, not the addresses.
const std::unordered_map<std::string_view, Word>& Words() {
    static const std::unordered_map<std::string_view, Word> words = {
        {"fonttbl", Word::FontTable},
        {"colortbl", Word::ColourTable},
        // Destinations whose text is not document text: tables a fuller reader would use, pictures,
        // objects, headers and footers, and field instructions (a field's result still shows).
        {"stylesheet", Word::SkippedDestination},
        {"info", Word::SkippedDestination},
        {"pict", Word::SkippedDestination},
        {"object", Word::SkippedDestination},
        {"header", Word::SkippedDestination},
        {"headerl", Word::SkippedDestination},
        {"headerr", Word::SkippedDestination},
        {"headerf", Word::SkippedDestination},
        {"footer", Word::SkippedDestination},
        {"footerl", Word::SkippedDestination},
        {"footerr", Word::SkippedDestination},
        {"footerf", Word::SkippedDestination},
        {"footnote", Word::SkippedDestination},
        {"fldinst", Word::SkippedDestination},
        {"filetbl", Word::SkippedDestination},
        {"listtable", Word::SkippedDestination},
        {"listoverridetable", Word::SkippedDestination},
        {"revtbl", Word::SkippedDestination},
        {"rsidtbl", Word::SkippedDestination},
        {"generator", Word::SkippedDestination},
        {"pntext", Word::BulletText},
        {"deff", Word::DefaultFont},
        {"uc", Word::UnicodeSkip},
        {"u", Word::Unicode},
        {"par", Word::Paragraph},
        {"line", Word::Line},
        {"tab", Word::Tab},
        {"bullet", Word::Bullet},
        {"pard", Word::ParagraphDefaults},
        {"ql", Word::AlignLeft},
        {"qc", Word::AlignCentre},
        {"qr", Word::AlignRight},
        {"qj", Word::Justify},
        {"plain", Word::Plain},
        {"f", Word::Font},
        {"fs", Word::FontSize},
        {"cf", Word::Colour},
        {"red", Word::Red},
        {"green", Word::Green},
        {"blue", Word::Blue},
        {"b", Word::Bold},
        {"i", Word::Italic},
        {"ul", Word::Underline},
        {"ulnone", Word::UnderlineNone},
        {"strike", Word::Strike},
    };
    return words;
}

// The character formatting of a run. Equal states share one format, and a change of state between
// two characters ends the pending run.
struct CharState {
    int font = -1; // -1: the document's default font
    int halfPoints = DEFAULT_HALF_POINTS;
    int colour = 0; // 0: automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    bool operator==(const CharState& o) const {
        return font == o.font && halfPoints == o.halfPoints && colour == o.colour && bold == o.bold &&
               italic == o.italic && underline == o.underline && strike == o.strike;
    }
    bool operator!=(const CharState& o) const { return !(*this == o); }
};

// Everything a '{' saves and the matching '}' restores.
struct GroupState {
    CharState chars;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

// Numbers are read as 64-bit values, so a field gets INT_MAX or INT_MIN rather than a wrapped
// value; e.g. 2^40 becomes 2147483647.
int ClampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

class Reader {
public:
    explicit Reader(QTextDocument* document) : m_cursor(document) {}

    // Reading ends at the end of the string or when the document's outermost group closes. Finish
    // then writes the last run.
    void Read(const QString& text) {
        const QChar* p = text.constData();
        const QChar* const end = p + text.size();
        while (p < end && !m_done) {
            const char16_t c = p->unicode();
            ++p;
            switch (c) {
            case u'{':
                OpenGroup();
                break;
            case u'}':
                CloseGroup();
                break;
            case u'\\':
                p = ReadControl(p, end);
                break;
            case u'\r':
            case u'\n':
                break; // line breaks of the file are not text
            default:
                Character(QChar(c));
                break;
            }
        }
        Finish();
    }

private:
    // A group start ends any fallback skipping. Past MAX_GROUP_DEPTH a group is only counted and
    // nothing is pushed, so its matching '}' pops nothing and changes made inside stay at the
    // deepest pushed level.
    void OpenGroup() {
        m_skip = 0;
        if (m_stack.size() >= size_t(CRtfReader::MAX_GROUP_DEPTH)) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_state);
    }

    // A '}' also ends fallback skipping and forgets a '*' that no word followed.
    void CloseGroup() {
        m_skip = 0;
        m_star = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // A font table's last entry may lack its ';', so closing the group commits the name
        // gathered so far.
        if (m_state.destination == Destination::FontTable)
            CommitFont();
        // A '}' with no open group ends the reading.
        if (m_stack.empty()) {
            m_done = true;
            return;
        }
        // Example: in "{\rtf1 a}b" the first '{' pushes the starting state, and its '}' pops it
        // and leaves the stack empty, so "b" is never read.
        m_state = m_stack.back();
        m_stack.pop_back();
        // The document's own group has closed: what follows it is not part of the document.
        if (m_stack.empty())
            m_done = true;
    }

    // p points just past the backslash, and the returned pointer is where reading goes on. A
    // letter starts a control word: up to 32 letters are kept, then an optional '-' and decimal
    // digits form its value, then one optional blank is consumed.
    const QChar* ReadControl(const QChar* p, const QChar* end) {
        if (p == end)
            return p; // a backslash at the very end: nothing to read
        const char16_t c = p->unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            char name[MAX_WORD_LENGTH + 1];
            size_t length = 0;
            // A word longer than MAX_WORD_LENGTH still consumes all its letters and its value. It
            // then goes to ControlWord with an empty name, which matches no entry.
            bool tooLong = false;
            while (p < end) {
                const char16_t l = p->unicode();
                if (!((l >= u'a' && l <= u'z') || (l >= u'A' && l <= u'Z')))
                    break;
                if (length < MAX_WORD_LENGTH)
                    name[length++] = char(l);
                else
                    tooLong = true;
                ++p;
            }
            bool hasValue = false;
            bool negative = false;
            qint64 value = 0;
            // A '-' is the value's sign only when an ASCII digit follows it; otherwise it is left
            // to be read as text.
            if (p < end && p->unicode() == u'-' && p + 1 < end && p[1].isDigit() && p[1].unicode() < 0x80) {
                negative = true;
                ++p;
            }
            while (p < end && p->unicode() >= u'0' && p->unicode() <= u'9') {
                hasValue = true;
                // Once the value reaches 2^40, further digits are consumed but not added, so the
                // 64-bit value cannot overflow.
                if (value < NUMBER_LIMIT)
                    value = value * 10 + (p->unicode() - u'0');
                ++p;
            }
            if (p < end && p->unicode() == u' ')
                ++p; // the blank that ends a control word belongs to it
            if (!tooLong)
                ControlWord(std::string_view(name, length), hasValue, negative ? -value : value);
            else
                ControlWord(std::string_view(), false, 0);
            return p;
        }
        // Any other character is a one-character control symbol and is consumed here.
        ++p;
        // \'hh takes up to two hex digits; e.g. \'e9 gives byte 0xE9 and the character U+00E9.
        // With fewer than two digits, nothing is shown.
        if (c == u'\'') {
            int byte = 0;
            int digits = 0;
            while (digits < 2 && p < end) {
                const int hex = HexValue(p->unicode());
                if (hex < 0)
                    break;
                byte = byte * 16 + hex;
                ++digits;
                ++p;
            }
            // The test comes after the digits are read, so a whole hex escape counts as one
            // fallback character.
            if (Skipped())
                return p;
            if (digits == 2)
                Text(FromCodePage1252(byte));
            return p;
        }
        if (Skipped())
            return p;
        // Escaped braces and backslash are literal text, \~ is a no-break space, \_ is a
        // non-breaking hyphen, and a backslash before a line break is a paragraph break.
        switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            Text(QChar(c));
            break;
        case u'~':
            Text(QChar(0x00A0));
            break;
        case u'_':
            Text(QChar(0x2011));
            break;
        case u'*':
            // The '*' holds until the next control word, which ControlWord reads and clears.
            m_star = true;
            break;
        case u'\r':
        case u'\n':
            Paragraph();
            break;
        default:
            break; // "\-" (an optional hyphen) and symbols this reader does not know show nothing
        }
        return p;
    }

    // Gives the value of a hex digit in either case, or -1 for any other character.
    static int HexValue(char16_t c) {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // The fallback characters after \uN are read and dropped, each a character, an escape or a word.
    bool Skipped() {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    void Character(QChar c) {
        if (Skipped())
            return;
        Text(c);
    }

    // The checks run in order. The word itself may be a dropped fallback. The '*' is taken and
    // cleared, so it affects only this word. Inside a skipped group every word is ignored, and
    // groups opened there inherit Skip from the copied state.
    void ControlWord(std::string_view name, bool hasValue, qint64 rawValue) {
        if (Skipped())
            return;
        const bool star = m_star;
        m_star = false;
        if (m_state.destination == Destination::Skip)
            return;
        const auto found = name.empty() ? Words().end() : Words().find(name);
        if (found == Words().end()) {
            // An unknown destination marked ignorable takes its whole group with it; any other
            // unknown word is dropped and the text around it stays.
            if (star)
                m_state.destination = Destination::Skip;
            return;
        }
        const Word word = found->second;
        // on makes \b and \b1 turn a style on, and \b0 turn it off.
        const int value = ClampToInt(rawValue);
        const bool on = !hasValue || value != 0;
        switch (word) {
        // A new table: the entry number and name start afresh, while fonts already stored stay.
        case Word::FontTable:
            m_state.destination = Destination::FontTable;
            m_tableFont = 0;
            m_fontName.clear();
            return;
        case Word::ColourTable:
            m_state.destination = Destination::ColourTable;
            m_red = m_green = m_blue = 0;
            m_colourGiven = false;
            return;
        case Word::SkippedDestination:
            m_state.destination = Destination::Skip;
            return;
        case Word::BulletText:
            if (star)
                m_state.destination = Destination::Skip;
            return; // otherwise the bullet's own text shows, as the preview rows expect
        default:
            break;
        }
        // Starred known words that are not destinations also drop their group, so nothing inside
        // it is shown.
        if (star) {
            m_state.destination = Destination::Skip;
            return;
        }
        // Inside the font table only \fN matters: it commits the previous name and starts entry N.
        // E.g. {\f0 Name;} stores "Name" as font 0.
        if (m_state.destination == Destination::FontTable) {
            if (word == Word::Font) {
                CommitFont();
                m_tableFont = value;
            }
            return;
        }
        // Inside the colour table, \red, \green and \blue set the entry's parts, clamped to
        // 0..255. Any other word leaves the entry as it is.
        if (m_state.destination == Destination::ColourTable) {
            const int component = std::clamp(value, 0, 255);
            if (word == Word::Red)
                m_red = component;
            else if (word == Word::Green)
                m_green = component;
            else if (word == Word::Blue)
                m_blue = component;
            else
                return;
            // Any given part makes the entry a real colour, even when all three parts are 0
            // (black).
            m_colourGiven = true;
            return;
        }
        // The remaining words either change the current group's state, which is restored at '}',
        // or write text.
        CharState& chars = m_state.chars;
        switch (word) {
        case Word::DefaultFont:
            m_defaultFont = value;
            break;
        case Word::UnicodeSkip:
            m_state.unicodeSkip = std::clamp(value, 0, MAX_UNICODE_SKIP);
            break;
        case Word::Unicode:
            // A 16-bit unit, written signed by most writers; values outside show nothing.
            if (rawValue >= -32768 && rawValue <= 65535) {
                const char16_t unit = char16_t(rawValue < 0 ? rawValue + 65536 : rawValue);
                if (unit >= 0x20 || unit == u'\t')
                    Text(QChar(unit));
            }
            // The fallback count is set even when the unit was not shown, so its fallback is still
            // dropped.
            m_skip = m_state.unicodeSkip;
            break;
        case Word::Paragraph:
            Paragraph();
            break;
        case Word::Line:
            Text(QChar(QChar::LineSeparator));
            break;
        case Word::Tab:
            Text(QChar(u'\t'));
            break;
        case Word::Bullet:
            Text(QChar(0x2022));
            break;
        case Word::ParagraphDefaults:
        case Word::AlignLeft:
            m_state.alignment = Qt::AlignLeft;
            break;
        case Word::AlignCentre:
            m_state.alignment = Qt::AlignHCenter;
            break;
        case Word::AlignRight:
            m_state.alignment = Qt::AlignRight;
            break;
        case Word::Justify:
            m_state.alignment = Qt::AlignJustify;
            break;
        case Word::Plain:
            // \plain resets font, size, colour and styles to their defaults, with font -1 standing
            // for the default font.
            chars = CharState();
            break;
        case Word::Font:
            chars.font = value;
            break;
        case Word::FontSize:
            // Zero, a negative value or no value gives 12 points. Other values are clamped, e.g.
            // \fs1 becomes 2 and \fs5000 becomes 3276.
            chars.halfPoints =
                value <= 0 ? DEFAULT_HALF_POINTS : std::clamp(value, MIN_HALF_POINTS, MAX_HALF_POINTS);
            break;
        case Word::Colour:
            // The index is only stored here; Format checks it against the colour table when the
            // run is written.
            chars.colour = value;
            break;
        case Word::Bold:
            chars.bold = on;
            break;
        case Word::Italic:
            chars.italic = on;
            break;
        case Word::Underline:
            chars.underline = on;
            break;
        case Word::UnderlineNone:
            chars.underline = false;
            break;
        case Word::Strike:
            chars.strike = on;
            break;
        default:
            break;
        }
    }

    // Handles one character for the current destination. In the document, it joins the pending
    // run.
    void Text(QChar c) {
        switch (m_state.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            if (c == u';')
                CommitFont();
            else
                m_fontName += c;
            return;
        case Destination::ColourTable:
            if (c == u';') {
                // Each ';' ends an entry, and an entry with no parts given is an invalid QColor,
                // the automatic colour. E.g. {\colortbl;\red255\green0\blue0;} gives [automatic,
                // red], so \cf1 is red.
                m_colours.append(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colourGiven = false;
            }
            return;
        case Destination::Text:
            break;
        }
        if (c.unicode() < 0x20 && c != u'\t')
            return; // control characters in the file are no text
        // A run holds one format, so a state change flushes the old run before this character
        // starts a new one.
        if (!m_pending.isEmpty() && m_pendingChars != m_state.chars)
            Flush();
        m_pendingChars = m_state.chars;
        m_pending += c;
    }

    // The first name given for a font number is kept. A later entry with the same number, or an
    // empty name, is ignored.
    void CommitFont() {
        const QString name = m_fontName.trimmed();
        if (!name.isEmpty() && !m_fonts.contains(m_tableFont))
            m_fonts.insert(m_tableFont, name);
        m_fontName.clear();
    }

    // Outside document text a paragraph mark does nothing. Otherwise the run is flushed into the
    // current block, the block takes the alignment in force at the mark, and a new block starts.
    void Paragraph() {
        if (m_state.destination != Destination::Text)
            return;
        Flush();
        SetBlockAlignment();
        m_cursor.insertBlock();
    }

    void SetBlockAlignment() {
        QTextBlockFormat block;
        block.setAlignment(m_state.alignment);
        m_cursor.setBlockFormat(block);
    }

    // The face is the named font; for -1 or an unknown number it is the default font's name, and
    // with neither, no family is set and the document's default font shows. Size is half points /
    // 2, e.g. 24 gives 12 points. Colour 0, an index past the table, or an automatic entry sets no
    // foreground.
    QTextCharFormat Format(const CharState& chars) {
        QTextCharFormat format;
        const QString face =
            m_fonts.value(chars.font < 0 ? m_defaultFont : chars.font, m_fonts.value(m_defaultFont));
        if (!face.isEmpty())
            format.setFontFamilies({face});
        format.setFontPointSize(chars.halfPoints / 2.0);
        if (chars.colour > 0 && chars.colour < m_colours.size() && m_colours[chars.colour].isValid())
            format.setForeground(m_colours[chars.colour]);
        format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(chars.italic);
        format.setFontUnderline(chars.underline);
        format.setFontStrikeOut(chars.strike);
        return format;
    }

    void Flush() {
        if (m_pending.isEmpty())
            return;
        // The format is built now from the tables as they stand, not from the tables at the time
        // the text was read.
        m_cursor.insertText(m_pending, Format(m_pendingChars));
        m_pending.clear();
    }

    // The last block takes the alignment in force at the end, as if a final \par had come.
    void Finish() {
        Flush();
        SetBlockAlignment();
    }

    QTextCursor m_cursor;
    GroupState m_state;
    std::vector<GroupState> m_stack;
    int m_overflow = 0; // groups opened past MAX_GROUP_DEPTH and not yet closed
    int m_skip = 0;     // fallback characters of the last \uN still to drop
    // A '*' that has been read and is waiting for the next control word.
    bool m_star = false;
    // Set when the outermost group closes; Read stops there.
    bool m_done = false;

    // Maps each font number to its face name, filled from the font table.
    QHash<int, QString> m_fonts;
    int m_defaultFont = 0;
    int m_tableFont = 0;
    QString m_fontName;
    QList<QColor> m_colours; // index 0, the automatic colour, is the table's first (empty) entry
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourGiven = false;

    // The pending run's text and the character state it was read under.
    QString m_pending;
    CharState m_pendingChars;
};

} // namespace

// A case-sensitive test of the first five characters only.
bool CRtfReader::IsRtf(const QString& text) {
    return text.startsWith(QLatin1String("{\\rtf"));
}

void CRtfReader::Read(const QString& text, QTextDocument* document) {
    // Undo is off so the many inserts keep no history. The document is emptied first, so a second
    // call replaces the text.
    document->setUndoRedoEnabled(false);
    document->clear();
    if (!IsRtf(text)) {
        QString plain = text;
        // CR LF is replaced first, then any lone CR, so every line ending becomes one LF; e.g.
        // "a\r\nb\rc" gives three lines.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        document->setPlainText(plain);
        return;
    }
    Reader(document).Read(text);
}
