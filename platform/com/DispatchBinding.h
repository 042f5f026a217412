#pragma once
// Typed C++ values on the automation path: which VARIANT type a C++ type
// travels as, and calling a typed function with arguments that came as
// VARIANTs. Pointer parameters are by-reference arguments: the function
// sees the caller's value and what it leaves there goes back to the caller.
//
//   short          VT_I2        LONG       VT_I4      ULONG  VT_UI4 (colours)
//   bool           VT_BOOL      float      VT_R4      double VT_R8
//   BYTE           VT_UI1       CY         VT_CY      std::string, Bstr  VT_BSTR
//   ComPtr<IDispatch> VT_DISPATCH  ComPtr<IUnknown> VT_UNKNOWN  Variant  any type
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::com {

template <class T>
struct VarType;

// Each From receives a variant already converted to `vt`.
// Numbers kept as they are in one field of the variant.
template <class T, VARTYPE type, T VARIANT::*field>
struct PlainVarType {
    static constexpr VARTYPE vt = type;
    static T From(const VARIANT& v) { return v.*field; }
    static Variant To(T x)
    {
        Variant v;
        v.vt = type;
        v.*field = x;
        return v;
    }
};
template <>
struct VarType<SHORT> : PlainVarType<SHORT, VT_I2, &VARIANT::iVal> {};
template <>
struct VarType<LONG> : PlainVarType<LONG, VT_I4, &VARIANT::lVal> {};
template <>
struct VarType<ULONG> : PlainVarType<ULONG, VT_UI4, &VARIANT::ulVal> {};
template <>
struct VarType<BYTE> : PlainVarType<BYTE, VT_UI1, &VARIANT::bVal> {};
template <>
struct VarType<float> : PlainVarType<float, VT_R4, &VARIANT::fltVal> {};
template <>
struct VarType<double> : PlainVarType<double, VT_R8, &VARIANT::dblVal> {};
template <>
struct VarType<CY> : PlainVarType<CY, VT_CY, &VARIANT::cyVal> {};
template <>
struct VarType<bool> {
    static constexpr VARTYPE vt = VT_BOOL;
    static bool From(const VARIANT& v) { return v.boolVal != VARIANT_FALSE; }
    static Variant To(bool x) { return Variant(x); }
};
template <>
struct VarType<std::string> {
    static constexpr VARTYPE vt = VT_BSTR;
    static std::string From(const VARIANT& v) { return BstrToUtf8(v.bstrVal); }
    static Variant To(const std::string& x) { return Variant(x); }
};
template <>
struct VarType<Bstr> {
    static constexpr VARTYPE vt = VT_BSTR;
    static Bstr From(const VARIANT& v) { return Bstr(BstrView(v.bstrVal)); }
    static Variant To(const Bstr& x) { return Variant(x); }
};
template <>
struct VarType<ComPtr<IDispatch>> {
    static constexpr VARTYPE vt = VT_DISPATCH;
    static ComPtr<IDispatch> From(const VARIANT& v) { return ComPtr<IDispatch>(v.pdispVal); }
    static Variant To(const ComPtr<IDispatch>& x)
    {
        Variant v(reinterpret_cast<IUnknown*>(x.Get()));
        v.vt = VT_DISPATCH;
        return v;
    }
};
template <>
struct VarType<ComPtr<IUnknown>> {
    static constexpr VARTYPE vt = VT_UNKNOWN;
    static ComPtr<IUnknown> From(const VARIANT& v) { return ComPtr<IUnknown>(v.punkVal); }
    static Variant To(const ComPtr<IUnknown>& x) { return Variant(x.Get()); }
};
template <>
struct VarType<Variant> {
    static constexpr VARTYPE vt = VT_VARIANT; // taken as it comes
    static Variant From(const VARIANT& v) { return Variant(v); }
    static Variant To(const Variant& x) { return x; }
};

// A parameter type: its value type and whether it is passed by reference.
template <class P>
struct ParamOf {
    using Value = std::remove_cvref_t<P>;
    static constexpr bool byRef = false;
};
template <class P>
struct ParamOf<P*> {
    using Value = P;
    static constexpr bool byRef = true;
};

template <class P>
constexpr VARTYPE ParamType()
{
    using V = typename ParamOf<P>::Value;
    return ParamOf<P>::byRef ? static_cast<VARTYPE>(VT_BYREF | VarType<V>::vt) : VarType<V>::vt;
}

// Converts `value` into the type the table declared; VT_VARIANT keeps it as it is.
HRESULT CoerceTo(VARTYPE vt, const VARIANT& value, Variant& out);

namespace detail {
template <class R, class... A, class F, size_t... I>
void CallTyped(F& f, std::vector<Variant>& args, Variant& result, std::index_sequence<I...>)
{
    std::tuple<typename ParamOf<A>::Value...> values{
        VarType<typename ParamOf<A>::Value>::From(args[I])...};
    auto pass = [&]<size_t J, class P>() -> decltype(auto) {
        if constexpr (ParamOf<P>::byRef)
            return &std::get<J>(values);
        else
            return static_cast<typename ParamOf<P>::Value&>(std::get<J>(values));
    };
    if constexpr (std::is_void_v<R>) {
        f(pass.template operator()<I, A>()...);
        result.Clear();
    } else {
        result = VarType<std::remove_cvref_t<R>>::To(f(pass.template operator()<I, A>()...));
    }
    // By-reference values go back to the caller.
    ((ParamOf<A>::byRef ? void(args[I] = VarType<typename ParamOf<A>::Value>::To(std::get<I>(values))) : void()),
     ...);
}
} // namespace detail

// Calls `f(A...)` with `args` (in order, each already of ParamType<A>()'s
// value type); the result goes to `result`, by-reference values back into `args`.
template <class R, class... A, class F>
void CallTyped(F& f, std::vector<Variant>& args, Variant& result)
{
    detail::CallTyped<R, A...>(f, args, result, std::index_sequence_for<A...>{});
}

} // namespace platform::com
