#pragma once
// One field definition of an address book.
#include "GWObject.h"

class CGWFieldDefinition : public CGWObject {
public:
    using CGWObject::CGWObject;
};
