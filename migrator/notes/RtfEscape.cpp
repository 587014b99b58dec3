#include "RtfEscape.h"

QString RtfEscapeText(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 8 + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        switch (unit) {
        case u'\\':
        case u'{':
        case u'}':
            result += QLatin1Char('\\');
            result += QChar(unit);
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1String("\\line ");
            break;
        case u'\n':
            result += QLatin1String("\\line ");
            break;
        case u'\t':
            result += QLatin1String("\\tab ");
            break;
        default:
            if (unit < 0x20 || unit == 0x7F)
                break; // invisible, and a raw control byte has no place in RTF text
            if (unit < 0x80) {
                result += QChar(unit);
            } else {
                // \u takes a signed 16-bit number; a surrogate pair is written as its two units.
                result += QLatin1String("\\u");
                result += QString::number(qint16(unit));
                result += QLatin1Char('?');
            }
            break;
        }
    }
    return result;
}
