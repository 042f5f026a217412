#pragma once
// Hands the application locale to the data and filter objects the program
// creates: an object without ILocale keeps its own; a failing query or
// SetLocale, or a missing context, is thrown as ComError.
#include "app/shell/frame/AppContext.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

void ApplyAppLocale(const S_APP_CONTEXT* context, IUnknown* object);

// Creates an object of `clsid` (create, run), hands it the application
// locale and asks it for I; failures are thrown as ComError.
template <class I>
platform::com::ComPtr<I> CreateWithAppLocale(const S_APP_CONTEXT* context, REFCLSID clsid)
{
    using platform::com::CheckHr;
    platform::com::ComPtr<IUnknown> object;
    CheckHr(object.CreateInstance(clsid), "an object could not be made");
    CheckHr(OleRun(object.Get()), "an object could not be run");
    platform::com::ComPtr<I> wanted;
    CheckHr(object.As(wanted), "an object lacks the interface asked for");
    ApplyAppLocale(context, object.Get());
    return wanted;
}
