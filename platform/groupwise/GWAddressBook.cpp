/*
 * Hands out an address book's entry and field-definition collections. Each is built on the same
 * store with this address book's id once CheckStore succeeds; otherwise the call returns
 * GW_E_DISCONNECTED.
 */
#include "GWAddressBook.h"

#include "GWEntryCollection.h"
#include "GWFieldDefinitionCollection.h"

GWRESULT CGWAddressBook::GetEntries(std::shared_ptr<CGWEntryCollection>* entries) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(entries, std::make_shared<CGWEntryCollection>(m_store, m_id));
}

GWRESULT CGWAddressBook::GetFieldDefinitions(std::shared_ptr<CGWFieldDefinitionCollection>* definitions) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(definitions, std::make_shared<CGWFieldDefinitionCollection>(m_store, m_id));
}
