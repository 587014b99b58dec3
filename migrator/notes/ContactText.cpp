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
// bracket, so that it cannot end the block early. Lines are taken at every kind of line break (CR LF,
// LF or CR): the engine splits at LF alone and strips a CR, so a line ended by LF or CR alone would
// otherwise slip past the guard. The breaks themselves stay as they were.
QString GuardedComment(const QString& comment) {
    QString guarded;
    guarded.reserve(comment.size());
    qsizetype start = 0;
    while (start <= comment.size()) {
        qsizetype end = start;
        while (end < comment.size() && comment.at(end) != '\r' && comment.at(end) != '\n')
            ++end;
        QString line = comment.mid(start, end - start);
        if (line.trimmed().compare(CONTACT_COMMENT_END, Qt::CaseInsensitive) == 0)
            line.insert(line.lastIndexOf('>'), ' ');
        guarded += line;
        if (end >= comment.size())
            break;
        const qsizetype breakLength =
            comment.at(end) == '\r' && end + 1 < comment.size() && comment.at(end + 1) == '\n' ? 2 : 1;
        guarded += comment.mid(end, breakLength);
        start = end + breakLength;
    }
    return guarded;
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

namespace {
template <size_t N> int FilledLines(const ContactRecord& record, const ContactTextLine (&lines)[N]) {
    int count = 0;
    for (const ContactTextLine& line : lines)
        if (!line.member || !(record.*line.member).trimmed().isEmpty())
            ++count;
    return count;
}
} // namespace

int ContactTextFieldCount(const ContactRecord& contact) {
    return FilledLines(contact, CONTACT_TEXT_PART1) + FilledLines(contact, CONTACT_TEXT_PART2) +
           FilledLines(contact, CONTACT_TEXT_PART3) + (contact.Comment.trimmed().isEmpty() ? 0 : 1);
}
