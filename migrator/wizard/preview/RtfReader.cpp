#include "RtfReader.h"

#include "RtfCodePage.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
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
// The \fcharset of fonts whose characters belong to no code page (Symbol, Wingdings and the like).
constexpr int SYMBOL_CHARSET = 2;
// Where documents write the Symbol font's characters in Unicode: U+F000 plus the font's byte.
constexpr char16_t SYMBOL_UNICODE_BASE = 0xF000;
constexpr char16_t SYMBOL_UNICODE_FIRST = 0xF020;
constexpr char16_t SYMBOL_UNICODE_LAST = 0xF0FF;
const QString SYMBOL_FONT_NAME = QStringLiteral("Symbol");

enum class Destination { Text, Skip, FontTable, ColourTable };

// The case-folded names of the font faces the system has, read once.
const QSet<QString>& SystemFaces() {
    static const QSet<QString> faces = [] {
        QSet<QString> names;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            for (const QString& family : QFontDatabase::families())
                names.insert(family.toCaseFolded());
        return names;
    }();
    return faces;
}

int ClampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The number after a control word.
struct Parameter {
    bool given = false;
    qint64 raw = 0;

    int Value() const { return ClampToInt(raw); }
    // A switch such as \b is on when it has no number or any number but 0.
    bool On() const { return !given || raw != 0; }
};

struct CharState {
    int font = -1; // -1: the document's default font
    int halfPoints = DEFAULT_HALF_POINTS;
    int colour = 0; // 0: automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;

    bool operator==(const CharState& o) const {
        return font == o.font && halfPoints == o.halfPoints && colour == o.colour && bold == o.bold &&
               italic == o.italic && underline == o.underline && strike == o.strike && hidden == o.hidden;
    }
    bool operator!=(const CharState& o) const { return !(*this == o); }
};

struct CharStateHash {
    size_t operator()(const CharState& s) const {
        const size_t flags = size_t(s.bold) | size_t(s.italic) << 1 | size_t(s.underline) << 2 |
                             size_t(s.strike) << 3 | size_t(s.hidden) << 4;
        return qHashMulti(0, s.font, s.halfPoints, s.colour, flags);
    }
};

// The switches of the character state that \b, \i, \ul, \strike and \v turn on and off.
enum Toggle : int { TOGGLE_BOLD, TOGGLE_ITALIC, TOGGLE_UNDERLINE, TOGGLE_STRIKE, TOGGLE_HIDDEN };
constexpr bool CharState::*TOGGLES[] = {&CharState::bold, &CharState::italic, &CharState::underline,
                                        &CharState::strike, &CharState::hidden};

enum ColourComponent : int { COMPONENT_RED, COMPONENT_GREEN, COMPONENT_BLUE };

