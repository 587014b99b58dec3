#include "GWStatus.h"

namespace {
thread_local QString t_lastErrorText;
}

QString GWLastErrorText() {
    return t_lastErrorText;
}

GWRESULT GWFail(GWRESULT status, const QString& text) {
    t_lastErrorText = text;
    return status;
}
