#include "GWAddressBookEntry.h"

#include "GWEntryFieldCollection.h"

GWRESULT CGWAddressBookEntry::GetFields(std::shared_ptr<CGWEntryFieldCollection>* fields) {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return GWHandOut(fields, std::make_shared<CGWEntryFieldCollection>(m_store, m_id, m_addressBookId));
}