struct GroupState {
    CharState chars;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

struct FontEntry {
    QString name;
    int codePage = 0;           // 0: the document's
    bool symbolCharset = false; // \fcharset2: bytes are the font's own, no code page's
    bool symbolFont = false;    // the Symbol font, whose characters Unicode has elsewhere
};

// How the text of the current font becomes characters.
struct Coding {
    int codePage = CRtfCodePage::ANSI;
    bool symbolCharset = false;
    bool symbolFont = false;
};

// Where a paragraph may go on in a new block: after a blank, and after any character of the scripts
// that write without blanks (their lines break between any two characters).
bool IsBreakOpportunity(char16_t c) {
    return c == u' ' || c == u'\t' || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

class CRtfReader::Impl {
public:
    Impl(const QString& text, QTextDocument* document, Format format)
        : m_text(text), m_plain(format == Format::PlainText) {
        document->setUndoRedoEnabled(false);
        document->clear();
        m_cursor = QTextCursor(document);
    }

    bool ReadSome(qsizetype characters) {
        if (m_finished)
            return true;
        // One edit for the whole slice: outside an edit the cursor lays out the block it stands in
        // after every insert to find its place, which makes a paragraph's cost grow with the square
        // of its runs.
        m_cursor.beginEditBlock();
        const QChar* const begin = m_text.constData();
        const QChar* const end = begin + m_text.size();
        const QChar* p = begin + m_position;
        const QChar* const stop = end - p > characters ? p + std::max<qsizetype>(characters, 1) : end;
        p = m_plain ? ReadPlain(p, stop, end) : ReadRtf(p, stop, end);
        m_position = p - begin;
        Flush();
        if (p >= end || m_done) {
            SetBlockAlignment();
            m_finished = true;
            m_text.clear();
        }
        m_cursor.endEditBlock();
        return m_finished;
    }

    bool AtEnd() const { return m_finished; }

private:
    // --- The input ---------------------------------------------------------------------------------

    const QChar* ReadPlain(const QChar* p, const QChar* stop, const QChar* end) {
        while (p < stop) {
            const char16_t c = p->unicode();
            ++p;
            if (c == u'\r') {
                if (p < end && p->unicode() == u'\n')
                    ++p;
                EndBlock();
            } else if (c == u'\n' || c == QChar::ParagraphSeparator) {
                EndBlock();
            } else {
                Append(QChar(c));
            }
        }
        return p;
    }

    const QChar* ReadRtf(const QChar* p, const QChar* stop, const QChar* end) {
        while (p < stop && !m_done) {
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
        return p;
    }

    const QChar* ReadControl(const QChar* p, const QChar* end) {
        if (p == end)
            return p; // a backslash at the very end: nothing to read
        const char16_t c = p->unicode();
        if (IsLetter(c))
            return ReadControlWord(p, end);
        ++p;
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
            if (Skipped())
                return p;
            if (digits == 2)
                EscapedByte(byte);
            return p;
        }
        m_leadByte = -1;
        if (Skipped())
            return p;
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
            m_star = true;
            break;
        case u'\r':
        case u'\n':
            EndParagraph(0, Parameter());
            break;
        default:
            break; // "\-" (an optional hyphen) and symbols this reader does not know show nothing
        }
        return p;
    }

    const QChar* ReadControlWord(const QChar* p, const QChar* end) {
        char name[MAX_WORD_LENGTH + 1];
        size_t length = 0;
        bool tooLong = false;
        while (p < end && IsLetter(p->unicode())) {
            if (length < MAX_WORD_LENGTH)
                name[length++] = char(p->unicode());
            else
                tooLong = true;
            ++p;
        }
        Parameter parameter;
        bool negative = false;
        if (p < end && p->unicode() == u'-' && p + 1 < end && IsDigit(p[1].unicode())) {
            negative = true;
            ++p;
        }
        while (p < end && IsDigit(p->unicode())) {
            parameter.given = true;
            if (parameter.raw < NUMBER_LIMIT)
                parameter.raw = parameter.raw * 10 + (p->unicode() - u'0');
            ++p;
        }
        if (negative)
            parameter.raw = -parameter.raw;
        if (p < end && p->unicode() == u' ')
            ++p; // the blank that ends a control word belongs to it
        const std::string_view word = tooLong ? std::string_view() : std::string_view(name, length);
        if (word == "bin") {
            // Binary data, a picture's mostly: its bytes are no text and may hold any brace, so they
            // are passed over by their count wherever they stand, a skipped group included.
            m_leadByte = -1;
            m_star = false;
            Skipped(); // the whole of \binN counts as one fallback character of \uN
            if (parameter.raw > 0)
                p += std::min<qint64>(parameter.raw, end - p);
            return p;
        }
        ControlWord(word, parameter);
        return p;
    }

    // --- Groups and control words ------------------------------------------------------------------

    void OpenGroup() {
        m_skip = 0;
        m_leadByte = -1;
        if (m_stack.size() >= size_t(CRtfReader::MAX_GROUP_DEPTH)) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_state);
    }

