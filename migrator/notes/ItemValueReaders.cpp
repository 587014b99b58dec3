/*
 * Turns one item of a Notes document into text or a date, lists a document's attachments, and
 * shortens hierarchical names. Every reader catches all library failures itself and returns an
 * empty text (a date: the current UTC time). When the caller passes an `unread` list, NoteUnread
 * appends what was not read, the message from CurrentFailureText and what was given instead.
 * CurrentFailureText rethrows the exception in flight, so it only works inside a catch handler.
 */
#include "ItemValueReaders.h"

#include "LotusNotesReader.h"
#include "OsClock.h"

#include <climits>
#include <exception>

namespace {
const QString COMMON_NAME_PREFIX = QStringLiteral("CN=");
const QString ORGANISATION_PART = QStringLiteral("/O=");
const QString SENT_EMPTY = QStringLiteral("sent empty");

QString ItemWhat(const QString& itemName) {
    return QStringLiteral("its item \"%1\"").arg(itemName);
}

// Adds the failure the current catch took to `unread`, when there is one.
void NoteUnread(UnreadValues* unread, const QString& what, const QString& instead) {
    if (unread)
        unread->append({what, CurrentFailureText(), instead});
}
} // namespace

QString UnreadValue::Text() const {
    return QStringLiteral("%1 could not be read: %2; %3").arg(what, reason, instead);
}

