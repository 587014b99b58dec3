#pragma once
// Item value readers: one item of a Notes document as our text or as a date, the list of a
// document's attachments, and the short forms of Notes hierarchical names. None of them fails: a
// missing or unreadable item gives an empty text (a date the current UTC time), so that one bad
// field never stops the reading of a document. A caller that must say what it could not read (a
// migration, which names it with its item) passes a list that each reader adds its failure to; the
// item list and the preview pass none.
#include "LNNotes.h"

#include <QList>
#include <QString>
#include <QStringList>

// A value a reader could not read: what it was (`its item "Subject"`), the library's message, and
// what the reader gave in its place ("sent empty"); a caller that sends something else in its place
// says so in `instead`.
struct UnreadValue {
    QString what;
    QString reason;
    QString instead;

    // "<what> could not be read: <reason>; <instead>"
    QString Text() const;
};
using UnreadValues = QList<UnreadValue>;

// The plain text of a rich-text item, read in the pieces the library delivers. A read that fails
// part way gives the text read before it.
QString GetRichTextItemText(const QString& itemName, LNDocument document, UnreadValues* unread = nullptr);
// The values of a text item joined with ";", with FlattenWhitespace applied.
QString GetTextItemText(const QString& itemName, LNDocument document, UnreadValues* unread = nullptr);
// The text forms of the values of a date/time item, joined with ";".
QString GetDatetimesItemText(const QString& itemName, LNDocument document, UnreadValues* unread = nullptr);
// For an item that documents keep as text or as dates (a contact's "Birthday"): GetDatetimesItemText
// of a date/time item, GetTextItemText of any other.
QString GetTextOrDatetimesItemText(const QString& itemName, LNDocument document,
                                   UnreadValues* unread = nullptr);
// The item's first value, or the current UTC time when it is missing or unreadable.
LNDatetime GetDatetimeItem(const QString& itemName, LNDocument document, UnreadValues* unread = nullptr);
// One line per attachment: its name, the size text and CR LF. The name has CR, LF and TAB replaced
// by blanks, so it cannot add lines. `names` and `sizes`, where given, receive each name and size
// text.
QString GetAttachmentList(LNDocument document, QStringList* names, QStringList* sizes,
                          UnreadValues* unread = nullptr);
// The library's message for whatever the last catch took: a status, a standard exception, else
// "an unknown failure". Call inside a catch block only.
QString CurrentFailureText();
// " Size :%d " with the size in bytes; sizes beyond the 32-bit range are shown as 2147483647.
QString AttachmentSizeText(LNSIZE size);
// A size as it is shown: never negative, at most 2147483647.
int ShownSize(LNSIZE size);

// TAB, the character 0x81, CR and LF each replaced by a blank.
QString FlattenWhitespace(const QString& text);
// CN=x/OU=y/O=z gives x/OU=y; any other name is returned unchanged.
QString NameToCommonName(const QString& name);
// CN=x/OU=y/O=z gives x/OU=y/z; "Name <address>" gives "<address>"; anything else unchanged.
QString NameToAddress(const QString& name);
