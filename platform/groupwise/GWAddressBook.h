#pragma once
// One address book: its entries and the definitions of the fields its entries may have.
#include "GWObject.h"

#include <memory>

class CGWEntryCollection;
class CGWFieldDefinitionCollection;

class CGWAddressBook : public CGWObject {
public:
    using CGWObject::CGWObject;

    GWRESULT GetEntries(std::shared_ptr<CGWEntryCollection>* entries);
    GWRESULT GetFieldDefinitions(std::shared_ptr<CGWFieldDefinitionCollection>* definitions);
};
