/*
 * Setters for one recipient row. Each one checks the session, lets the store place the write with
 * its message's item through PrepareWrite, and then updates the recipients row by its id.
 */
#include "GWRecipient.h"

#include "GWRecipientCollection.h"

GWRESULT CGWRecipient::SetType(const CGWVariant& type) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    const GWRESULT status = GWCheckRecipientType(type);
    if (GWFailed(status))
        return status;
    // The type it has already (as a recipient is added with one): nothing to write.
    if (type.ToInteger() == m_type)
        return GW_S_OK;
    // Comes after the type check and the no-change return, so a refused or unchanged type neither
    // finishes nor touches the open item.
    const GWRESULT write = m_store->PrepareWrite(m_messageId);
    if (GWFailed(write))
        return write;
    if (!m_store->Prepare("UPDATE recipients SET type = ? WHERE id = ?")
             .Bind(1, type.ToInteger())
             .Bind(2, m_id)
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot set the recipient's type"));
    // The cached type is changed only after the row is written. A failed update leaves m_type
    // equal to what is stored, so a retry writes again.
    m_type = type.ToInteger();
    return GW_S_OK;
}

GWRESULT CGWRecipient::SetDisplayName(const QString& name) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    const GWRESULT write = m_store->PrepareWrite(m_messageId);
    if (GWFailed(write))
        return write;
    // A null QString is stored as empty text, so display_name is not left NULL by this setter.
    if (!m_store->Prepare("UPDATE recipients SET display_name = ? WHERE id = ?")
             .Bind(1, name.isNull() ? QStringLiteral("") : name)
             .Bind(2, m_id)
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot set the recipient's name"));
    return GW_S_OK;
}
