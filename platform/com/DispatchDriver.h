#pragma once
// The client side of automation: calling an object's members by DISPID or by
// name. Every failure throws ComError; a member's own exception
// (DISP_E_EXCEPTION) throws with the code and text it reported.
//   DispatchDriver frame(control);
//   frame.Put("OuterBorder", Variant(SHORT(3)));
//   SHORT border = frame.Get(4).iVal;
//   frame.Call(-552);
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"

#include <string_view>
#include <vector>

namespace platform::com {

class DispatchDriver {
public:
    DispatchDriver() = default;
    explicit DispatchDriver(ComPtr<IDispatch> object) : object_(std::move(object)) {}
    // Asks `object` for IDispatch; throws when it has none.
    explicit DispatchDriver(IUnknown* object);

    IDispatch* Object() const { return object_.Get(); }
    DISPID IdOf(std::string_view name) const;

    Variant Get(DISPID id) const;
    Variant Get(std::string_view name) const { return Get(IdOf(name)); }
    void Put(DISPID id, const VARIANT& value) const;
    void Put(std::string_view name, const VARIANT& value) const { Put(IdOf(name), value); }
    // Arguments in their natural order; by-reference arguments are variants
    // made with Variant::ByRef.
    Variant Call(DISPID id, std::vector<Variant> args = {}) const;
    Variant Call(std::string_view name, std::vector<Variant> args = {}) const { return Call(IdOf(name), std::move(args)); }

    // The general form; `args` in natural order.
    Variant Invoke(DISPID id, WORD flags, std::vector<Variant> args) const;

private:
    ComPtr<IDispatch> object_;
};

} // namespace platform::com
