#pragma once
// One attachment of a message, as the attachment collection hands it out.
#include "GWObject.h"

class CGWAttachment : public CGWObject {
public:
    using CGWObject::CGWObject;
};
