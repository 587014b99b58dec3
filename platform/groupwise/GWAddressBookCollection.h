#pragma once
// The address books an account lists. Names are compared without regard to case and are unique.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWAddressBook;

class CGWAddressBookCollection : public CGWObject {
public:
    // `id` is the account.
    using CGWObject::CGWObject;

    GWRESULT GetCount(int32_t* count);
    // A new address book named by a non-empty string, with the standard field definitions.
    GWRESULT Add(const CGWVariant& name, std::shared_ptr<CGWAddressBook>* addressBook);
};
