// The one escape of every printed name: nothing that is unseen or steers the text reaches a line as
// it is, and a backslash is doubled only where it would read as an escape.
#include "OsPrintableText.h"

#include <QList>

#include <gtest/gtest.h>

namespace {
// One character as it stands in a text (fromUcs4 would drop a byte-order mark).
QString Of(char32_t code) {
    if (QChar::requiresSurrogates(code)) {
        const QChar pair[] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(code)));
}
} // namespace

TEST(PrintableText, EveryInvisibleOrSteeringCharacterIsEscaped) {
    // The format characters that were once let through, each in a name: all of them are escaped.
    QList<char32_t> formats{0x061C, 0x200B, 0x200C, 0x200D, 0x00AD, 0x180E, 0xFEFF, 0xFFF9, 0xFFFA, 0xFFFB};
    for (char32_t code = 0x2060; code <= 0x2064; ++code)
        formats << code;
    for (char32_t code = 0x206A; code <= 0x206F; ++code)
        formats << code;
    ASSERT_EQ(formats.size(), 21);
    // And those already escaped, the direction marks, overrides and isolates.
    formats << 0x200E << 0x200F << 0x202A << 0x202B << 0x202C << 0x202D << 0x202E << 0x2066 << 0x2067
            << 0x2068 << 0x2069;
    for (const char32_t code : formats) {
        const QString hex = QString::number(uint(code), 16).rightJustified(code > 0xFF ? 4 : 2, '0');
        EXPECT_EQ(PrintableText("a" + Of(code) + "b"), "a\\x" + hex + "b") << hex.toStdString();
    }

    const struct {
        QString text;
        QString printed;
    } cases[] = {
        // Format characters outside the first plane (a tag, a musical formatting mark) as the one
        // character they are.
        {"flag" + Of(0xE0067) + Of(0xE007F), "flag\\xe0067\\xe007f"},
        {"beam" + Of(0x1D173), "beam\\x1d173"},
        // Half of a pair alone cannot be shown; a whole pair that shows is kept.
        {QString("lone") + QChar(0xD83D) + "x", "lone\\xd83dx"},
        {QString("tail") + QChar(0xDE00), "tail\\xde00"},
        {"smile " + Of(0x1F600), "smile " + Of(0x1F600)},
        // Controls and separators as before.
        {"two\nlines\r\ttab", "two\\nlines\\r\\ttab"},
        {QString("esc") + QChar(0x1B) + QChar(0x7F) + QChar(0x9B), "esc\\x1b\\x7f\\x9b"},
        {QString("sep") + QChar(0x2028) + QChar(0x2029), "sep\\x2028\\x2029"},
        // Letters, marks and spaces that show stay as they are.
        {"ünïcødé € ‐ ﷺ", "ünïcødé € ‐ ﷺ"},
        {QString("nbsp") + QChar(0x00A0) + "e" + QChar(0x0301),
         QString("nbsp") + QChar(0x00A0) + "e" + QChar(0x0301)},
        // A backslash is doubled only where it would read as an escape: before an escape's letter,
        // another backslash, or a character that is written as an escape.
        {"($Inbox)\\", "($Inbox)\\"},
        {"Inbox\\Old", "Inbox\\Old"},
        {"C:\\new\\table", "C:\\\\new\\\\table"},
        {"Inbox\\\\Sub", "Inbox\\\\\\Sub"},
        {"end\\" + Of(0x202E), "end\\\\\\x202e"},
        {"zw\\" + Of(0x200B), "zw\\\\\\x200b"},
        {"tag\\" + Of(0xE0041), "tag\\\\\\xe0041"},
        {"smile\\" + Of(0x1F600), "smile\\" + Of(0x1F600)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.text), c.printed) << c.printed.toStdString();
}
