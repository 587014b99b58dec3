#pragma once
// LNRichText: a rich-text item, a list of paragraphs made of styled runs. Its plain text is the
// paragraphs' texts joined with CR LF; cursors are byte positions in that plain text.
//
// GetText delivers at most LNGetRichTextTextLimit() bytes per call and answers LNWARN_MORE_TEXT
// (returned, never thrown) when more remains; the cursor form continues where the last call
// stopped. A piece never ends inside a UTF-8 sequence.
//
// Export writes the range between two cursors as RTF (format "RTF"). Without a filter it writes
// the text with bold, italic, underline and strike-through in one font; through the export filter
// LN_EXPORT_FILTER_RTF (when the installation has it) it writes a font table with every face, a
// colour table, point sizes and colours as well. Both are plain ASCII (other characters as \uN
// with an 8-bit fallback), and a line of the written file never ends inside a control word, so the
// lines joined without their line breaks are the same RTF.
#include "LNItem.h"

#include <vector>

struct LNRTStyle {
    LNBOOL bold = FALSE;
    LNBOOL italic = FALSE;
    LNBOOL underline = FALSE;
    LNBOOL strikethrough = FALSE;
    LNString face;       // font name; empty is the default font (Arial)
    LNINT pointSize = 0; // 0 is the default size (10 points)
    LNINT color = -1;    // 0xRRGGBB; -1 is the automatic colour
};

struct LNRTRun {
    LNString text; // UTF-8, no line breaks
    LNRTStyle style;
};

struct LNRTParagraph {
    std::vector<LNRTRun> runs;
};

class LNRTCursor {
public:
    LNRTCursor() = default;
    friend bool operator==(const LNRTCursor& a, const LNRTCursor& b) { return a.m_position == b.m_position; }
    friend bool operator!=(const LNRTCursor& a, const LNRTCursor& b) { return a.m_position != b.m_position; }
    friend bool operator<(const LNRTCursor& a, const LNRTCursor& b) { return a.m_position < b.m_position; }

private:
    friend class LNRichText;
    LNSIZE m_position = 0;
};

class LNRichText : public LNItem {
public:
    LNRichText() : LNItem(LNITEMTYPE_RICHTEXT) {}

    // Building: Append adds to the last paragraph (making the first when there is none); every LF
    // in `text` starts a new paragraph and CRs are dropped. StartParagraph begins a new, empty one.
    void Append(const LNString& text, const LNRTStyle& style = LNRTStyle());
    void StartParagraph();

    // The paragraphs; a stored structure that cannot be read fails with LNERR_DATABASE_DAMAGED and
    // gives an empty list.
    const std::vector<LNRTParagraph>& GetParagraphs() const;

    LNSTATUS GetCursor(LNRTCursor* cursor) const;    // at the start
    LNSTATUS GetEndCursor(LNRTCursor* cursor) const; // after the last character

    LNSTATUS GetText(LNString* text) const;                          // from the start
    LNSTATUS GetText(const LNRTCursor& start, LNString* text) const; // from `start` towards the end
    // From `start` towards `end`; `next` (which may be `start` itself) receives where the piece ended.
    LNSTATUS GetText(const LNRTCursor& start, const LNRTCursor& end, LNString* text, LNRTCursor* next) const;

    LNSTATUS Export(const LNString& filename, const LNRTCursor& start, const LNRTCursor& end,
                    const LNString& format) const;
    LNSTATUS Export(const LNString& filename, const LNString& filter, const LNRTCursor& start,
                    const LNRTCursor& end, const LNString& format) const;

private:
    friend class LNNote;
    void Decoded() const;
    QByteArray EncodeStructure() const;
    LNSTATUS DoExport(const LNString& filename, bool rich, const LNRTCursor& start, const LNRTCursor& end,
                      const LNString& format) const;

    mutable std::vector<LNRTParagraph> m_paragraphs;
    mutable QByteArray m_structure; // stored form, decoded on first use
    mutable bool m_decoded = true;
};

// The RTF of the paragraphs between two byte positions of their plain text (used by Export).
QByteArray LNWriteRtf(const std::vector<LNRTParagraph>& paragraphs, LNSIZE start, LNSIZE end, bool rich);
