// CLotusNotesReader: the item migrators. Each turns one open document into one exchange record: it
// reads the item values, applies the date filter, detaches the attachments, writes the body file,
// fills a freshly cleared record and sends it through the engine link. Each sets the reader's m_item:
// its outcome, and the parts it goes without. A failure of our Notes library outside the guarded
// spots leaves the migrator without sending; the item loop counts the item as not migrated.
#include "ContactText.h"
#include "EngineLink.h"
#include "ExchangeFileWriter.h"
#include "ItemValueReaders.h"
#include "LotusNotesReader.h"
#include "NotesDates.h"

#include <memory>

namespace {

// Recipient lists are the item's values joined by this; a list too long for its array is cut
// between two entries, so no address arrives cut short.
constexpr QChar RECIPIENT_SEPARATOR = u';';

QString Text(const char* item, const LNDocument& document) {
    return GetTextItemText(QString::fromLatin1(item), document);
}

// The date of an item: 0 when its date text is empty, else its first value as a record date.
double ItemDate(const char* item, const LNDocument& document) {
    const QString name = QString::fromLatin1(item);
    if (GetDatetimesItemText(name, document).isEmpty())
        return 0;
    return RecordDateValue(LNDatetimeToOleDate(GetDatetimeItem(name, document)));
}

// The first value of a date/time item, its date only. A missing or unreadable item reaches the caller.
QDateTime FirstValueDate(const char* item, const LNDocument& document) {
    LNDatetimes values;
    document.GetItem(LNString(item), &values);
    return ComposeDate(values[0]);
}

// True when the item passes the date filter; otherwise it is counted as left out by the options.
bool PassesDateFilter(CLotusNotesReader& reader, const QDateTime& date) {
    if (!reader.m_pDateFilter || reader.m_pDateFilter->mode == DATE_FILTER_NONE)
        return true;
    if (reader.IsDateInFilter(date))
        return true;
    reader.m_item.outcome = ITEM_OUTCOME_LEFT_OUT;
    return false;
}

// Writes the chosen body text into its file in the exchange folder; the path goes into the record
// only when the file was written. A path too long for the record's field is never sent cut short:
// false with the reader's error text set, and the item must not be sent. A file that cannot be
// created leaves the item to go without its body, which the account names. A file that was created
// but could not be written leaves the item out: the error text is set and the failure goes on to the
// item loop, which counts the item as not migrated with its reason.
template <typename Record>
bool WriteBodyFile(CLotusNotesReader& reader, const BodyFileChoice& choice, const QString& text,
                   Record* record) {
    const QString& folder = reader.m_strTempFolder;
    if (folder.isEmpty())
        return true;
    const QString path = folder + choice.fileName;
    QString error;
    if (!FitsField<decltype(record->TextBodyPath)>(path, QStringLiteral("The body file's path"), &error)) {
        reader.SetErrorText(error);
        reader.m_item.outcome = ITEM_OUTCOME_NOT_MIGRATED;
        reader.m_item.reason = error;
        return false;
    }
    try {
        QString createError;
        if (!WriteUnicodeFile(path, text, &createError)) {
            reader.m_item.missingParts
                << QStringLiteral("its body file %1 could not be created: %2").arg(path, createError);
            return true;
        }
    } catch (const BodyFileWriteError& failure) {
        reader.SetErrorText(
            QStringLiteral("The body file %1 could not be written (%2); the item was left out.")
                .arg(failure.path, failure.reason));
        throw;
    }
    if (choice.rtf)
        record->RtfBodyPath.Set(path);
    else
        record->TextBodyPath.Set(path);
    return true;
}

// A stop raised while the item's attachments were detached leaves the list short: such an item is
// not sent as if it were whole. It counts as stopped; the loop then ends on the raised flag.
template <typename Record> bool SendItem(CLotusNotesReader& reader, Record* record, quint16 type) {
    record->Header.Size = int32_t(sizeof(Record));
    ItemReckoning& item = reader.m_item;
    if (reader.m_bCancel) {
        item.outcome = ITEM_OUTCOME_STOPPED;
        return true;
    }
    item.outcome = ITEM_OUTCOME_NOT_MIGRATED;
    if (!reader.m_pEngineLink) {
        item.reason = QStringLiteral("there is no engine to write it");
        return false;
    }
    if (!reader.m_pEngineLink->SendRecord(&record->Header, type)) {
        item.reason = reader.IsEngineGone() ? REASON_ENGINE_GONE : REASON_ENGINE_REFUSED;
        return false;
    }
    item.outcome = ITEM_OUTCOME_WRITTEN;
    return true;
}

// The record an item is filled into: one per record type and thread, kept from item to item and
// cleared as fresh each time at the cost of what the item before wrote into it, where a new one
// would clear its whole size (923,218 bytes for a mail) for every item.
template <typename Record> Record* FreshRecord() {
    thread_local EngineRecordBuffer<Record> kept;
    thread_local std::unique_ptr<Record> fallback; // only when no memory of its own could be had
    if (kept.Get()) {
        ClearItemRecord(kept.Get());
        return kept.Get();
    }
    if (!fallback)
        fallback = std::make_unique<Record>();
    else
        ClearItemRecord(fallback.get());
    return fallback.get();
}

// How a calendar entry, a task and a journal entry begin once the date filter let them pass: the
// attachments detached and listed, a fresh record with its body file chosen by length, and the
// subject and sender that all three carry. Null when the body file's path does not fit the record.
template <typename Record>
Record* StartItemRecord(CLotusNotesReader& reader, LNDocument document, const QString& rtfText,
                        const QString& plainText, const QString& subject, const QString& from) {
    reader.WriteAttachmentDetails(document);
    Record* record = FreshRecord<Record>();
    const BodyFileChoice body = ChooseBodyFileByLength(rtfText, plainText);
    if (!WriteBodyFile(reader, body, body.rtf ? rtfText : plainText, record))
        return nullptr;
    record->Subject.Set(subject);
    record->FromName.Set(NameToCommonName(from));
    record->FromAddress.Set(NameToAddress(from));
    return record;
}

} // namespace

