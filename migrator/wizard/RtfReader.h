#pragma once
// Our own reader of the RTF that the preview shows: the documents that our Notes library's RTF
// export writes, the field lists of the item previews and the pane's status messages. It fills a
// QTextDocument with their text and character formats: fonts from the font table, colours from the
// colour table, bold, italic, underline, strike-through, sizes, alignment, paragraphs, line breaks,
// tabs, bullets, \'hh read through code page 1252 and \uN with its \ucN fallback skipped.
// Everything else is skipped: unknown control words, ignorable (\*) destinations and the tables,
// pictures and fields a fuller reader would lay out.
//
// The text comes from documents, so damaged input is expected and never fatal: an unbalanced brace,
// a lone backslash, an unknown word, groups nested deeper than the reader keeps state for, numbers
// too large for any field and arbitrary bytes all read in one pass without recursion, and whatever
// stood before the damage is shown. Text that does not start with "{\rtf" is shown as plain text.
#include <QString>

class QTextDocument;

class CRtfReader {
public:
    // Groups deeper than this share the state of the deepest kept group; their text still shows.
    static constexpr int MAX_GROUP_DEPTH = 256;

    // True when the text is an RTF document rather than plain text.
    static bool IsRtf(const QString& text);

    // Replaces the document's contents with the text: read as RTF when IsRtf, else as plain text.
    // Only the first RTF document is read: anything after its closing brace is not shown.
    static void Read(const QString& text, QTextDocument* document);
};
