/*
 * Adds entries to an address book. Add checks its arguments, opens the entry's item, inserts the
 * row and registers it with the store. It then hands out an entry that owns the item, so fields
 * written through that entry join the same transaction until it is released.
 */
#include "GWEntryCollection.h"

#include "GWAddressBookEntry.h"

GWRESULT CGWEntryCollection::Add(const CGWVariant& displayName, const CGWVariant& emailAddress,
                                 const CGWVariant& kind, const CGWVariant& type,
                                 std::shared_ptr<CGWAddressBookEntry>* entry) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    // The checks run in argument order and the first failure is returned, so a bad display name is
    // reported before a bad type.
    for (const auto& check :
         {GWCheckKind(displayName, CGWVariant::VT_BSTR, "display name"),
          GWCheckKind(emailAddress, CGWVariant::VT_BSTR, "e-mail address"),
          GWCheckKind(kind, CGWVariant::VT_BSTR, "kind"), GWCheckKind(type, CGWVariant::VT_I4, "type")}) {
        if (GWFailed(check))
            return check;
    }
    if (!entry)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    // The add opens the entry's item: the entry and everything written for it until it is released
    // are one transaction.
    const GWRESULT status = m_store->BeginItem(QStringLiteral("Cannot add the entry"));
    if (GWFailed(status))
        return status;
    if (!m_store
             ->Prepare(
                 "INSERT INTO entries (address_book_id, display_name, email_address, entry_kind, entry_type) "
                 "VALUES (?, ?, ?, ?, ?)")
             .Bind(1, m_id)
             .Bind(2, displayName.ToString())
             .Bind(3, emailAddress.ToString())
             .Bind(4, kind.ToString())
             .Bind(5, type.ToInteger())
             .Run()) {
        const GWRESULT failed = m_store->StoreError(QStringLiteral("Cannot add the entry"));
        // No entry object is handed out on this path, so nothing else would end the item; it is
        // rolled back here.
        m_store->RollBackItem();
        return failed;
    }
    const int64_t id = m_store->LastInsertId();
    m_store->ItemCreated(CGWStore::ItemKind::Entry, id, m_id);
    return GWHandOut(entry, CGWAddressBookEntry::MakeItem(m_store, id, m_id));
}
