#pragma once
// What every report class does with the store objects it works with: create
// them speaking the library's language, and reach one of their interfaces
// with the failures told apart as the report classes report them.
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

namespace VelReport {

// Creates an object of `clsid` (any kind of server), runs it and hands it the
// library locale (VelReport::GetLocale()) through ILocale. A failing creation,
// run, query or SetLocale throws ComError with its HRESULT; an object without
// ILocale throws E_POINTER.
platform::com::ComPtr<IUnknown> CreateLocalisedObject(REFCLSID clsid);

// Interface `I` of `object`. No object, or one without `I`, throws ComError
// E_POINTER; any other failing query its HRESULT.
template <class I>
platform::com::ComPtr<I> Require(const platform::com::ComPtr<IUnknown>& object)
{
    if (!object) platform::com::ThrowComError(E_POINTER, "no object to ask");
    platform::com::ComPtr<I> wanted;
    const HRESULT hr = object.As(wanted);
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !wanted))
        platform::com::ThrowComError(E_POINTER, "the object lacks an interface the report needs");
    platform::com::CheckHr(hr);
    return wanted;
}

} // namespace VelReport
