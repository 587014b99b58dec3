#include "GWEntryCollection.h"

#include "GWAddressBookEntry.h"

GWRESULT CGWEntryCollection::Add(const CGWVariant& displayName, const CGWVariant& emailAddress,
                                 const CGWVariant& kind, const CGWVariant& type,
                                 std::shared_ptr<CGWAddressBookEntry>* entry) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    for (const auto& check :
         {GWCheckKind(displayName, CGWVariant::VT_BSTR, "display name"),
          GWCheckKind(emailAddress, CGWVariant::VT_BSTR, "e-mail address"),
          GWCheckKind(kind, CGWVariant::VT_BSTR, "kind"), GWCheckKind(type, CGWVariant::VT_I4, "type")}) {
        if (GWFailed(check))
            return check;
    }
    if (!entry)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    m_store->PrepareWrite(0);
    if (!m_store
             ->Prepare(
                 "INSERT INTO entries (address_book_id, display_name, email_address, entry_kind, entry_type) "
                 "VALUES (?, ?, ?, ?, ?)")
             .Bind(1, m_id)
             .Bind(2, displayName.ToString())
             .Bind(3, emailAddress.ToString())
             .Bind(4, kind.ToString())
             .Bind(5, type.ToInteger())
             .Run())
        return m_store->StoreError(QStringLiteral("Cannot add the entry"));
    return GWHandOut(entry, std::make_shared<CGWAddressBookEntry>(m_store, m_store->LastInsertId(), m_id));
}
