// ContactRecord: the three parts of the contact text.
#include "ContactText.h"

namespace {

template <size_t N> QString FormatLines(const ContactRecord& record, const ContactTextLine (&lines)[N]) {
    QString text;
    for (const ContactTextLine& line : lines) {
        text += QString::fromLatin1(line.label);
        text += line.member ? record.*line.member : CONTACT_PLACEHOLDER_ADDRESS;
        text += CONTACT_LINE_END;
    }
    return text;
}

// A comment line that would read as the end marker is written with a blank before its closing
// bracket, so that it cannot end the block early.
QString GuardedComment(const QString& comment) {
    QStringList lines = comment.split(CONTACT_LINE_END);
    for (QString& line : lines) {
        QString bare = line;
        bare.remove('\r').remove('\n');
        if (bare.trimmed().compare(CONTACT_COMMENT_END, Qt::CaseInsensitive) == 0) {
            const qsizetype bracket = line.lastIndexOf('>');
            line.insert(bracket, ' ');
        }
    }
    return lines.join(CONTACT_LINE_END);
}

} // namespace

QString ContactRecord::FormatPart1() const {
    return FormatLines(*this, CONTACT_TEXT_PART1) + CONTACT_COMMENT_HEADER + CONTACT_LINE_END +
           GuardedComment(Comment) + CONTACT_LINE_END + CONTACT_COMMENT_END + CONTACT_LINE_END;
}

QString ContactRecord::FormatPart2() const {
    return FormatLines(*this, CONTACT_TEXT_PART2);
}

QString ContactRecord::FormatPart3() const {
    return FormatLines(*this, CONTACT_TEXT_PART3);
}

QString FormatContactText(const ContactRecord& contact) {
    return contact.FormatPart1() + CONTACT_LINE_END + contact.FormatPart2() + CONTACT_LINE_END +
           contact.FormatPart3() + CONTACT_LINE_END;
}
