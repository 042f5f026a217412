#pragma once
// The optional interfaces a patient page asks its objects for.
#include "app/shell/views/RecordUtilities.h"
#include "platform/com/ComPtr.h"

namespace patient_dialogs {

// The interface of `object`; empty when there is no object or it has no
// such interface, a COM error for another failure.
template <class I>
platform::com::ComPtr<I> QueryIfAny(IUnknown* object)
{
    platform::com::ComPtr<I> wanted;
    if (!object) return wanted;
    const HRESULT hr = object->QueryInterface(I::Iid, wanted.ReleaseAndGetVoidAddress());
    if (hr == E_NOINTERFACE) return {};
    CheckResult(hr);
    return wanted;
}

} // namespace patient_dialogs
