/*
 * Drives an automation object through IDispatch and turns failed HRESULTs into C++ exceptions. A
 * caller looks a member up with IdOf and passes the id to Get, Put or Call, which share Invoke;
 * that method builds the DISPPARAMS and unpacks the callee's exception details.
 */
#include "platform/com/DispatchDriver.h"

#include <algorithm>

namespace platform::com {

DispatchDriver::DispatchDriver(IUnknown* object)
{
    if (!object) ThrowComError(E_POINTER, "no object to drive");
    CheckHr(object->QueryInterface(IID_IDispatch, object_.ReleaseAndGetVoidAddress()), "object has no IDispatch");
}

DISPID DispatchDriver::IdOf(std::string_view name) const
{
    if (!object_) ThrowComError(E_POINTER, "call through a null interface pointer");
    Bstr text(name);
    // The callee is handed an empty string, not a null pointer, when the Bstr holds none.
    OLECHAR* names[] = {text.Get() ? text.Get() : const_cast<OLECHAR*>(u"")};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) ThrowComError(hr, "unknown member \"" + std::string(name) + "\"");
    return id;
}

Variant DispatchDriver::Get(DISPID id) const { return Invoke(id, DISPATCH_PROPERTYGET, {}); }

void DispatchDriver::Put(DISPID id, const VARIANT& value) const
{
    Invoke(id, DISPATCH_PROPERTYPUT, {Variant(value)});
}

Variant DispatchDriver::Call(DISPID id, std::vector<Variant> args) const
{
    return Invoke(id, DISPATCH_METHOD, std::move(args));
}

Variant DispatchDriver::Invoke(DISPID id, WORD flags, std::vector<Variant> args) const
{
    if (!object_) ThrowComError(E_POINTER, "call through a null interface pointer");
    std::reverse(args.begin(), args.end()); // the callee takes them last first
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // A put names its single argument DISPID_PROPERTYPUT, as IDispatch requires; Get and Call pass
    // positional arguments only. For Call with a, b, c the array holds c, b, a.
    DISPPARAMS params{args.empty() ? nullptr : args.data(), put ? &putId : nullptr, static_cast<UINT>(args.size()),
                      put ? 1u : 0u};
    Variant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    HRESULT hr = object_->Invoke(id, IID_NULL, 0, flags, &params, put ? nullptr : &result, &exception, &argError);
    if (hr == DISP_E_EXCEPTION) {
        // A callee may raise an exception without an scode; the generic code then stands in, so
        // that the thrown code is not 0.
        HRESULT code = exception.scode ? exception.scode : DISP_E_EXCEPTION;
        std::string text = BstrToUtf8(exception.bstrDescription);
        // The description is copied to UTF-8 first, because this frees the callee's strings.
        ClearExcepInfo(exception);
        ThrowComError(code, text);
    }
    if (FAILED(hr)) ThrowComError(hr);
    return result;
}

} // namespace platform::com