    void CloseGroup() {
        m_skip = 0;
        m_star = false;
        m_leadByte = -1;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_state.destination == Destination::FontTable)
            CommitFont();
        if (m_stack.empty()) {
            m_done = true;
            return;
        }
        m_state = m_stack.back();
        m_stack.pop_back();
        // The document's own group has closed: what follows it is not part of the document.
        if (m_stack.empty())
            m_done = true;
    }

    // The control-word table: a word's handler, the number handed to it, and where the word counts.
    // Destination words count anywhere (and may be marked ignorable); any other word counts only in
    // the destinations its scope names.
    using Handler = void (Impl::*)(int arg, const Parameter& parameter);
    enum Scope : unsigned { DESTINATION = 1, IN_TEXT = 2, IN_FONT_TABLE = 4, IN_COLOUR_TABLE = 8 };
    struct WordEntry {
        Handler handler;
        int arg;
        unsigned scope;
    };
    static const std::unordered_map<std::string_view, WordEntry>& Words();

    static unsigned ScopeOf(Destination destination) {
        switch (destination) {
        case Destination::Text:
            return IN_TEXT;
        case Destination::FontTable:
            return IN_FONT_TABLE;
        case Destination::ColourTable:
            return IN_COLOUR_TABLE;
        case Destination::Skip:
            break;
        }
        return 0;
    }

    void ControlWord(std::string_view name, const Parameter& parameter) {
        m_leadByte = -1;
        if (Skipped())
            return;
        const bool star = std::exchange(m_star, false);
        if (m_state.destination == Destination::Skip)
            return;
        const auto found = name.empty() ? Words().end() : Words().find(name);
        // An unknown word marked ignorable, or a known one that opens no destination, takes its whole
        // group with it; any other unknown word is dropped and the text around it stays.
        if (found == Words().end() || (star && !(found->second.scope & DESTINATION))) {
            if (star)
                m_state.destination = Destination::Skip;
            return;
        }
        const WordEntry& word = found->second;
        if (word.scope & (DESTINATION | ScopeOf(m_state.destination)))
            (this->*word.handler)(word.arg, parameter);
    }

    // Destinations.
    void BeginFontTable(int, const Parameter&) {
        m_state.destination = Destination::FontTable;
        m_tableFont = 0;
        m_tableCharset = 0;
        m_tableCodePage = 0;
        m_fontName.clear();
    }
    void BeginColourTable(int, const Parameter&) {
        m_state.destination = Destination::ColourTable;
        m_red = m_green = m_blue = 0;
        m_colourGiven = false;
    }
    void SkipDestination(int, const Parameter&) { m_state.destination = Destination::Skip; }

    // The document.
    void SetDocumentCodePage(int codePage, const Parameter& parameter) {
        m_documentCodePage = codePage != 0 ? codePage : std::clamp(parameter.Value(), 0, 65535);
        if (m_documentCodePage == 0)
            m_documentCodePage = CRtfCodePage::ANSI;
        m_codingKnown = false;
    }
    void SetDefaultFont(int, const Parameter& parameter) {
        m_defaultFont = parameter.Value();
        m_codingKnown = false;
    }

    // Text and its breaks.
    void SetUnicodeSkip(int, const Parameter& parameter) {
        m_state.unicodeSkip = std::clamp(parameter.Value(), 0, MAX_UNICODE_SKIP);
    }
    void UnicodeCharacter(int, const Parameter& parameter) {
        // A 16-bit unit, written signed by most writers; values outside show nothing.
        if (parameter.raw >= -32768 && parameter.raw <= 65535) {
            char16_t unit = char16_t(parameter.raw < 0 ? parameter.raw + 65536 : parameter.raw);
            if (unit >= SYMBOL_UNICODE_FIRST && unit <= SYMBOL_UNICODE_LAST && m_haveSymbolFont &&
                CurrentCoding().symbolFont)
                unit = CRtfCodePage::FromSymbolFont(unit - SYMBOL_UNICODE_BASE).unicode();
            if (unit >= 0x20 || unit == u'\t')
                Text(QChar(unit));
        }
        m_skip = m_state.unicodeSkip;
    }
    void SpecialCharacter(int character, const Parameter&) { Text(QChar(char16_t(character))); }
    void EndParagraph(int, const Parameter&) {
        if (m_state.destination == Destination::Text)
            EndBlock();
    }
    // A cell's end becomes a tab once the row goes on with text; the last cell of a row needs none.
    void EndCell(int, const Parameter&) { ++m_pendingCells; }
    void EndRow(int, const Parameter&) {
        m_pendingCells = std::max(0, m_pendingCells - 1);
        EmitCellSeparators();
        EndBlock();
    }

    // Paragraph formats.
    void ParagraphDefaults(int, const Parameter&) { m_state.alignment = Qt::AlignLeft; }
    void Align(int alignment, const Parameter&) { m_state.alignment = Qt::Alignment(alignment); }

    // Character formats.
    void PlainCharacters(int, const Parameter&) { m_state.chars = CharState(); }
    void SelectFont(int, const Parameter& parameter) {
        if (m_state.destination == Destination::FontTable) {
            CommitFont();
            m_tableFont = parameter.Value();
            m_tableCharset = 0;
            m_tableCodePage = 0;
            return;
        }
        m_state.chars.font = parameter.Value();
    }
    void SetFontCharset(int, const Parameter& parameter) { m_tableCharset = parameter.Value(); }
    void SetFontCodePage(int, const Parameter& parameter) {
        m_tableCodePage = std::clamp(parameter.Value(), 0, 65535);
    }
    void SetFontSize(int, const Parameter& parameter) {
        const int value = parameter.Value();
        m_state.chars.halfPoints =
            value <= 0 ? DEFAULT_HALF_POINTS : std::clamp(value, MIN_HALF_POINTS, MAX_HALF_POINTS);
    }
    void SetColour(int, const Parameter& parameter) { m_state.chars.colour = parameter.Value(); }
    void SetColourComponent(int component, const Parameter& parameter) {
        const int value = std::clamp(parameter.Value(), 0, 255);
        (component == COMPONENT_RED ? m_red : component == COMPONENT_GREEN ? m_green : m_blue) = value;
        m_colourGiven = true;
    }
    void SetToggle(int toggle, const Parameter& parameter) {
        m_state.chars.*TOGGLES[toggle] = parameter.On();
    }
    void UnderlineNone(int, const Parameter&) { m_state.chars.underline = false; }

    // --- Characters --------------------------------------------------------------------------------

    // The fallback characters after \uN are read and dropped, each a character, an escape or a word.
    bool Skipped() {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    // A character written as it is.
    void Character(QChar c) {
        if (m_leadByte >= 0) {
            // The trail byte of a double-byte character, which writers put down as it is when it is
            // a printable one.
            const int lead = std::exchange(m_leadByte, -1);
            if (c.unicode() < 0x100) {
                TextOf(m_codePages.DecodePair(CurrentCoding().codePage, lead, c.unicode()));
                return;
            }
        }
        if (Skipped())
            return;
        if (m_haveSymbolFont && c.unicode() >= 0x20 && c.unicode() <= 0xFF &&
            m_state.destination == Destination::Text && CurrentCoding().symbolFont)
            c = CRtfCodePage::FromSymbolFont(c.unicode());
        Text(c);
    }

    // A byte written as \'hh: a character of the current font's code page.
    void EscapedByte(int byte) {
        if (m_state.destination == Destination::Skip || m_state.destination == Destination::ColourTable) {
            m_leadByte = -1;
            return;
        }
        const Coding coding = CurrentCoding();
        if (coding.symbolFont) {
            Text(CRtfCodePage::FromSymbolFont(byte));
            return;
        }
        if (coding.symbolCharset) {
            Text(QChar(char16_t(byte)));
            return;
        }
        if (CRtfCodePage::IsDoubleByte(coding.codePage)) {
            if (m_leadByte >= 0) {
                TextOf(m_codePages.DecodePair(coding.codePage, std::exchange(m_leadByte, -1), byte));
                return;
            }
            if (CRtfCodePage::IsLeadByte(coding.codePage, byte)) {
                m_leadByte = byte;
                return;
            }
        }
        m_leadByte = -1;
        Text(m_codePages.DecodeByte(coding.codePage, byte));
    }

    Coding CurrentCoding() {
        if (m_state.destination == Destination::FontTable) {
            // A font's name is written in that font's own code page.
            Coding coding;
            coding.codePage =
                m_tableCodePage != 0 ? m_tableCodePage : CRtfCodePage::CodePageOfCharset(m_tableCharset);
            if (coding.codePage == 0)
                coding.codePage = m_documentCodePage;
            return coding;
        }
        const int font = m_state.chars.font < 0 ? m_defaultFont : m_state.chars.font;
        if (m_codingKnown && font == m_codingFont)
            return m_coding;
        m_coding = Coding();
        m_coding.codePage = m_documentCodePage;
        const auto found = m_fonts.constFind(font);
        if (found != m_fonts.constEnd()) {
            if (found->codePage != 0)
                m_coding.codePage = found->codePage;
            m_coding.symbolCharset = found->symbolCharset;
            m_coding.symbolFont = found->symbolFont;
        }
        m_codingFont = font;
        m_codingKnown = true;
        return m_coding;
    }

    void TextOf(const QString& text) {
        for (QChar c : text)
            Text(c);
    }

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
                m_colours.append(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colourGiven = false;
                ForgetFormats();
            }
            return;
        case Destination::Text:
            break;
        }
        if (m_state.chars.hidden)
            return;
        if (c.unicode() < 0x20 && c != u'\t')
            return; // control characters in the file are no text
        EmitCellSeparators();
        Append(c);
    }

    void EmitCellSeparators() {
        for (; m_pendingCells > 0; --m_pendingCells)
            Append(QChar(u'\t'));
    }

    void CommitFont() {
        const QString name = m_fontName.trimmed();
        if (!name.isEmpty() && !m_fonts.contains(m_tableFont)) {
            FontEntry font;
            font.name = name;
            font.codePage =
                m_tableCodePage != 0 ? m_tableCodePage : CRtfCodePage::CodePageOfCharset(m_tableCharset);
            font.symbolCharset = m_tableCharset == SYMBOL_CHARSET;
            font.symbolFont = font.symbolCharset && name.compare(SYMBOL_FONT_NAME, Qt::CaseInsensitive) == 0;
            m_haveSymbolFont = m_haveSymbolFont || font.symbolFont;
            m_fonts.insert(m_tableFont, font);
            m_codingKnown = false;
            ForgetFormats();
        }
        m_fontName.clear();
    }

    // A new font or colour may change what a character state looks like: the formats made so far are
    // made again as they are needed. Clearing a map clears all its buckets, however many entries it
    // has, so an empty one is left alone: a table of thousands read after the text costs its entries.
    void ForgetFormats() {
        if (!m_formats.empty())
            m_formats.clear();
    }

    // --- The document ------------------------------------------------------------------------------

    void Append(QChar c) {
        if (m_splitDue)
            EndBlock();
        if (!m_pending.isEmpty() && m_pendingChars != m_state.chars)
            Flush();
        m_pendingChars = m_state.chars;
        m_pending += c;
        ++m_blockChars;
        if (IsBreakOpportunity(c.unicode())) {
            m_wordChars = 0;
            m_splitDue = m_blockChars >= CRtfReader::LONG_PARAGRAPH_CHARS;
        } else if (++m_wordChars >= CRtfReader::LONG_WORD_CHARS) {
            m_splitDue = true;
        }
    }

    // Ends the block: at a paragraph's end, or where a long paragraph goes on in a new one.
    void EndBlock() {
        Flush();
        SetBlockAlignment();
        m_cursor.insertBlock();
        m_blockChars = 0;
        m_wordChars = 0;
        m_splitDue = false;
    }

    void SetBlockAlignment() {
        if (m_plain)
            return;
        QTextBlockFormat block;
        block.setAlignment(m_state.alignment);
        m_cursor.setBlockFormat(block);
    }

    const QTextCharFormat& Format(const CharState& chars) {
        const auto known = m_formats.find(chars);
        if (known != m_formats.end())
            return known->second;
        QTextCharFormat format;
        const int fontIndex = chars.font < 0 ? m_defaultFont : chars.font;
        const FontEntry* font = FontAt(fontIndex);
        // The Symbol font's characters are read as the Unicode characters it draws, which any font
        // shows; the Symbol font itself is no longer needed for them.
        if (!font || font->symbolFont)
            font = FontAt(m_defaultFont);
        if (font && !font->symbolFont && IsShownFace(font->name))
            format.setFontFamilies({font->name});
        format.setFontPointSize(chars.halfPoints / 2.0);
        if (chars.colour > 0 && chars.colour < m_colours.size() && m_colours[chars.colour].isValid())
            format.setForeground(m_colours[chars.colour]);
        format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(chars.italic);
        format.setFontUnderline(chars.underline);
        format.setFontStrikeOut(chars.strike);
        return m_formats.emplace(chars, format).first->second;
    }

    // Whether text in the face of that name is shown in it. Each face the view is handed costs it a
    // search of the system's fonts and an entry in its font cache, whose upkeep grows with the
    // entries: a body that used each of the 20,000 fonts of its table held the window for seconds.
    // The system's own faces are shown as written, and so are the first MAX_OTHER_FACES other names
    // a document uses (names the system shows in a face of its own, Arial in a metric twin); text in
    // any further face is shown in the view's own font, as a face the system lacks mostly is.
    bool IsShownFace(const QString& name) {
        const QString key = name.toCaseFolded();
        if (SystemFaces().contains(key))
            return true;
        if (m_otherFaces.contains(key))
            return true;
        if (m_otherFaces.size() >= CRtfReader::MAX_OTHER_FACES)
            return false;
        m_otherFaces.insert(key);
        return true;
    }

    const FontEntry* FontAt(int index) const {
        const auto found = m_fonts.constFind(index);
        return found == m_fonts.constEnd() ? nullptr : &found.value();
    }

    void Flush() {
        if (m_pending.isEmpty())
            return;
        if (m_plain)
            m_cursor.insertText(m_pending);
        else
            m_cursor.insertText(m_pending, Format(m_pendingChars));
        m_pending.clear();
    }

    QString m_text;
    qsizetype m_position = 0;
    const bool m_plain;
    bool m_finished = false;
    QTextCursor m_cursor;

    GroupState m_state;
    std::vector<GroupState> m_stack;
    int m_overflow = 0; // groups opened past MAX_GROUP_DEPTH and not yet closed
    int m_skip = 0;     // fallback characters of the last \uN still to drop
    bool m_star = false;
    bool m_done = false;

    QHash<int, FontEntry> m_fonts;
    QSet<QString> m_otherFaces; // case-folded names of the faces shown that the system does not have
    bool m_haveSymbolFont = false;
    int m_defaultFont = 0;
    int m_tableFont = 0;
    int m_tableCharset = 0;
    int m_tableCodePage = 0;
    QString m_fontName;
    QList<QColor> m_colours; // index 0, the automatic colour, is the table's first (empty) entry
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourGiven = false;

    CRtfCodePage m_codePages;
    int m_documentCodePage = CRtfCodePage::ANSI;
    int m_leadByte = -1; // the first byte of a double-byte character, waiting for its second
    Coding m_coding;     // of m_codingFont, while m_codingKnown
    int m_codingFont = 0;
    bool m_codingKnown = false;

    int m_pendingCells = 0; // cell ends not yet shown as tabs
    QString m_pending;
    CharState m_pendingChars;
    std::unordered_map<CharState, QTextCharFormat, CharStateHash> m_formats;
    int m_blockChars = 0; // characters of the block so far
    int m_wordChars = 0;  // characters since the block's last break opportunity
    bool m_splitDue = false;
};

