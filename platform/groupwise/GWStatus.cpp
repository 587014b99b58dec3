/*
 * Keeps per-thread failure state. GWFail records the last failure text. For GW_E_STORE failures it
 * also counts them and keeps the first text until GWClearStoreFailureText resets it.
 */
#include "GWStatus.h"

namespace {
thread_local QString t_lastErrorText;
thread_local quint64 t_storeFailures = 0;
thread_local QString t_firstStoreFailureText;
thread_local bool t_storeFailureSeen = false;
} // namespace

QString GWLastErrorText() {
    return t_lastErrorText;
}

// Every failure overwrites the last text, but successes never clear it here.
GWRESULT GWFail(GWRESULT status, const QString& text) {
    t_lastErrorText = text;
    if (status == GW_E_STORE) {
        // The count is never reset, so callers compare values taken before and after an operation.
        ++t_storeFailures;
        // Only the first store failure since the last clear is kept. Later ones change the count
        // and the last text, not this one.
        if (!t_storeFailureSeen) {
            t_storeFailureSeen = true;
            t_firstStoreFailureText = text;
        }
    }
    return status;
}

quint64 GWStoreFailureCount() {
    return t_storeFailures;
}

QString GWFirstStoreFailureText() {
    return t_firstStoreFailureText;
}

void GWClearStoreFailureText() {
    t_storeFailureSeen = false;
    t_firstStoreFailureText.clear();
}
