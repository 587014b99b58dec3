#include "RtfEscape.h"

QString RtfEscapeText(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 8 + 8);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            result += QLatin1Char('\\');
            result += ch;
        } else if (unit < 0x80) {
            result += ch;
        } else {
            // \u takes a signed 16-bit number; a surrogate pair is written as its two units.
            result += QLatin1String("\\u");
            result += QString::number(qint16(unit));
            result += QLatin1Char('?');
        }
    }
    return result;
}
