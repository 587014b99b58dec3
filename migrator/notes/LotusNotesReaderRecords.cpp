// CLotusNotesReader: the record readers. Each field is read by itself through the item value
// readers, which never fail; the attachment list is read once per call and serves both the record
// and the caller's lists.
#include "ItemValueReaders.h"
#include "LotusNotesReader.h"

// Each field comes from its own item, so a missing item costs only that field. The sender is cut
// to a common name and the recipients to addresses before they are stored.
CalendarRecord CLotusNotesReader::ReadCalendarEntry(LNDocument document, QStringList* names,
                                                    QStringList* sizes) {
    CalendarRecord record;
    record.Subject = GetTextItemText("Subject", document);
    record.From = NameToCommonName(GetTextItemText("From", document));
    record.SendTo = NameToAddress(GetTextItemText("SendTo", document));
    record.Location = GetTextItemText("Location", document);
    record.Start = GetDatetimesItemText("STARTDATETIME", document);
    record.End = GetDatetimesItemText("EndDateTime", document);
    record.Attachments = GetAttachmentList(document, names, sizes);
    return record;
}

// Takes the same fields as a calendar entry, except that a due date from "DueDate" stands in for
// the location and the end.
TaskRecord CLotusNotesReader::ReadTask(LNDocument document, QStringList* names, QStringList* sizes) {
    TaskRecord record;
    record.Subject = GetTextItemText("Subject", document);
    record.From = NameToCommonName(GetTextItemText("From", document));
    record.SendTo = NameToAddress(GetTextItemText("SendTo", document));
    record.Start = GetDatetimesItemText("STARTDATETIME", document);
    record.Due = GetDatetimesItemText("DueDate", document);
    record.Attachments = GetAttachmentList(document, names, sizes);
    return record;
}

// A journal entry keeps no recipients. Its dates are the creation time and the diary date.
JournalRecord CLotusNotesReader::ReadJournalEntry(LNDocument document, QStringList* names,
                                                  QStringList* sizes) {
    JournalRecord record;
    record.Subject = GetTextItemText("Subject", document);
    record.From = NameToCommonName(GetTextItemText("From", document));
    record.TimeCreated = GetDatetimesItemText("TimeCreated", document);
    record.DiaryDate = GetDatetimesItemText("DiaryDate", document);
    record.Attachments = GetAttachmentList(document, names, sizes);
    record.Categories = GetTextItemText("Categories", document);
    return record;
}

// `unread` goes to every reader of the contact, including the attachment list and the rich-text
// comment. The preview calls this with three arguments.
ContactRecord CLotusNotesReader::ReadContact(LNDocument document, QStringList* names, QStringList* sizes,
                                             UnreadValues* unread) {
    ContactRecord record;
    record.From = NameToCommonName(GetTextItemText("From", document, unread));
    // Each entry of TEXT_FIELDS pairs an item name, kept as a Latin-1 string, with a pointer to
    // the record member that receives its text. A new field therefore needs only a new entry
    // there.
    for (const ContactRecord::TextField& field : ContactRecord::TEXT_FIELDS) {
        const QString item = QString::fromLatin1(field.item);
        // Address books keep these two as dates: their date text goes in the contact text.
        const bool mayBeDate =
            field.member == &ContactRecord::Birthday || field.member == &ContactRecord::Anniversary;
        record.*field.member = mayBeDate ? GetTextOrDatetimesItemText(item, document, unread)
                                         : GetTextItemText(item, document, unread);
    }
    record.Attachments = GetAttachmentList(document, names, sizes, unread);
    record.Comment = GetRichTextItemText("Comment", document, unread);
    return record;
}

// For mail only the attachment lists are read. The text of a mail preview comes from reading the
// body, and this function returns nothing of the message.
void CLotusNotesReader::ReadMailMessage(LNDocument document, QStringList* names, QStringList* sizes) {
    SetErrorText(QString());
    GetAttachmentList(document, names, sizes);
}
