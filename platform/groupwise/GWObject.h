#pragma once
// What every object of our GroupWise API is: a row of the mailbox store, held through the store of
// the session that handed it out. Objects are shared pointers; dropping the last one is the release.
#include "GWStatus.h"
#include "GWStore.h"

#include <cstdint>
#include <memory>

class CGWObject {
public:
    CGWObject(std::shared_ptr<CGWStore> store, int64_t id) : m_store(std::move(store)), m_id(id) {}
    virtual ~CGWObject() = default;

protected:
    // GW_S_OK while the session is logged in, else GW_E_DISCONNECTED.
    GWRESULT CheckStore() const { return m_store ? m_store->CheckOpen() : GW_E_DISCONNECTED; }

    std::shared_ptr<CGWStore> m_store;
    int64_t m_id = 0;
};

// Puts a new object into an out-result, refusing a missing out-result as the client does.
template <typename T> GWRESULT GWHandOut(std::shared_ptr<T>* out, std::shared_ptr<T> object) {
    if (!out)
        return GWFail(GW_E_POINTER, QStringLiteral("No place for the result."));
    *out = std::move(object);
    return GW_S_OK;
}

// Checks the kind of a VARIANT argument; GW_E_INVALIDARG with the argument's name when it differs.
GWRESULT GWCheckKind(const CGWVariant& value, CGWVariant::Kind expected, const char* argument);
