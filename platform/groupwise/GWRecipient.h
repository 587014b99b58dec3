#pragma once
// One recipient of a message: its type and display name can be set after it was added.
#include "GWObject.h"
#include "GWVariant.h"

class CGWRecipient : public CGWObject {
public:
    CGWRecipient(std::shared_ptr<CGWStore> store, int64_t id, int64_t messageId, int64_t type)
        : CGWObject(std::move(store), id), m_messageId(messageId), m_type(type) {}

    GWRESULT SetType(const CGWVariant& type); // a 64-bit integer, 0 to 2
    GWRESULT SetDisplayName(const QString& name);

private:
    int64_t m_messageId;
    int64_t m_type; // as stored
};
