/*
 * Builds address-book entries and hands out their fields. An entry made by MakeItem owns its open
 * item, and its destructor ends that item in the store.
 */
#include "GWAddressBookEntry.h"

#include "GWEntryFieldCollection.h"

std::shared_ptr<CGWAddressBookEntry> CGWAddressBookEntry::MakeItem(std::shared_ptr<CGWStore> store,
                                                                   int64_t id, int64_t addressBookId) {
    auto entry = std::make_shared<CGWAddressBookEntry>(std::move(store), id, addressBookId);
    entry->m_ownsItem = true;
    return entry;
}

CGWAddressBookEntry::~CGWAddressBookEntry() {
    if (m_ownsItem && m_store)
        m_store->EndItem(CGWStore::ItemKind::Entry, m_id);
}

GWRESULT CGWAddressBookEntry::GetFields(std::shared_ptr<CGWEntryFieldCollection>* fields) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    // The address book's id is passed along so the fields can be checked against that book's
    // definitions.
    return GWHandOut(fields, std::make_shared<CGWEntryFieldCollection>(m_store, m_id, m_addressBookId));
}
