// CLotusNotesReader: the item migrators. Each turns one open document into one exchange record: it
// reads the item values, applies the date filter, detaches the attachments, writes the body file,
// fills a freshly cleared record and sends it through the engine link. Each sets the reader's m_item:
// its outcome, and the parts it goes without: a value that could not be read (and what went in its
// place), a value its record field cut, a body or an attachment that did not arrive. A failure of our
// Notes library outside the guarded spots leaves the migrator without sending; the item loop counts
// the item as not migrated.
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

const QString SENT_WITHOUT_DATE = QStringLiteral("sent without a date");

// The entries of a recipient list that name someone (a list may hold empty ones between two ";").
int RecipientCount(const QString& list) {
    int count = 0;
    for (const QString& entry : list.split(RECIPIENT_SEPARATOR))
        if (!entry.isEmpty())
            ++count;
    return count;
}

// The values of one item as its record takes them. Each value that cannot be read, and each one its
// record field cuts, is named in the item's reckoning with what went in its place, so the item
// counts as migrated without a part.
class CItemValues {
public:
    CItemValues(CLotusNotesReader& reader, const LNDocument& document)
        : m_reader(reader), m_document(document) {}

    void Name(const UnreadValues& unread, const QString& instead = QString()) {
        for (UnreadValue value : unread) {
            if (!instead.isEmpty())
                value.instead = instead;
            m_reader.m_item.missingParts << value.Text();
        }
    }

    QString Text(const char* item) {
        UnreadValues unread;
        const QString text = GetTextItemText(QString::fromLatin1(item), m_document, &unread);
        Name(unread);
        return text;
    }

    // The first value of a date/time item as a record date; 0 when the item has none.
    double Date(const char* item) {
        const QString name = QString::fromLatin1(item);
        UnreadValues unread;
        const QString text = GetDatetimesItemText(name, m_document, &unread);
        if (!unread.isEmpty()) {
            Name(unread, SENT_WITHOUT_DATE);
            return 0;
        }
        if (text.isEmpty())
            return 0;
        const LNDatetime value = GetDatetimeItem(name, m_document, &unread);
        Name(unread);
        QString why;
        const QDateTime date = LNDatetimeToOleDate(value, &why);
        if (!why.isEmpty())
            Name({{QStringLiteral("its item \"%1\"").arg(name), why,
                   date.isValid() ? QStringLiteral("sent as %1").arg(date.toString(Qt::ISODate))
                                  : SENT_WITHOUT_DATE}});
        return RecordDateValue(date);
    }

    // The document's creation or last modification time as a record date; 0 when it cannot be read.
    double DocumentTime(LNDatetime (LNNote::*time)() const, const QString& what) {
        try {
            return RecordDateValue(ComposeDateTime((m_document.*time)()));
        } catch (...) {
            Name({{what, CurrentFailureText(), SENT_WITHOUT_DATE}});
            return 0;
        }
    }

    // The date of the first value of a date/time item the document may well not have; false when it
    // has none or it cannot be read.
    bool OptionalDate(const char* item, QDateTime* date) {
        try {
            if (!m_document.HasItem(LNString(item)))
                return false;
            LNDatetimes values;
            m_document.GetItem(LNString(item), &values);
            if (values.GetCount() == 0)
                return false;
            *date = ComposeDate(values[0]);
            return true;
        } catch (...) {
            Name({{QStringLiteral("its item \"%1\"").arg(QString::fromLatin1(item)), CurrentFailureText(),
                   SENT_WITHOUT_DATE}});
            return false;
        }
    }

    // A value into its record field; one that does not fit is cut, and named.
    template <size_t N> void Put(RecordText<N>& field, const QString& value, const QString& what) {
        if (!field.Set(value))
            m_reader.m_item.missingParts << QStringLiteral("%1 cut to %2 of %3 characters")
                                                .arg(what)
                                                .arg(field.Length())
                                                .arg(value.size());
    }

