#pragma once
// The recipients of a message, kept in the order they were added.
#include "GWObject.h"
#include "GWVariant.h"

#include <memory>

class CGWRecipient;

// Recipient types, passed as 64-bit integers.
enum : int64_t { GW_RECIPIENT_TO = 0, GW_RECIPIENT_CC = 1, GW_RECIPIENT_BC = 2 };

class CGWRecipientCollection : public CGWObject {
public:
    // `id` is the message.
    using CGWObject::CGWObject;

    // Adds a recipient with a non-empty address and a type (a 64-bit integer, 0 to 2).
    GWRESULT Add(const QString& address, const CGWVariant& type, std::shared_ptr<CGWRecipient>* recipient);
};

// GW_S_OK when `type` is a 64-bit integer naming a recipient type.
GWRESULT GWCheckRecipientType(const CGWVariant& type);