bool CLotusNotesReader::MigrateMailMessage(LNDocument document, int isRtf, QString rtfText,
                                           QString plainText) {
    const QString sendTo = Text("SendTo", document);
    const QString copyTo = Text("CopyTo", document);
    const QString blindCopyTo = Text("BlindCopyTo", document);
    const QString subject = Text("Subject", document);
    const QString from = Text("From", document);
    double created = 0, lastModified = 0, replyBy = 0, originalModified = 0;
    try {
        created = RecordDateValue(ComposeDateTime(document.GetCreated()));
    } catch (...) {
        created = 0;
    }
    try {
        lastModified = RecordDateValue(ComposeDateTime(document.GetLastModified()));
    } catch (...) {
        lastModified = 0;
    }
    try {
        replyBy = RecordDateValue(FirstValueDate("ReplyDate", document));
    } catch (...) {
        replyBy = 0;
    }
    try {
        const QDateTime original = FirstValueDate("OriginalModTime", document);
        originalModified = RecordDateValue(original);
        // Only a mail whose date could be read is filtered.
        if (!PassesDateFilter(*this, original))
            return true;
    } catch (...) {
        originalModified = 0;
    }
    const QString deliveryPriority = Text("DeliveryPriority", document);
    const QString importance = Text("Importance", document);
    const QString returnReceipt = Text("ReturnReceipt", document);

    WriteAttachmentDetails(document);
    CEngineMailRecord* record = FreshRecord<CEngineMailRecord>();
    const BodyFileChoice body = ChooseMailBodyFile(isRtf);
    if (!WriteBodyFile(*this, body, body.rtf ? rtfText : plainText, record))
        return false;
    record->SendTo.SetList(sendTo, RECIPIENT_SEPARATOR);
    record->SendToNames.SetList(sendTo, RECIPIENT_SEPARATOR);
    record->CopyTo.SetList(copyTo, RECIPIENT_SEPARATOR);
    record->CopyToNames.SetList(copyTo, RECIPIENT_SEPARATOR);
    record->BlindCopyTo.SetList(blindCopyTo, RECIPIENT_SEPARATOR);
    record->BlindCopyToNames.SetList(blindCopyTo, RECIPIENT_SEPARATOR);
    record->Subject.Set(subject);
    record->FromName.Set(NameToCommonName(from));
    record->FromAddress.Set(NameToAddress(from));
    record->Reserved = 0;
    record->Created = created;
    record->LastModified = lastModified;
    record->ReplyBy = replyBy;
    record->OriginalModified = originalModified;
    record->DeliveryPriority.Set(deliveryPriority);
    record->Importance.Set(importance);
    record->ReturnReceipt.Set(returnReceipt);
    return SendItem(*this, record, ENGINE_RECORD_MAIL);
}

