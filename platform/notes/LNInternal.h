#pragma once
// Inside the library only: the way an operation fails deep down and is reported at its surface.
// Internal code throws LNFailure; every public operation catches it in LNGuard and reports the
// status through LNRaise, so the throwing switch is honoured in one place.
#include "LNGlobal.h"

struct LNFailure {
    LNSTATUS status;
};

[[noreturn]] inline void LNFail(LNSTATUS status) {
    throw LNFailure{status};
}

template <class F> LNSTATUS LNGuard(F&& body) {
    LNSTATUS status = LNNOERROR;
    try {
        body();
    } catch (const LNFailure& failure) {
        status = failure.status;
    }
    return LNRaise(status);
}

class QByteArray;
// True when the installation that the library was initialized with has the export filter of that
// file name (compared without case). Defined with the session.
bool LNIsExportFilterInstalled(const QByteArray& filter);
