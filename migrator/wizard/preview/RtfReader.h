#pragma once
// Our own reader of the RTF that the preview shows: the documents that our Notes library's RTF
// export writes, the field lists of the item previews, the pane's status messages, and RTF that
// other programs wrote. It fills a QTextDocument with their text and character formats: fonts from
// the font table, colours from the colour table, bold, italic, underline, strike-through, sizes,
// alignment, paragraphs, line breaks, tabs, bullets, quotes and dashes written as control words,
// table cells (a tab between the cells of a row, a line per row), \'hh read through the code page of
// the document (\ansicpg) or of the font (\fcharset, \cpg; see RtfCodePage.h), the Symbol font's
// characters as the Unicode characters they draw, and \uN with its \ucN fallback skipped. Hidden
// text (\v) is not shown, and the bytes of \binN are passed over by their count. Everything else is
// skipped: unknown control words (their text stays), ignorable (\*) destinations and the tables,
// pictures and fields a fuller reader would lay out.
//
// The text comes from documents, so damaged input is expected and never fatal: an unbalanced brace,
// a lone backslash, an unknown word, groups nested deeper than the reader keeps state for, numbers
// too large for any field and arbitrary bytes all read in one pass without recursion, and whatever
// stood before the damage is shown.
//
// The cost is linear in the input, whatever the size of the font and colour tables: the view is
// handed the system's own font faces and at most MAX_OTHER_FACES others, since each new face costs it
// a search of the system's fonts and its font cache's upkeep grows with the faces it holds.
// Paragraphs of any length are shown, but the text view lays out a
// block at a time, and its time for one block grows faster than the block: a paragraph longer than
// LONG_PARAGRAPH_CHARS goes on in a new block at its next blank, and a word longer than
// LONG_WORD_CHARS (an encoded blob, a long link) in a new block after that many characters. Such a
// paragraph shows one early line end per piece.
#include <QString>

#include <memory>

class QTextDocument;

class CRtfReader {
public:
    // Groups deeper than this share the state of the deepest kept group; their text still shows.
    static constexpr int MAX_GROUP_DEPTH = 256;
    static constexpr int LONG_PARAGRAPH_CHARS = 8192;
    static constexpr int LONG_WORD_CHARS = 1024;
    // Font faces a document may use beyond the system's own before its text in further faces is
    // shown in the view's own font (see the reader's IsShownFace).
    static constexpr int MAX_OTHER_FACES = 64;

    enum class Format { Rtf, PlainText };

    // True when the text is an RTF document rather than plain text.
    static bool IsRtf(const QString& text);

    // Replaces the document's contents with the text: read as RTF when IsRtf, else as plain text.
    // Only the first RTF document is read: anything after its closing brace is not shown.
    static void Read(const QString& text, QTextDocument* document);
    // Replaces the document's contents with the text as it is written, whatever it starts with.
    static void ReadPlainText(const QString& text, QTextDocument* document);

    // A reading in slices, so a large text can be shown while the window goes on answering between
    // them: the document is emptied at once, and each ReadSome reads about `characters` more of the
    // text into it. The document must outlive the reader and change only through it.
    CRtfReader(const QString& text, QTextDocument* document, Format format);
    ~CRtfReader();
    CRtfReader(const CRtfReader&) = delete;
    CRtfReader& operator=(const CRtfReader&) = delete;

    // True once the whole text has been read.
    bool ReadSome(qsizetype characters);
    bool AtEnd() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
