#pragma once
// The entries of one address book, kept in the order they were added.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWAddressBookEntry;

class CGWEntryCollection : public CGWObject {
public:
    // `id` is the address book.
    using CGWObject::CGWObject;

    // A new entry: display name, e-mail address and kind are strings, the type a 32-bit integer.
    GWRESULT Add(const CGWVariant& displayName, const CGWVariant& emailAddress, const CGWVariant& kind,
                 const CGWVariant& type, std::shared_ptr<CGWAddressBookEntry>* entry);
};