// The bare rethrow sorts the active exception by type; with no exception in flight it ends the
// program through std::terminate.
QString CurrentFailureText() {
    try {
        throw;
    } catch (LNSTATUS status) {
        return NotesErrorMessage(status);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

QString GetRichTextItemText(const QString& itemName, LNDocument document, UnreadValues* unread) {
    QString result;
    try {
        const LNString name = ToLNString(itemName);
        if (!document.HasItem(name))
            return result;
        LNRichText richText;
        document.GetItem(name, &richText);
        LNRTCursor start;
        richText.GetCursor(&start);
        LNString text;
        // Any status other than LNWARN_MORE_TEXT means the one call already delivered the whole
        // text.
        if (richText.GetText(start, &text) != LNWARN_MORE_TEXT)
            return FromLNString(text);
        // More than one call delivers: read it again from the start, piece by piece, so that the
        // first piece is not taken twice.
        const LNRichText copy = richText;
        LNRTCursor end;
        copy.GetCursor(&start);
        copy.GetEndCursor(&end);
        LNSTATUS status;
        // Each GetText moves `start` to where its piece ended, so the pieces follow on without
        // overlap until the status stops asking for more.
        do {
            LNString piece;
            status = copy.GetText(start, end, &piece, &start);
            result += FromLNString(piece);
        } while (status == LNWARN_MORE_TEXT);
    } catch (...) {
        // `result` keeps the pieces appended before the failure, and the note counts them: 1200
        // characters read, then a failure, gives "sent as the 1200 characters read before it".
        NoteUnread(unread, ItemWhat(itemName),
                   result.isEmpty()
                       ? SENT_EMPTY
                       : QStringLiteral("sent as the %1 characters read before it").arg(result.size()));
    }
    return result;
}

QString GetTextItemText(const QString& itemName, LNDocument document, UnreadValues* unread) {
    try {
        const LNString name = ToLNString(itemName);
        if (!document.HasItem(name))
            return QString();
        LNText values;
        document.GetItem(name, &values);
        LNString text;
        // Values "a" and "b" become "a;b". FlattenWhitespace then turns TAB, CR and LF inside any
        // value into blanks, so a value cannot break the line it is written on.
        values.GetText(&text, ";");
        return FlattenWhitespace(FromLNString(text));
    } catch (...) {
        NoteUnread(unread, ItemWhat(itemName), SENT_EMPTY);
        return QString();
    }
}

QString GetDatetimesItemText(const QString& itemName, LNDocument document, UnreadValues* unread) {
    try {
        const LNString name = ToLNString(itemName);
        if (!document.HasItem(name))
            return QString();
        LNDatetimes values;
        document.GetItem(name, &values);
        LNString text;
        values.GetText(&text, ";");
        return QString::fromLocal8Bit(text.GetBytes());
    } catch (...) {
        NoteUnread(unread, ItemWhat(itemName), SENT_EMPTY);
        return QString();
    }
}

QString GetTextOrDatetimesItemText(const QString& itemName, LNDocument document, UnreadValues* unread) {
    // Starting at NONE means a failed type lookup falls through to the text reader.
    LNITEMTYPE type = LNITEMTYPE_NONE;
    try {
        type = document.GetItemType(ToLNString(itemName));
    } catch (...) {
        // The text reader meets the same failure and names it.
    }
    return type == LNITEMTYPE_DATETIMES ? GetDatetimesItemText(itemName, document, unread)
                                        : GetTextItemText(itemName, document, unread);
}

LNDatetime GetDatetimeItem(const QString& itemName, LNDocument document, UnreadValues* unread) {
    try {
        const LNString name = ToLNString(itemName);
        if (document.HasItem(name)) {
            LNDatetimes values;
            document.GetItem(name, &values);
            // Only the first value of a multi-value item is used.
            return values[0];
        }
    } catch (...) {
        NoteUnread(unread, ItemWhat(itemName), QStringLiteral("sent as the time of the migration"));
    }
    // The fallback date is the current clock in UTC, set to whole seconds with zero hundredths. A
    // failure in either setter is ignored, and the date is returned as far as it was set.
    const QDateTime now = CurrentDateTimeUtc().toUTC();
    LNDatetime result;
    try {
        result.SetDate(now.date().month(), now.date().day(), now.date().year());
        result.SetTime(now.time().hour(), now.time().minute(), now.time().second(), 0);
    } catch (...) {
    }
    return result;
}

int ShownSize(LNSIZE size) {
    // Clamps to the int range: -5 gives 0, and 3000000000 gives 2147483647.
    return size < 0 ? 0 : size > INT_MAX ? INT_MAX : int(size);
}

QString AttachmentSizeText(LNSIZE size) {
    return QStringLiteral(" Size :%1 ").arg(ShownSize(size));
}

QString GetAttachmentList(LNDocument document, QStringList* names, QStringList* sizes, UnreadValues* unread) {
    LNAttachmentArray attachments;
    try {
        document.GetAttachments(&attachments);
    } catch (...) {
        NoteUnread(unread, QStringLiteral("its attachment list"), SENT_EMPTY);
        return QString();
    }
    QString result;
    // Each attachment has its own try, so a failure drops only that attachment's line and the loop
    // goes on.
    for (LNINT i = 0; i < attachments.GetCount(); ++i) {
        try {
            const LNAttachment attachment = attachments[i];
            QString name = FromLNString(attachment.GetAttachmentName());
            name.replace('\r', ' ').replace('\n', ' ').replace('\t', ' ');
            if (names)
                names->append(name);
            const LNSIZE size = attachment.GetFileSize();
            result += name;
            const QString sizeText = AttachmentSizeText(size);
            if (sizes)
                sizes->append(sizeText);
            result += sizeText + QStringLiteral("\r\n");
        } catch (...) {
            // The position is one-based in the note: the first attachment is "attachment 1".
            NoteUnread(unread, QStringLiteral("attachment %1 of its attachment list").arg(i + 1),
                       QStringLiteral("left out of the list"));
        }
    }
    return result;
}

QString FlattenWhitespace(const QString& text) {
    QString result = text;
    result.replace(QChar(0x09), QChar(' '));
    result.replace(QChar(0x81), QChar(' '));
    result.replace(QChar(0x0D), QChar(' '));
    result.replace(QChar(0x0A), QChar(' '));
    return result;
}

QString NameToCommonName(const QString& name) {
    // Only a name starting with "CN=" and containing "/O=" is shortened. "CN=A/OU=B/O=C" is cut
    // before "/O=" to "CN=A/OU=B", then loses "CN=" to give "A/OU=B". remove() drops every "CN="
    // in the kept part, not only the prefix.
    if (!name.startsWith(COMMON_NAME_PREFIX) || !name.contains(ORGANISATION_PART))
        return name;
    QString result = name.left(name.indexOf(ORGANISATION_PART));
    result.remove(COMMON_NAME_PREFIX);
    return result;
}

QString NameToAddress(const QString& name) {
    // "CN=A/OU=B/O=C" becomes "A/OU=B/C".
    if (name.startsWith(COMMON_NAME_PREFIX) && name.contains(ORGANISATION_PART)) {
        QString result = name;
        result.remove(COMMON_NAME_PREFIX);
        result.replace(ORGANISATION_PART, QStringLiteral("/"));
        return result;
    }
    // Uses the first '<' and the first '>'. "X <a@b>" gives "<a@b>" with its brackets, and a '>'
    // before the '<' leaves the name unchanged.
    const qsizetype open = name.indexOf('<');
    const qsizetype close = name.indexOf('>');
    if (open >= 0 && close > open)
        return name.mid(open, close - open + 1);
    return name;
}
