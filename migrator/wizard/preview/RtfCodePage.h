#pragma once
// The 8-bit text of RTF documents as Unicode: the \'hh bytes of a document are characters of the
// document's code page (\ansicpg) or of the code page of the font they stand in (\fcharset, \cpg),
// and text in the Symbol font is the font's own character set, which Unicode has other places for.
//
// Code page 1252 is read through a table of our own; every other code page through the C library's
// iconv, one converter per code page, opened when a document first needs it. A code page iconv does
// not know is read as 1252. Bytes a code page leaves undefined keep their own code points.
#include <QChar>
#include <QHash>
#include <QString>

#include <array>

class CRtfCodePage {
public:
    static constexpr int ANSI = 1252;

    CRtfCodePage() = default;
    ~CRtfCodePage();
    CRtfCodePage(const CRtfCodePage&) = delete;
    CRtfCodePage& operator=(const CRtfCodePage&) = delete;

    // The code page of a font's \fcharset: 0 (ANSI) and 1 (default), and charsets without a code
    // page of their own, give 0, which stands for the document's code page.
    static int CodePageOfCharset(int charset);
    // True for the code pages whose characters take one or two bytes (932, 936, 949, 950, 1361).
    static bool IsDoubleByte(int codePage);
    // True when `byte` starts a two-byte character in that double-byte code page.
    static bool IsLeadByte(int codePage, int byte);

    // A byte of a single-byte code page.
    QChar DecodeByte(int codePage, int byte);
    // The character of a lead and a trail byte of a double-byte code page; "" for a pair the code
    // page does not define.
    QString DecodePair(int codePage, int lead, int trail);

    // The character that the Symbol font draws for a byte (or for U+F0xx, as documents write its
    // characters in Unicode); the byte's own code point where the font draws nothing.
    static QChar FromSymbolFont(int byte);

private:
    using Table = std::array<char16_t, 256>;
    const Table& TableOf(int codePage);
    void* ConverterOf(int codePage); // an iconv_t; (iconv_t)-1 when the code page is unknown

    QHash<int, Table> m_tables;
    QHash<int, void*> m_converters;
};
