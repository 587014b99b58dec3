/*
 * Validates recipient types and adds recipients to one message. Each Add checks the session, the
 * type and the address, lets the store place the write with the message's item, inserts a
 * recipients row, and hands out a CGWRecipient built from the new row id.
 */
#include "GWRecipientCollection.h"

#include "GWRecipient.h"

// The range check runs only after the kind check, so ToInteger reads a real VT_I8. The bounds are
// inclusive: 0, 1 and 2 pass, and 3 fails with "There is no recipient type 3.".
GWRESULT GWCheckRecipientType(const CGWVariant& type) {
    const GWRESULT status = GWCheckKind(type, CGWVariant::VT_I8, "type");
    if (GWFailed(status))
        return status;
    if (type.ToInteger() < GW_RECIPIENT_TO || type.ToInteger() > GW_RECIPIENT_BC)
        return GWFail(GW_E_INVALIDARG,
                      QStringLiteral("There is no recipient type %1.").arg(type.ToInteger()));
    return GW_S_OK;
}

GWRESULT CGWRecipientCollection::Add(const QString& address, const CGWVariant& type,
                                     std::shared_ptr<CGWRecipient>* recipient) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    const GWRESULT status = GWCheckRecipientType(type);
    if (GWFailed(status))
        return status;
    // All argument checks come before PrepareWrite, so a refused call does not finish another open
    // item.
    if (address.isEmpty())
        return GWFail(GW_E_INVALIDARG, QStringLiteral("A recipient needs an address."));
    if (!recipient)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    // m_id here is the message, so the write joins that message's open item or commits a different
    // item first.
    const GWRESULT write = m_store->PrepareWrite(m_id);
    if (GWFailed(write))
        return write;
    if (!m_store->Prepare("INSERT INTO recipients (message_id, address, type) VALUES (?, ?, ?)")
             .Bind(1, m_id)
             .Bind(2, address)
             .Bind(3, type.ToInteger())
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot add the recipient %1").arg(address));
    // The recipient caches the type exactly as stored, so a later SetType with the same value
    // writes nothing.
    return GWHandOut(
        recipient, std::make_shared<CGWRecipient>(m_store, m_store->LastInsertId(), m_id, type.ToInteger()));
}
