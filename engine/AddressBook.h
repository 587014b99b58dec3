#pragma once
// Address-book entries from contacts: the entry of one contact record, its fields from the contact
// text in the contact's body file, and the field definitions they need.
#include "ContactTextMarkers.h"

#include <QString>

#include <memory>
#include <vector>

class CContactTextReader;
class CGWAddressBook;
class CGWEntryCollection;
class CGWEntryFieldCollection;
struct CEngineContactRecord;
struct ItemShortfall;

inline const QString MIGRATED_ADDRESS_BOOK = QStringLiteral("Migrated Address Book");
inline const QString ADDRESS_BOOK_ENTRY_KIND = QStringLiteral("other");
constexpr int32_t ADDRESS_BOOK_ENTRY_TYPE = 1;
constexpr int32_t CONTACT_FIELD_TYPE = 1;
// The label text before the colon of the line that opens the comment block.
inline const QString CONTACT_COMMENT_OPEN_LABEL = QStringLiteral("Comment ");
// What the lines of a comment are joined with.
inline const QString CONTACT_COMMENT_LINE_END = QStringLiteral("\n\r");

struct ContactLabel {
    QString label;
    QString fieldName;
};
// The labels of the contact text that get another field name, in the order they are tried.
const std::vector<ContactLabel>& ContactLabelMap();

// Adds the contact's entry to the collection and fills its fields; true when the entry was added.
// The fields it could not fill go into `shortfall`.
bool AddAddressBookEntry(const std::shared_ptr<CGWAddressBook>& addressBook,
                         const std::shared_ptr<CGWEntryCollection>& entries,
                         const CEngineContactRecord& record, ItemShortfall* shortfall = nullptr);
// One field per labelled line of the contact text. A contact text the record names that cannot be
// read, and each field that could not be added, go into `shortfall`.
void FillEntryFromContactFile(const std::shared_ptr<CGWAddressBook>& addressBook,
                              const std::shared_ptr<CGWEntryFieldCollection>& fields,
                              const CEngineContactRecord& record, ItemShortfall* shortfall = nullptr);
// One logical line: label (mapped), field type and value; false at the end of the text.
bool ReadContactLine(CContactTextReader& reader, QString* label, int* fieldType, QString* value);
// True and the field name when `label` is one of ContactLabelMap.
bool MapContactLabel(const QString& label, QString* fieldName);
bool FindFieldDefinition(const std::shared_ptr<CGWAddressBook>& addressBook, const QString& name, int type);
void AddFieldDefinition(const std::shared_ptr<CGWAddressBook>& addressBook, const QString& name, int type);