bool CLotusNotesReader::MigrateCalendarEntry(LNDocument document, int /*isRtf*/, QString rtfText,
                                             QString plainText) {
    const QString subject = Text("Subject", document);
    const QString from = Text("From", document);
    const QString sendTo = Text("SendTo", document);
    const QString location = Text("Location", document);
    const double start = ItemDate("STARTDATETIME", document);
    const double end = ItemDate("EndDateTime", document);
    const QString returnReceipt = Text("ReturnReceipt", document);
    const QString confidential = Text("OrgConfidential", document);
    if (!PassesDateFilter(*this, FilterDate(start)))
        return true;

    const auto record =
        StartItemRecord<CEngineAppointmentRecord>(*this, document, rtfText, plainText, subject, from);
    if (!record)
        return false;
    record->SendTo.SetList(sendTo, RECIPIENT_SEPARATOR);
    record->Location.Set(location);
    record->Start = start;
    record->End = end;
    record->ReturnReceipt.Set(returnReceipt);
    record->OrgConfidential.Set(confidential);
    return SendItem(*this, record, ENGINE_RECORD_APPOINTMENT);
}

bool CLotusNotesReader::MigrateTask(LNDocument document, int /*isRtf*/, QString rtfText, QString plainText) {
    const QString subject = Text("Subject", document);
    const QString from = Text("From", document);
    const QString sendTo = Text("SendTo", document);
    const double start = ItemDate("STARTDATETIME", document);
    const double due = ItemDate("DueDate", document);
    if (!PassesDateFilter(*this, FilterDate(start)))
        return true;

    const auto record =
        StartItemRecord<CEngineTaskRecord>(*this, document, rtfText, plainText, subject, from);
    if (!record)
        return false;
    record->SendTo.SetList(sendTo, RECIPIENT_SEPARATOR);
    record->Start = start;
    record->Due = due;
    return SendItem(*this, record, ENGINE_RECORD_TASK);
}

bool CLotusNotesReader::MigrateJournalEntry(LNDocument document, int /*isRtf*/, QString rtfText,
                                            QString plainText) {
    const QString subject = Text("Subject", document);
    const QString from = Text("From", document);
    // The filter tests the creation date: it becomes the date the migrated note carries.
    const double created = ItemDate("TimeCreated", document);
    const double diaryDate = ItemDate("DiaryDate", document);
    const double lastModified = RecordDateValue(ComposeDateTime(document.GetLastModified()));
    const QString categories = Text("Categories", document);
    if (!PassesDateFilter(*this, FilterDate(created)))
        return true;

    const auto record =
        StartItemRecord<CEngineNoteRecord>(*this, document, rtfText, plainText, subject, from);
    if (!record)
        return false;
    record->Created = created;
    record->DiaryDate = diaryDate;
    record->LastModified = lastModified;
    record->Categories.Set(categories);
    return SendItem(*this, record, ENGINE_RECORD_NOTE);
}

bool CLotusNotesReader::MigrateContact(LNDocument document, int /*isRtf*/, QString rtfText,
                                       QString plainText) {
    const ContactRecord contact = ReadContact(document, nullptr, nullptr);
    try {
        WriteAttachmentDetails(document);
    } catch (...) {
    }
    // The engine consumes a contact's attachments without attaching them: an address-book entry
    // holds none. Nothing goes wrong, but the user is told where they stay.
    if (m_item.attachmentsListed > 0)
        m_item.remarks << QStringLiteral("its %1 stay in Notes: an address-book entry holds no attachments")
                              .arg(m_item.attachmentsListed == 1
                                       ? QStringLiteral("attachment")
                                       : QStringLiteral("%1 attachments").arg(m_item.attachmentsListed));
    CEngineContactRecord* record = FreshRecord<CEngineContactRecord>();
    const BodyFileChoice body = ChooseBodyFileByLength(rtfText, plainText);
    // The contact text directly followed by the body.
    const QString content = FormatContactText(contact) + (body.rtf ? rtfText : plainText);
    if (!WriteBodyFile(*this, body, content, record))
        return false;
    record->FullName.Set(contact.FullName);
    record->MailAddress.Set(contact.MailAddress);
    return SendItem(*this, record, ENGINE_RECORD_CONTACT);
}
