#include "OsPrintableText.h"

namespace {
// The character that starts at `i`: a surrogate pair counts as the one character it stands for.
char32_t CodePointAt(const QString& text, qsizetype i, int* units) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

// Whether the character shows as itself on a line. Format characters are judged as a class rather
// than one by one: new ones (and those a list would miss) are as unseen as the known ones.
bool IsPrintable(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Other_Control:       // C0, DEL, C1
    case QChar::Other_Format:        // direction marks, zero-width characters, soft hyphen, BOM, tags
    case QChar::Other_Surrogate:     // only ever alone here: a pair is one character
    case QChar::Separator_Line:      // U+2028
    case QChar::Separator_Paragraph: // U+2029
        return false;
    default:
        return true;
    }
}

// A backslash before this character would read as the start of an escape: the character is one that
// may follow the backslash of an escape, or is itself written as an escape.
bool StartsEscape(const QString& text, qsizetype i) {
    const QChar c = text[i];
    int units = 0;
    return c == QLatin1Char('n') || c == QLatin1Char('r') || c == QLatin1Char('t') || c == QLatin1Char('x') ||
           c == QLatin1Char('\\') || !IsPrintable(CodePointAt(text, i, &units));
}
} // namespace

QString PrintableText(const QString& text) {
    QString printable;
    printable.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        const char32_t code = CodePointAt(text, i, &units);
        if (code == '\\') {
            printable += QLatin1Char('\\');
            if (i + 1 < text.size() && StartsEscape(text, i + 1))
                printable += QLatin1Char('\\');
        } else if (IsPrintable(code)) {
            printable += QStringView(text).mid(i, units);
        } else if (code == '\n') {
            printable += QStringLiteral("\\n");
        } else if (code == '\r') {
            printable += QStringLiteral("\\r");
        } else if (code == '\t') {
            printable += QStringLiteral("\\t");
        } else {
            printable += QStringLiteral("\\x%1").arg(uint(code), code > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
        }
        i += units;
    }
    return printable;
}
