#pragma once
// Reading a dispatch property as one type: the value the object gives,
// converted; a value that does not convert throws ComError.
#include "platform/com/ComError.h"
#include "platform/com/DispatchDriver.h"

namespace VelUtilities {

inline platform::com::Variant GetAs(const platform::com::DispatchDriver& driver, DISPID id, VARTYPE type)
{
    platform::com::Variant value = driver.Get(id);
    if (const HRESULT hr = value.ChangeType(type); FAILED(hr)) platform::com::ThrowComError(hr);
    return value;
}

// Takes over a reference the caller holds.
inline platform::com::ComPtr<IDispatch> Adopt(IDispatch* object)
{
    platform::com::ComPtr<IDispatch> held;
    held.Attach(object);
    return held;
}

} // namespace VelUtilities
