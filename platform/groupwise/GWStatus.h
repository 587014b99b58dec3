#pragma once
// Statuses of our GroupWise object API. Every operation returns one: 0 is success, other
// non-negative values are successes with a remark, negative values are failures. A failing
// operation also leaves a text that says why (GWLastErrorText), for logs and tests; the engine
// itself only looks at the sign, as it does with the client's own statuses.
#include <QString>

#include <cstdint>

using GWRESULT = int32_t;

constexpr GWRESULT GW_S_OK = 0;
constexpr GWRESULT GW_S_FALSE = 1;
constexpr GWRESULT GW_E_FAIL = int32_t(0x80004005u);
constexpr GWRESULT GW_E_INVALIDARG = int32_t(0x80070057u);
constexpr GWRESULT GW_E_ACCESSDENIED = int32_t(0x80070005u);
constexpr GWRESULT GW_E_POINTER = int32_t(0x80004003u);
// The object belongs to a session that has logged out (or whose store is gone).
constexpr GWRESULT GW_E_DISCONNECTED = int32_t(0x8000FFFFu);
// No object of that name or kind.
constexpr GWRESULT GW_E_NOT_FOUND = int32_t(0x80040001u);
// An object of that name is there already.
constexpr GWRESULT GW_E_EXISTS = int32_t(0x80040002u);
// The login switches name no mailbox this machine can open, or the mailbox is not in order.
constexpr GWRESULT GW_E_NO_MAILBOX = int32_t(0x80040003u);
// The store file could not be read or written.
constexpr GWRESULT GW_E_STORE = int32_t(0x80040004u);

inline bool GWSucceeded(GWRESULT status) {
    return status >= 0;
}
inline bool GWFailed(GWRESULT status) {
    return status < 0;
}

// The reason of the last failure on this thread; empty after a success that cleared it.
QString GWLastErrorText();
// Sets the reason and returns `status`, so a failing operation ends with `return GWFail(...)`.
GWRESULT GWFail(GWRESULT status, const QString& text);
// How many GW_E_STORE failures this thread has met so far. A caller that makes one object through
// several calls compares it before and after, to learn whether the store took every part of it.
quint64 GWStoreFailureCount();
// The reason of the first GW_E_STORE failure on this thread since the last GWClearStoreFailureText;
// empty when there was none. The failures after the first of an object only repeat that an earlier
// part of it could not be stored, so a caller that makes one object clears it before and reads it
// after, to say why the store refused the object.
QString GWFirstStoreFailureText();
void GWClearStoreFailureText();
