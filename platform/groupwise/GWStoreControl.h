#pragma once
// The account's store control: its one call writes what the session has written so far from the
// store's log into the store file itself (the engine calls it before it lets go of the account).
#include "GWObject.h"

class CGWStoreControl : public CGWObject {
public:
    using CGWObject::CGWObject;
    GWRESULT Flush();
};
