/*
 * Turns report entries into tab-separated lines and back. FormatEngineReportLine writes a kind
 * word and that kind's fields, each passed through EscapeField, and ends the line with LF.
 * ParseEngineReport splits the bytes at LF and TAB and reads each field back with UnescapeField,
 * so a field holding a TAB, CR, LF or backslash arrives whole. Escaping works on UTF-8 bytes, and
 * no byte of a multi-byte character equals one of the four escaped ASCII bytes, so those bytes
 * pass unchanged.
 */
#include "EngineReport.h"

#include <QList>

#include <utility>

namespace {
// Escapes byte by byte. A backslash becomes two, so the folder path A\B is written as A\\B, and
// its backslash cannot later be read as the start of \t; every byte but these four is copied as it
// is.
QByteArray EscapeField(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\n':
            escaped += "\\n";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Takes each backslash together with the byte after it. So the escaped field A\\tB (five bytes)
// gives A, a backslash, t and B, never a TAB, because the pair is consumed before the t is looked
// at.
QString UnescapeField(const QByteArray& field) {
    QByteArray utf8;
    utf8.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // A backslash that is the field's last byte has nothing after it to name, so it is kept as
        // a plain byte.
        if (c != '\\' || i + 1 == field.size()) {
            utf8 += c;
            continue;
        }
        switch (field.at(++i)) {
        case 't':
            utf8 += '\t';
            break;
        case 'r':
            utf8 += '\r';
            break;
        case 'n':
            utf8 += '\n';
            break;
        default: // "\\", and any other escape keeps the character it names
            utf8 += field.at(i);
        }
    }
    return QString::fromUtf8(utf8);
}
} // namespace

// Only the fields of the entry's kind are written. A PartMissing entry gives part, TAB, the part,
// TAB, the reason, LF; askedPath or madePath are left out even when set.
QByteArray FormatEngineReportLine(const EngineReportEntry& entry) {
    QByteArray line;
    switch (entry.kind) {
    case EngineReportEntry::FolderNotMade:
        line = ENGINE_REPORT_KIND_FOLDER + '\t' + EscapeField(entry.askedPath) + '\t' +
               EscapeField(entry.placedIn) + '\t' + EscapeField(entry.reason);
        break;
    case EngineReportEntry::NoFolder:
        line = ENGINE_REPORT_KIND_NO_FOLDER + '\t' + EscapeField(entry.askedPath) + '\t' +
               EscapeField(entry.reason);
        break;
    case EngineReportEntry::ItemNotWritten:
        line = ENGINE_REPORT_KIND_ITEM + '\t' + EscapeField(entry.reason);
        break;
    case EngineReportEntry::PartMissing:
        line = ENGINE_REPORT_KIND_PART + '\t' + EscapeField(entry.part) + '\t' + EscapeField(entry.reason);
        break;
    case EngineReportEntry::MailboxMade:
        line = ENGINE_REPORT_KIND_MAILBOX + '\t' + EscapeField(entry.madePath);
        break;
    case EngineReportEntry::Refused:
        line = ENGINE_REPORT_KIND_REFUSED + '\t' + EscapeField(entry.reason);
        break;
    }
    return line + '\n';
}

std::vector<EngineReportEntry> ParseEngineReport(const QByteArray& bytes) {
    std::vector<EngineReportEntry> entries;
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // what follows the last LF: empty, or a line cut short
    for (const QByteArray& line : std::as_const(lines)) {
        const QList<QByteArray> fields = line.split('\t');
        EngineReportEntry entry;
        // Each kind needs at least its own count of fields, and further fields are ignored.
        // fields[0] always exists, since split yields one element even for an empty line, so an
        // empty line or one of an unknown kind falls through to the continue.
        if (fields[0] == ENGINE_REPORT_KIND_REFUSED && fields.size() >= 2) {
            entry.kind = EngineReportEntry::Refused;
            entry.reason = UnescapeField(fields[1]);
        } else if (fields[0] == ENGINE_REPORT_KIND_FOLDER && fields.size() >= 4) {
            entry.kind = EngineReportEntry::FolderNotMade;
            entry.askedPath = UnescapeField(fields[1]);
            entry.placedIn = UnescapeField(fields[2]);
            entry.reason = UnescapeField(fields[3]);
        } else if (fields[0] == ENGINE_REPORT_KIND_NO_FOLDER && fields.size() >= 3) {
            entry.kind = EngineReportEntry::NoFolder;
            entry.askedPath = UnescapeField(fields[1]);
            entry.reason = UnescapeField(fields[2]);
        } else if (fields[0] == ENGINE_REPORT_KIND_MAILBOX && fields.size() >= 2) {
            entry.kind = EngineReportEntry::MailboxMade;
            entry.madePath = UnescapeField(fields[1]);
        } else if (fields[0] == ENGINE_REPORT_KIND_ITEM && fields.size() >= 2) {
            entry.kind = EngineReportEntry::ItemNotWritten;
            entry.reason = UnescapeField(fields[1]);
        } else if (fields[0] == ENGINE_REPORT_KIND_PART && fields.size() >= 3) {
            entry.kind = EngineReportEntry::PartMissing;
            entry.part = UnescapeField(fields[1]);
            entry.reason = UnescapeField(fields[2]);
        } else {
            continue;
        }
        entries.push_back(entry);
    }
    return entries;
}
