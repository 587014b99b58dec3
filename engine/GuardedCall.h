#pragma once
// Every call into the GroupWise API is made on its own: a failure status or a fault raised inside
// the component ends that one step, and the engine goes on with the next.
#include "GWStatus.h"

#include <exception>

// Runs one call and returns its status; a fault raised inside counts as GW_E_FAIL.
template <typename Call> GWRESULT GuardedCall(Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return GW_E_FAIL;
    }
}

// Runs one step whose result is not needed; a fault raised inside is swallowed. False when one was.
template <typename Step> bool GuardedStep(Step&& step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}
