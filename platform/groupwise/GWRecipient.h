#pragma once
// One recipient of a message: its type and display name can be set after it was added.
#include "GWObject.h"
#include "GWVariant.h"

class CGWRecipient : public CGWObject {
public:
    using CGWObject::CGWObject;

    GWRESULT SetType(const CGWVariant& type); // a 64-bit integer, 0 to 2
    GWRESULT SetDisplayName(const QString& name);
};
