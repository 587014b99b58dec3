/*
 * Writes the session's store log into the store file, unless the store is gone.
 */
#include "GWStoreControl.h"

// Answers GW_E_DISCONNECTED whenever CheckStore fails, whatever the failure; otherwise it returns
// the result of the store's checkpoint.
GWRESULT CGWStoreControl::Flush() {
    if (GWFailed(CheckStore()))
        return GW_E_DISCONNECTED;
    return m_store->Checkpoint();
}
