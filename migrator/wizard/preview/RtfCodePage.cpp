/*
 * Turns the 8-bit characters of RTF text into Unicode. A single byte is read through a 256-entry
 * table built once per code page and cached. That table starts as code page 1252 and is
 * overwritten above 0x7F with what an iconv converter yields for each byte. Double-byte pairs go
 * straight to the converter. Converters and tables live in per-object hashes, so an iconv handle
 * is opened once per code page and closed only with the object. FromSymbolFont is a fixed lookup
 * that needs no converter.
 */
#include "RtfCodePage.h"

#include <QByteArray>
#include <QSysInfo>

#include <cerrno>
#include <iconv.h>

namespace {

// The value iconv_open returns on failure; stored as well for code pages IconvName has no name
// for.
const iconv_t NO_CONVERTER = iconv_t(-1);

// Code page 1252 differs from Latin-1 only in 0x80 to 0x9F. The five bytes it leaves undefined keep
// their own code points, as Windows maps them.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// What the Symbol font draws for the bytes 0x20 to 0xFF, sixteen to a row; 0 where it draws nothing.
// clang-format off
constexpr char16_t SYMBOL_FONT[224] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B,
    0x007C, 0x007D, 0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0,
    // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
    0x23AB, 0x23AC, 0x23AD, 0,
};
// clang-format on

const char* IconvName(int codePage) {
    // Code page 1252 has no name here; it never reaches iconv, since TableOf builds it from its
    // own table. DecodePair for it therefore returns "".
    switch (codePage) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 1361:
        return "JOHAB";
    case 10000:
        return "MACINTOSH";
    default:
        return nullptr;
    }
}

// Converts `bytes` as a whole, then flushes whatever the converter holds back (code page 1258 keeps
// a base letter until it knows that no combining mark follows). "" when the bytes are no character.
QString Convert(iconv_t converter, const char* bytes, size_t length) {
    // Resets the converter's shift state, so a character held back by the previous call cannot
    // show up in front of this one's output.
    iconv(converter, nullptr, nullptr, nullptr, nullptr); // a fresh start for every conversion
    char16_t out[8] = {};
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    // A lone lead byte of a double-byte code page is incomplete input: iconv fails or leaves bytes
    // unread, and the result is "".
    if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return QString();
    // Flushes a held-back character into the remaining output space.
    iconv(converter, nullptr, nullptr, &outPtr, &outLeft);
    // Bytes written over two: one char16_t written leaves 14 of 16 bytes, giving 1 unit.
    const qsizetype units = qsizetype(sizeof out - outLeft) / 2;
    return QString(reinterpret_cast<const QChar*>(out), units);
}

} // namespace

// Entries cached as NO_CONVERTER were never opened, so only real handles are closed.
CRtfCodePage::~CRtfCodePage() {
    for (void* converter : std::as_const(m_converters))
        if (iconv_t(converter) != NO_CONVERTER)
            iconv_close(iconv_t(converter));
}

// Charset 128, for example, yields 932, which IsDoubleByte reports as double-byte; unlisted
// charsets yield 0.
int CRtfCodePage::CodePageOfCharset(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

bool CRtfCodePage::IsDoubleByte(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// In 932, byte 0xA5 lies between the two lead ranges and is a character by itself; in 936, 949 and
// 950 it starts a pair.
bool CRtfCodePage::IsLeadByte(int codePage, int byte) {
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    case 1361:
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) ||
               (byte >= 0xE0 && byte <= 0xF9);
    default:
        return false;
    }
}

// A failed open is cached too, so an unknown code page is tried only once per object.
void* CRtfCodePage::ConverterOf(int codePage) {
    const auto found = m_converters.constFind(codePage);
    if (found != m_converters.constEnd())
        return found.value();
    const char* name = IconvName(codePage);
    // UTF-16 in the machine's byte order is QChar's own form.
    const iconv_t converter =
        name ? iconv_open(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", name)
             : NO_CONVERTER;
    m_converters.insert(codePage, converter);
    return converter;
}

const CRtfCodePage::Table& CRtfCodePage::TableOf(int codePage) {
    const auto found = m_tables.constFind(codePage);
    if (found != m_tables.constEnd())
        return found.value();
    Table table;
    for (int byte = 0; byte < 0x80; ++byte)
        table[byte] = char16_t(byte);
    for (int byte = 0x80; byte < 0x100; ++byte)
        table[byte] = byte < 0xA0 ? CP1252_HIGH[byte - 0x80] : char16_t(byte);
    // Without a converter the table stays as 1252, which is how an unknown code page ends up read
    // as 1252.
    if (codePage != ANSI) {
        const iconv_t converter = iconv_t(ConverterOf(codePage));
        if (converter != NO_CONVERTER) {
            // Every code page read here keeps ASCII where it is.
            for (int byte = 0x80; byte < 0x100; ++byte) {
                const char in = char(byte);
                const QString text = Convert(converter, &in, 1);
                // A byte that gives no character, or more than one UTF-16 unit, keeps its own code
                // point.
                table[byte] = text.size() == 1 ? text.at(0).unicode() : char16_t(byte);
            }
        }
    }
    return *m_tables.insert(codePage, table);
}

// The mask keeps the index within the table: -1 from a signed char reads entry 255.
QChar CRtfCodePage::DecodeByte(int codePage, int byte) {
    return QChar(TableOf(codePage)[byte & 0xFF]);
}

QString CRtfCodePage::DecodePair(int codePage, int lead, int trail) {
    const iconv_t converter = iconv_t(ConverterOf(codePage));
    if (converter == NO_CONVERTER)
        return QString();
    const char bytes[2] = {char(lead), char(trail)};
    return Convert(converter, bytes, 2);
}

QChar CRtfCodePage::FromSymbolFont(int byte) {
    // Values below 0x20, above 0xFF or in a zero slot come back unchanged: 0x85 gives U+0085, and
    // an unreduced U+F0xx gives itself.
    if (byte < 0x20 || byte > 0xFF || SYMBOL_FONT[byte - 0x20] == 0)
        return QChar(char16_t(byte));
    return QChar(SYMBOL_FONT[byte - 0x20]);
}
