#include "GWStatus.h"

namespace {
thread_local QString t_lastErrorText;
thread_local quint64 t_storeFailures = 0;
} // namespace

QString GWLastErrorText() {
    return t_lastErrorText;
}

GWRESULT GWFail(GWRESULT status, const QString& text) {
    t_lastErrorText = text;
    if (status == GW_E_STORE)
        ++t_storeFailures;
    return status;
}

quint64 GWStoreFailureCount() {
    return t_storeFailures;
}
