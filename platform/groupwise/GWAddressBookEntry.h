#pragma once
// One entry of an address book; its further data are its fields. The entry that an add hands out
// holds the entry's item: the entry, its fields and the field definitions added for them meanwhile
// are one transaction, which commits when that object is released (rolled back when any part of it
// failed), so an entry is in the store whole or not at all.
#include "GWObject.h"

#include <memory>

class CGWEntryFieldCollection;

class CGWAddressBookEntry : public CGWObject {
public:
    CGWAddressBookEntry(std::shared_ptr<CGWStore> store, int64_t id, int64_t addressBookId)
        : CGWObject(std::move(store), id), m_addressBookId(addressBookId) {}
    // The entry a create hands out: it owns the entry's open item.
    static std::shared_ptr<CGWAddressBookEntry> MakeItem(std::shared_ptr<CGWStore> store, int64_t id,
                                                         int64_t addressBookId);
    ~CGWAddressBookEntry() override;

    GWRESULT GetFields(std::shared_ptr<CGWEntryFieldCollection>* fields);

private:
    int64_t m_addressBookId;
    bool m_ownsItem = false;
};
