#pragma once
// The field definitions of one address book. Names are compared without regard to case.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWFieldDefinition;

class CGWFieldDefinitionCollection : public CGWObject {
public:
    // `id` is the address book.
    using CGWObject::CGWObject;

    // The definition of that name (a string) and type (a 32-bit integer); GW_E_NOT_FOUND when none.
    GWRESULT Find(const CGWVariant& name, const CGWVariant& type,
                  std::shared_ptr<CGWFieldDefinition>* definition);
    // A new definition; the type is GW_FIELD_TYPE_TEXT.
    GWRESULT Add(const QString& name, int32_t type, std::shared_ptr<CGWFieldDefinition>* definition);
};

// The row of the definition of `name` and `type` in an address book, or 0.
int64_t GWFieldDefinitionId(CGWStore& store, int64_t addressBookId, const QString& name, int32_t type);
