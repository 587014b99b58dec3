#pragma once
// The fields of one address-book entry, kept in the order they were added. A field can only be
// added when its address book defines a field of that name and type.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWEntryField;

class CGWEntryFieldCollection : public CGWObject {
public:
    // `id` is the entry.
    CGWEntryFieldCollection(std::shared_ptr<CGWStore> store, int64_t id, int64_t addressBookId)
        : CGWObject(std::move(store), id), m_addressBookId(addressBookId) {}

    // A text field (GW_FIELD_TYPE_TEXT) takes a string value.
    GWRESULT Add(const QString& name, int32_t type, const CGWVariant& value,
                 std::shared_ptr<CGWEntryField>* field);

private:
    int64_t m_addressBookId;
};
