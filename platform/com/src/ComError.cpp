/*
 * Builds the exception that carries an HRESULT with readable text, and compares objects by COM
 * identity.
 */
#include "platform/com/ComError.h"

#include "platform/com/ComPtr.h"
#include "platform/com/SystemMessages.h"

#include <cstdio>

namespace platform::com {

namespace {
std::string DefaultDescription(HRESULT code)
{
    auto text = SystemMessageTable().FindMessage(static_cast<std::uint32_t>(code));
    return text ? *text : std::string();
}
} // namespace

ComError::ComError(HRESULT code, std::string description)
    : code_(code), description_(description.empty() ? DefaultDescription(code) : std::move(description))
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(code));
    // With text "Bad pointer", code 0x80004003 reads "0x80004003: Bad pointer"; without any text
    // the number stands alone.
    what_ = description_.empty() ? std::string(hex) : std::string(hex) + ": " + description_;
}

void ThrowComError(HRESULT code, std::string description) { throw ComError(code, std::move(description)); }

bool IsSameObject(IUnknown* a, IUnknown* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    // Interface pointers to one object may differ, but COM requires its IUnknown pointer to be the
    // same each time.
    ComPtr<IUnknown> ua, ub;
    a->QueryInterface(IID_IUnknown, ua.ReleaseAndGetVoidAddress());
    b->QueryInterface(IID_IUnknown, ub.ReleaseAndGetVoidAddress());
    return ua.Get() == ub.Get();
}

} // namespace platform::com