    // A recipient list into its record field; the entries that do not fit are left out, and counted.
    template <size_t N> void PutList(RecordText<N>& field, const QString& list, const QString& which) {
        if (field.SetList(list, RECIPIENT_SEPARATOR))
            return;
        const int all = RecipientCount(list);
        m_reader.m_item.missingParts << QStringLiteral("%1 of %2 %3 did not fit")
                                            .arg(all - RecipientCount(field.Get()))
                                            .arg(all)
                                            .arg(which);
    }

private:
    CLotusNotesReader& m_reader;
    const LNDocument& m_document;
};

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
// created leaves the item to go without its body, which the account names (with `lostWithIt`, what
// else the file would have carried). A file that was created but could not be written leaves the
// item out: the error text is set and the failure goes on to the item loop, which counts the item as
// not migrated with its reason.
template <typename Record>
bool WriteBodyFile(CLotusNotesReader& reader, const BodyFileChoice& choice, const QString& text,
                   Record* record, const QString& lostWithIt = QString()) {
    const QString folder = reader.ExchangeFolder();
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
                << QStringLiteral("its body file %1 could not be created: %2").arg(path, createError) +
                       (lostWithIt.isEmpty() ? QString() : QStringLiteral("; ") + lostWithIt);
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

// Sends the record and takes the engine's answer into the item's reckoning: written whole, written
// without the parts the engine names, or not written with the engine's reason. Only a record that
// did not reach the engine gives false; a refused item is answered, and the folder goes on. A stop
// raised while the item's attachments were detached leaves the list short: such an item is not sent
// as if it were whole. It counts as stopped; the loop then ends on the raised flag.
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
    reader.m_pEngineLink->SendRecord(&record->Header, type);
    const EngineItemOutcome& answer = reader.m_pEngineLink->GetItemOutcome();
    switch (answer.kind) {
    case EngineItemOutcome::WrittenWithoutPart:
        for (const auto& [what, why] : answer.missingParts)
            item.missingParts << QStringLiteral("the engine could not carry %1: %2").arg(what, why);
        item.outcome = ITEM_OUTCOME_WRITTEN;
        return true;
    case EngineItemOutcome::Written:
        item.outcome = ITEM_OUTCOME_WRITTEN;
        return true;
    case EngineItemOutcome::NotWritten:
        item.reason = answer.reason.isEmpty() ? REASON_ENGINE_REFUSED
                                              : REASON_ENGINE_REFUSED + QStringLiteral(": ") + answer.reason;
        return true;
    case EngineItemOutcome::Unanswered:
        // Told apart from an item the engine refused: migrating it again may give it twice.
        item.reason = answer.reason + QStringLiteral(", so it may be in the mailbox");
        item.mayBeInMailbox = true;
        return false;
    case EngineItemOutcome::NotDelivered:
        break;
    }
    // An engine the run's stop ended (it did not answer) was stopped with the run: an item not sent
    // to it was not reached, as the run's Stop leaves it.
    if (reader.IsEngineEnded() && !reader.IsEngineGone()) {
        item.outcome = ITEM_OUTCOME_STOPPED;
        return false;
    }
    item.reason = reader.IsEngineGone()
                      ? REASON_ENGINE_GONE
                      : QStringLiteral("it could not be handed to the engine: ") + answer.reason;
    return false;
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
Record* StartItemRecord(CLotusNotesReader& reader, CItemValues& values, LNDocument document,
                        const QString& rtfText, const QString& plainText, const QString& subject,
                        const QString& from) {
    reader.WriteAttachmentDetails(document);
    Record* record = FreshRecord<Record>();
    const BodyFileChoice body = ChooseBodyFileByLength(rtfText, plainText);
    if (!WriteBodyFile(reader, body, body.rtf ? rtfText : plainText, record))
        return nullptr;
    values.Put(record->Subject, subject, QStringLiteral("subject"));
    values.Put(record->FromName, NameToCommonName(from), QStringLiteral("sender's name"));
    values.Put(record->FromAddress, NameToAddress(from), QStringLiteral("sender's address"));
    return record;
}

} // namespace

