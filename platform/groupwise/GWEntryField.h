#pragma once
// One field of an address-book entry, as the field collection hands it out.
#include "GWObject.h"

class CGWEntryField : public CGWObject {
public:
    using CGWObject::CGWObject;
};
