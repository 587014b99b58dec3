// The contact writer: "Migrated Address Book", made with the first contact, gets one entry per
// contact record, with one field per labelled line of the contact text.
#include "AddressBook.h"

#include "ContactTextReader.h"
#include "EngineDlg.h"
#include "ExchangeFileReader.h"
#include "GWAccount.h"
#include "GWAddressBook.h"
#include "GWAddressBookCollection.h"
#include "GWAddressBookEntry.h"
#include "GWEntryCollection.h"
#include "GWEntryField.h"
#include "GWEntryFieldCollection.h"
#include "GWFieldDefinition.h"
#include "GWFieldDefinitionCollection.h"
#include "GuardedCall.h"
#include "ItemWriters.h"

namespace {
// The carriage return and line feed, which StripTrailing removes from the end of each line the
// reader returns, in any order and number.
const QString kLineEnds = QStringLiteral("\r\n");

// Chops one character at a time while the last one is any of `characters`, so "abc\r\n\n" becomes
// "abc" and a text made only of those characters becomes empty.
QString StripTrailing(QString text, const QString& characters) {
    while (!text.isEmpty() && characters.contains(text.back()))
        text.chop(1);
    return text;
}

// Strips the blank (0x20) alone, not other white space.
QString StripBlanks(const QString& text) {
    // The two indexes close in from both ends: "  Job Title " gives "Job Title", and a text of
    // blanks alone gives an empty string once begin reaches end.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

// Pairs each label as written in the contact text with the field name the entry gets. The table is
// built once, on the first call. The blank after "Name" does not reach the entry, because
// ReadContactLine strips blanks after mapping.
const std::vector<ContactLabel>& ContactLabelMap() {
    static const std::vector<ContactLabel> map = {
        {QStringLiteral("Full Name"), QStringLiteral("Name ")},
        {QStringLiteral("First Name"), QStringLiteral("First Name")},
        {QStringLiteral("Middle Initial"), QStringLiteral("Middle Name")},
        {QStringLiteral("Last Name"), QStringLiteral("Last Name")},
        {QStringLiteral("Mail Address"), QStringLiteral("E-Mail Address")},
        {QStringLiteral("Mail Addresses"), QStringLiteral("E-Mail Addresses")},
        {QStringLiteral("Office Phone Number"), QStringLiteral("Office Phone Number")},
        {QStringLiteral("Phone Number"), QStringLiteral("Home Phone Number")},
        {QStringLiteral("Company Name"), QStringLiteral("Organization")},
        {QStringLiteral("Job Title"), QStringLiteral("Title")},
        {QStringLiteral("Department"), QStringLiteral("Department")},
        {QStringLiteral("Cell Phone Number"), QStringLiteral("Mobile Phone")},
        {QStringLiteral("Office Fax Phone Number"), QStringLiteral("Fax Number")},
        {QStringLiteral("Comment"), QStringLiteral("Comments")},
    };
    return map;
}

// Ignores case and the blanks at either end, and the first match wins: " job title" gives "Title".
// On no match *fieldName is left untouched and the caller keeps its own label.
bool MapContactLabel(const QString& label, QString* fieldName) {
    const QString key = StripBlanks(label);
    for (const ContactLabel& entry : ContactLabelMap()) {
        if (entry.label.compare(key, Qt::CaseInsensitive) == 0) {
            *fieldName = entry.fieldName;
            return true;
        }
    }
    return false;
}

// Returns false only when the reader has no line left. The split is at the first colon, so "Mail
// Address: a@b: x" gives the label "Mail Address" and the value "a@b: x" once stripped.
bool ReadContactLine(CContactTextReader& reader, QString* label, int* fieldType, QString* value) {
    QString line;
    if (!reader.ReadLine(&line))
        return false;
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // A line without a colon has neither label nor value; the caller passes over it.
    *label = colon < 0 ? QString() : line.left(colon);
    *value = colon < 0 ? QString() : StripTrailing(line.mid(colon + 1), kLineEnds);
    // An opening label followed by the start marker begins a multi-line comment. The lines that
    // follow, up to the end marker or the end of the text, are each trimmed and joined with
    // CONTACT_COMMENT_LINE_END. The marker line is consumed, and the label then maps through the
    // table like any other.
    if (label->compare(CONTACT_COMMENT_OPEN_LABEL, Qt::CaseInsensitive) == 0 &&
        value->compare(CONTACT_COMMENT_START_MARKER, Qt::CaseInsensitive) == 0) {
        value->clear();
        QString commentLine;
        while (reader.ReadLine(&commentLine)) {
            commentLine = StripBlanks(StripTrailing(commentLine, kLineEnds));
            if (commentLine.compare(CONTACT_COMMENT_END_MARKER, Qt::CaseInsensitive) == 0)
                break;
            *value += commentLine + CONTACT_COMMENT_LINE_END;
        }
    }
    // Mapping comes before stripping, so the blanks around both mapped and unmapped labels are
    // removed. Every field gets the same type.
    QString fieldName;
    if (MapContactLabel(*label, &fieldName))
        *label = fieldName;
    *label = StripBlanks(*label);
    *value = StripBlanks(*value);
    *fieldType = CONTACT_FIELD_TYPE;
    return true;
}

// Any failure counts as "not found", including a null book, a collection that cannot be read or a
// failed Find. The caller then tries to add the definition.
bool FindFieldDefinition(const std::shared_ptr<CGWAddressBook>& addressBook, const QString& name, int type) {
    if (!addressBook)
        return false;
    std::shared_ptr<CGWFieldDefinitionCollection> definitions;
    if (GWFailed(GuardedCall([&] { return addressBook->GetFieldDefinitions(&definitions); })) || !definitions)
        return false;
    std::shared_ptr<CGWFieldDefinition> definition;
    const GWRESULT status = GuardedCall([&] {
        return definitions->Find(CGWVariant::FromString(name), CGWVariant::FromI4(type), &definition);
    });
    return GWSucceeded(status) && definition;
}

// Failures here are ignored. The field's own Add is still attempted, and it is that failure that
// gets recorded.
void AddFieldDefinition(const std::shared_ptr<CGWAddressBook>& addressBook, const QString& name, int type) {
    if (!addressBook)
        return;
    std::shared_ptr<CGWFieldDefinitionCollection> definitions;
    if (GWFailed(GuardedCall([&] { return addressBook->GetFieldDefinitions(&definitions); })) || !definitions)
        return;
    GuardedStep([&] {
        std::shared_ptr<CGWFieldDefinition> definition;
        definitions->Add(name, type, &definition);
    });
}

// The entry's fields come from the contact text file, and each problem goes into the shortfall
// without stopping the entry.
void FillEntryFromContactFile(const std::shared_ptr<CGWAddressBook>& addressBook,
                              const std::shared_ptr<CGWEntryFieldCollection>& fields,
                              const CEngineContactRecord& record, ItemShortfall* shortfall) {
    if (!fields)
        return;
    // The contact text holds every field but the name and the mail address: a record that names one
    // the engine cannot read goes without them, and says so.
    const QString named = !record.RtfBodyPath.IsEmpty() ? record.RtfBodyPath.Get()
                          : !record.BodyPath.IsEmpty()  ? record.BodyPath.Get()
                                                        : record.TextBodyPath.Get();
    // `named` only feeds the message; ChooseBodyFile decides which file is read. A record that
    // names no file at all is passed over without a shortfall.
    QString path;
    bool isRtf = false;
    if (!ChooseBodyFile(record.BodyPath.Get(), record.RtfBodyPath.Get(), record.TextBodyPath.Get(), &path,
                        &isRtf)) {
        if (shortfall && !named.isEmpty())
            shortfall->MissPart(QStringLiteral("its contact text ") + named, UnreadableFileReason(named));
        return;
    }
    CContactTextReader reader;
    if (!reader.Open(path)) {
        if (shortfall)
            shortfall->MissPart(QStringLiteral("its contact text ") + path, UnreadableFileReason(path));
        return;
    }
    QString label, value;
    int type = 0;
    // Lines with no label or no value are skipped, including colon-less lines. Each label gets a
    // field definition before its field is added. A field that fails is recorded, and reading goes
    // on with the next line.
    while (ReadContactLine(reader, &label, &type, &value)) {
        if (label.isEmpty() || value.isEmpty())
            continue;
        if (!FindFieldDefinition(addressBook, label, type))
            AddFieldDefinition(addressBook, label, type);
        // Starts as a failure, so a step that breaks off before Add returns still counts the field
        // as missing, with "adding it failed".
        GWRESULT status = GW_E_FAIL;
        QString failure = QStringLiteral("adding it failed");
        GuardedStep([&] {
            std::shared_ptr<CGWEntryField> field;
            status = fields->Add(label, type, CGWVariant::FromString(value), &field);
            if (GWFailed(status))
                failure = GWLastErrorText();
        });
        if (GWFailed(status) && shortfall)
            shortfall->MissPart(QStringLiteral("its field \"%1\"").arg(label), failure);
    }
}

// Returns false only when the entry itself could not be added. Trouble with its fields is recorded
// in the shortfall, and the entry still counts as written.
bool AddAddressBookEntry(const std::shared_ptr<CGWAddressBook>& addressBook,
                         const std::shared_ptr<CGWEntryCollection>& entries,
                         const CEngineContactRecord& record, ItemShortfall* shortfall) {
    if (!entries)
        return false;
    std::shared_ptr<CGWAddressBookEntry> entry;
    const GWRESULT status = GuardedCall([&] {
        return entries->Add(CGWVariant::FromString(record.FullName.Get()),
                            CGWVariant::FromString(record.MailAddress.Get()),
                            CGWVariant::FromString(ADDRESS_BOOK_ENTRY_KIND),
                            CGWVariant::FromI4(ADDRESS_BOOK_ENTRY_TYPE), &entry);
    });
    if (GWFailed(status) || !entry)
        return false;
    std::shared_ptr<CGWEntryFieldCollection> fields;
    // Two cases are told apart: the field collection cannot be had at all, or filling it broke off
    // partway.
    if (GWFailed(GuardedCall([&] { return entry->GetFields(&fields); })) || !fields) {
        if (shortfall)
            shortfall->MissPart(QStringLiteral("its fields"), GWLastErrorText());
    } else if (!GuardedStep([&] { FillEntryFromContactFile(addressBook, fields, record, shortfall); }) &&
               shortfall) {
        shortfall->MissPart(QStringLiteral("its fields"), QStringLiteral("filling them failed"));
    }
    return true;
}

// The migrated address book is made on the first contact and kept in m_pAddressBook for the later
// ones.
bool CEngineDlg::WriteContact(const CEngineContactRecord& record) {
    // A contact's attachments are never attached; its list and files go in every case.
    CAttachmentListConsumer attachmentList;
    if (!m_pAddressBook && m_pAccount) {
        std::shared_ptr<CGWAddressBookCollection> books;
        if (GWSucceeded(GuardedCall([&] { return m_pAccount->GetAddressBooks(&books); })) && books) {
            int32_t count = 0;
            const GWRESULT status = GuardedCall([&] { return books->GetCount(&count); });
            // A book is added only when the account already lists at least one. With a count of
            // zero, m_pAddressBook stays empty and the contact is refused below.
            if (GWSucceeded(status) && count > 0) {
                std::shared_ptr<CGWAddressBook> book;
                if (GWSucceeded(GuardedCall(
                        [&] { return books->Add(CGWVariant::FromString(MIGRATED_ADDRESS_BOOK), &book); })))
                    m_pAddressBook = book;
            }
        }
    }
    // Without an account the refusal says the engine is not logged in; otherwise it gives the
    // library's last error text.
    if (!m_pAddressBook)
        return RefuseItem(m_pAccount ? QStringLiteral("the address book \"%1\" could not be made: %2")
                                           .arg(MIGRATED_ADDRESS_BOOK, GWLastErrorText())
                                     : QStringLiteral("the engine is not logged in to a mailbox"));
    std::shared_ptr<CGWEntryCollection> entries;
    // The entry collection is fetched again for each contact, not kept alongside the book.
    if (GWFailed(GuardedCall([&] { return m_pAddressBook->GetEntries(&entries); })) || !entries)
        return RefuseItem(GWLastErrorText());
    if (!AddAddressBookEntry(m_pAddressBook, entries, record, &m_itemShortfall))
        return RefuseItem(GWLastErrorText());
    return true;
}