bool CLotusNotesReader::MigrateMailMessage(LNDocument document, int isRtf, QString rtfText,
                                           QString plainText) {
    CItemValues values(*this, document);
    const QString sendTo = values.Text("SendTo");
    const QString copyTo = values.Text("CopyTo");
    const QString blindCopyTo = values.Text("BlindCopyTo");
    const QString subject = values.Text("Subject");
    const QString from = values.Text("From");
    const double created = values.DocumentTime(&LNNote::GetCreated, QStringLiteral("its creation time"));
    const double lastModified =
        values.DocumentTime(&LNNote::GetLastModified, QStringLiteral("its last modification time"));
    QDateTime date;
    const double replyBy = values.OptionalDate("ReplyDate", &date) ? RecordDateValue(date) : 0;
    double originalModified = 0;
    // Only a mail whose date could be read is filtered.
    if (values.OptionalDate("OriginalModTime", &date)) {
        originalModified = RecordDateValue(date);
        if (!PassesDateFilter(*this, date))
            return true;
    }
    const QString deliveryPriority = values.Text("DeliveryPriority");
    const QString importance = values.Text("Importance");
    const QString returnReceipt = values.Text("ReturnReceipt");

    WriteAttachmentDetails(document);
    CEngineMailRecord* record = FreshRecord<CEngineMailRecord>();
    const BodyFileChoice body = ChooseMailBodyFile(isRtf);
    if (!WriteBodyFile(*this, body, body.rtf ? rtfText : plainText, record))
        return false;
    // The address and the name lists hold the same entries, so they keep the same ones.
    values.PutList(record->SendTo, sendTo, QStringLiteral("recipients"));
    record->SendToNames.SetList(sendTo, RECIPIENT_SEPARATOR);
    values.PutList(record->CopyTo, copyTo, QStringLiteral("copy recipients"));
    record->CopyToNames.SetList(copyTo, RECIPIENT_SEPARATOR);
    values.PutList(record->BlindCopyTo, blindCopyTo, QStringLiteral("blind copy recipients"));
    record->BlindCopyToNames.SetList(blindCopyTo, RECIPIENT_SEPARATOR);
    values.Put(record->Subject, subject, QStringLiteral("subject"));
    values.Put(record->FromName, NameToCommonName(from), QStringLiteral("sender's name"));
    values.Put(record->FromAddress, NameToAddress(from), QStringLiteral("sender's address"));
    record->Reserved = 0;
    record->Created = created;
    record->LastModified = lastModified;
    record->ReplyBy = replyBy;
    record->OriginalModified = originalModified;
    values.Put(record->DeliveryPriority, deliveryPriority, QStringLiteral("delivery priority"));
    values.Put(record->Importance, importance, QStringLiteral("importance"));
    values.Put(record->ReturnReceipt, returnReceipt, QStringLiteral("return receipt flag"));
    return SendItem(*this, record, ENGINE_RECORD_MAIL);
}

bool CLotusNotesReader::MigrateCalendarEntry(LNDocument document, int /*isRtf*/, QString rtfText,
                                             QString plainText) {
    CItemValues values(*this, document);
    const QString subject = values.Text("Subject");
    const QString from = values.Text("From");
    const QString sendTo = values.Text("SendTo");
    const QString location = values.Text("Location");
    const double start = values.Date("STARTDATETIME");
    const double end = values.Date("EndDateTime");
    const QString returnReceipt = values.Text("ReturnReceipt");
    const QString confidential = values.Text("OrgConfidential");
    if (!PassesDateFilter(*this, FilterDate(start)))
        return true;

    const auto record =
        StartItemRecord<CEngineAppointmentRecord>(*this, values, document, rtfText, plainText, subject, from);
    if (!record)
        return false;
    values.PutList(record->SendTo, sendTo, QStringLiteral("recipients"));
    values.Put(record->Location, location, QStringLiteral("location"));
    record->Start = start;
    record->End = end;
    values.Put(record->ReturnReceipt, returnReceipt, QStringLiteral("return receipt flag"));
    values.Put(record->OrgConfidential, confidential, QStringLiteral("confidentiality flag"));
    return SendItem(*this, record, ENGINE_RECORD_APPOINTMENT);
}