const std::unordered_map<std::string_view, CRtfReader::Impl::WordEntry>& CRtfReader::Impl::Words() {
    static const std::unordered_map<std::string_view, WordEntry> words = {
        {"fonttbl", {&Impl::BeginFontTable, 0, DESTINATION}},
        {"colortbl", {&Impl::BeginColourTable, 0, DESTINATION}},
        // Destinations whose text is not document text: tables a fuller reader would use, pictures,
        // objects, headers and footers, numbering definitions and field instructions (a field's
        // result still shows).
        {"stylesheet", {&Impl::SkipDestination, 0, DESTINATION}},
        {"info", {&Impl::SkipDestination, 0, DESTINATION}},
        {"pict", {&Impl::SkipDestination, 0, DESTINATION}},
        {"object", {&Impl::SkipDestination, 0, DESTINATION}},
        {"header", {&Impl::SkipDestination, 0, DESTINATION}},
        {"headerl", {&Impl::SkipDestination, 0, DESTINATION}},
        {"headerr", {&Impl::SkipDestination, 0, DESTINATION}},
        {"headerf", {&Impl::SkipDestination, 0, DESTINATION}},
        {"footer", {&Impl::SkipDestination, 0, DESTINATION}},
        {"footerl", {&Impl::SkipDestination, 0, DESTINATION}},
        {"footerr", {&Impl::SkipDestination, 0, DESTINATION}},
        {"footerf", {&Impl::SkipDestination, 0, DESTINATION}},
        {"footnote", {&Impl::SkipDestination, 0, DESTINATION}},
        {"fldinst", {&Impl::SkipDestination, 0, DESTINATION}},
        {"filetbl", {&Impl::SkipDestination, 0, DESTINATION}},
        {"listtable", {&Impl::SkipDestination, 0, DESTINATION}},
        {"listoverridetable", {&Impl::SkipDestination, 0, DESTINATION}},
        {"revtbl", {&Impl::SkipDestination, 0, DESTINATION}},
        {"rsidtbl", {&Impl::SkipDestination, 0, DESTINATION}},
        {"generator", {&Impl::SkipDestination, 0, DESTINATION}},
        {"pn", {&Impl::SkipDestination, 0, DESTINATION}},
        // The document's code page.
        {"ansi", {&Impl::SetDocumentCodePage, CRtfCodePage::ANSI, IN_TEXT}},
        {"mac", {&Impl::SetDocumentCodePage, 10000, IN_TEXT}},
        {"pc", {&Impl::SetDocumentCodePage, 437, IN_TEXT}},
        {"pca", {&Impl::SetDocumentCodePage, 850, IN_TEXT}},
        {"ansicpg", {&Impl::SetDocumentCodePage, 0, IN_TEXT}},
        {"deff", {&Impl::SetDefaultFont, 0, IN_TEXT}},
        // Text: Unicode, breaks, special characters, table cells and rows.
        {"uc", {&Impl::SetUnicodeSkip, 0, IN_TEXT | IN_FONT_TABLE}},
        {"u", {&Impl::UnicodeCharacter, 0, IN_TEXT | IN_FONT_TABLE}},
        {"par", {&Impl::EndParagraph, 0, IN_TEXT}},
        {"line", {&Impl::SpecialCharacter, QChar::LineSeparator, IN_TEXT}},
        {"tab", {&Impl::SpecialCharacter, u'\t', IN_TEXT}},
        {"bullet", {&Impl::SpecialCharacter, 0x2022, IN_TEXT}},
        {"lquote", {&Impl::SpecialCharacter, 0x2018, IN_TEXT}},
        {"rquote", {&Impl::SpecialCharacter, 0x2019, IN_TEXT}},
        {"ldblquote", {&Impl::SpecialCharacter, 0x201C, IN_TEXT}},
        {"rdblquote", {&Impl::SpecialCharacter, 0x201D, IN_TEXT}},
        {"endash", {&Impl::SpecialCharacter, 0x2013, IN_TEXT}},
        {"emdash", {&Impl::SpecialCharacter, 0x2014, IN_TEXT}},
        {"enspace", {&Impl::SpecialCharacter, 0x2002, IN_TEXT}},
        {"emspace", {&Impl::SpecialCharacter, 0x2003, IN_TEXT}},
        {"cell", {&Impl::EndCell, 0, IN_TEXT}},
        {"nestcell", {&Impl::EndCell, 0, IN_TEXT}},
        {"row", {&Impl::EndRow, 0, IN_TEXT}},
        {"nestrow", {&Impl::EndRow, 0, IN_TEXT}},
        // Paragraph formats.
        {"pard", {&Impl::ParagraphDefaults, 0, IN_TEXT}},
        {"ql", {&Impl::Align, Qt::AlignLeft, IN_TEXT}},
        {"qc", {&Impl::Align, Qt::AlignHCenter, IN_TEXT}},
        {"qr", {&Impl::Align, Qt::AlignRight, IN_TEXT}},
        {"qj", {&Impl::Align, Qt::AlignJustify, IN_TEXT}},
        // Character formats, and the fonts and colours of the tables.
        {"plain", {&Impl::PlainCharacters, 0, IN_TEXT}},
        {"f", {&Impl::SelectFont, 0, IN_TEXT | IN_FONT_TABLE}},
        {"fcharset", {&Impl::SetFontCharset, 0, IN_FONT_TABLE}},
        {"cpg", {&Impl::SetFontCodePage, 0, IN_FONT_TABLE}},
        {"fs", {&Impl::SetFontSize, 0, IN_TEXT}},
        {"cf", {&Impl::SetColour, 0, IN_TEXT}},
        {"red", {&Impl::SetColourComponent, COMPONENT_RED, IN_COLOUR_TABLE}},
        {"green", {&Impl::SetColourComponent, COMPONENT_GREEN, IN_COLOUR_TABLE}},
        {"blue", {&Impl::SetColourComponent, COMPONENT_BLUE, IN_COLOUR_TABLE}},
        {"b", {&Impl::SetToggle, TOGGLE_BOLD, IN_TEXT}},
        {"i", {&Impl::SetToggle, TOGGLE_ITALIC, IN_TEXT}},
        {"ul", {&Impl::SetToggle, TOGGLE_UNDERLINE, IN_TEXT}},
        {"strike", {&Impl::SetToggle, TOGGLE_STRIKE, IN_TEXT}},
        {"v", {&Impl::SetToggle, TOGGLE_HIDDEN, IN_TEXT}},
        {"ulnone", {&Impl::UnderlineNone, 0, IN_TEXT}},
    };
    return words;
}

bool CRtfReader::IsRtf(const QString& text) {
    return text.startsWith(QLatin1String("{\\rtf"));
}

void CRtfReader::Read(const QString& text, QTextDocument* document) {
    CRtfReader(text, document, IsRtf(text) ? Format::Rtf : Format::PlainText)
        .ReadSome(std::numeric_limits<qsizetype>::max());
}

void CRtfReader::ReadPlainText(const QString& text, QTextDocument* document) {
    CRtfReader(text, document, Format::PlainText).ReadSome(std::numeric_limits<qsizetype>::max());
}

CRtfReader::CRtfReader(const QString& text, QTextDocument* document, Format format)
    : m_impl(std::make_unique<Impl>(text, document, format)) {}

CRtfReader::~CRtfReader() = default;

bool CRtfReader::ReadSome(qsizetype characters) {
    return m_impl->ReadSome(characters);
}

bool CRtfReader::AtEnd() const {
    return m_impl->AtEnd();
}
