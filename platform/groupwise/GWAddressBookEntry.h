#pragma once
// One entry of an address book; its further data are its fields.
#include "GWObject.h"

#include <memory>

class CGWEntryFieldCollection;

class CGWAddressBookEntry : public CGWObject {
public:
    CGWAddressBookEntry(std::shared_ptr<CGWStore> store, int64_t id, int64_t addressBookId)
        : CGWObject(std::move(store), id), m_addressBookId(addressBookId) {}

    GWRESULT GetFields(std::shared_ptr<CGWEntryFieldCollection>* fields);

private:
    int64_t m_addressBookId;
};