bool CLotusNotesReader::MigrateTask(LNDocument document, int /*isRtf*/, QString rtfText, QString plainText) {
    CItemValues values(*this, document);
    const QString subject = values.Text("Subject");
    const QString from = values.Text("From");
    const QString sendTo = values.Text("SendTo");
    const double start = values.Date("STARTDATETIME");
    const double due = values.Date("DueDate");
    if (!PassesDateFilter(*this, FilterDate(start)))
        return true;

    const auto record =
        StartItemRecord<CEngineTaskRecord>(*this, values, document, rtfText, plainText, subject, from);
    if (!record)
        return false;
    values.PutList(record->SendTo, sendTo, QStringLiteral("recipients"));
    record->Start = start;
    record->Due = due;
    return SendItem(*this, record, ENGINE_RECORD_TASK);
}

bool CLotusNotesReader::MigrateJournalEntry(LNDocument document, int /*isRtf*/, QString rtfText,
                                            QString plainText) {
    CItemValues values(*this, document);
    const QString subject = values.Text("Subject");
    const QString from = values.Text("From");
    // The filter tests the creation date: it becomes the date the migrated note carries.
    const double created = values.Date("TimeCreated");
    const double diaryDate = values.Date("DiaryDate");
    const double lastModified =
        values.DocumentTime(&LNNote::GetLastModified, QStringLiteral("its last modification time"));
    const QString categories = values.Text("Categories");
    if (!PassesDateFilter(*this, FilterDate(created)))
        return true;

    const auto record =
        StartItemRecord<CEngineNoteRecord>(*this, values, document, rtfText, plainText, subject, from);
    if (!record)
        return false;
    record->Created = created;
    record->DiaryDate = diaryDate;
    record->LastModified = lastModified;
    values.Put(record->Categories, categories, QStringLiteral("categories"));
    return SendItem(*this, record, ENGINE_RECORD_NOTE);
}

bool CLotusNotesReader::MigrateContact(LNDocument document, int /*isRtf*/, QString rtfText,
                                       QString plainText) {
    CItemValues values(*this, document);
    UnreadValues unread;
    const ContactRecord contact = ReadContact(document, nullptr, nullptr, &unread);
    values.Name(unread);
    WriteAttachmentDetails(document);
    // The engine consumes a contact's attachments without attaching them: an address-book entry
    // holds none. Nothing goes wrong, but the user is told where they stay.
    if (m_item.attachmentsListed > 0)
        m_item.remarks << QStringLiteral("its %1 stay in Notes: an address-book entry holds no attachments")
                              .arg(m_item.attachmentsListed == 1
                                       ? QStringLiteral("attachment")
                                       : QStringLiteral("%1 attachments").arg(m_item.attachmentsListed));
    CEngineContactRecord* record = FreshRecord<CEngineContactRecord>();
    const BodyFileChoice body = ChooseBodyFileByLength(rtfText, plainText);
    // The contact text directly followed by the body. Without its file every field but the name and
    // the mail address is lost.
    const QString content = FormatContactText(contact) + (body.rtf ? rtfText : plainText);
    const int fields = ContactTextFieldCount(contact);
    const QString lostWithIt =
        QStringLiteral("with it the %1 of its contact text did not arrive, only its name and mail address")
            .arg(fields == 1 ? QStringLiteral("1 field") : QStringLiteral("%1 fields").arg(fields));
    if (!WriteBodyFile(*this, body, content, record, lostWithIt))
        return false;
    values.Put(record->FullName, contact.FullName, QStringLiteral("full name"));
    values.Put(record->MailAddress, contact.MailAddress, QStringLiteral("mail address"));
    return SendItem(*this, record, ENGINE_RECORD_CONTACT);
}
