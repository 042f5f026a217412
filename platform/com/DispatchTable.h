#pragma once
// The members of an automation class by DISPID: what GetIDsOfNames and
// Invoke answer. A table is built once per class with DispatchTableBuilder
// from the class's typed methods:
//
//   static const DispatchTable& DispatchMap()
//   {
//       static const DispatchTable table = DispatchTableBuilder<CoFrame>("PelFrame")
//           .Property(4, "OuterBorder", &CoFrame::GetOuterBorder, &CoFrame::SetOuterBorder)
//           .ReadOnly(-515, "hWnd", &CoFrame::GetHwnd)
//           .Method(-552, "AboutBox", &CoFrame::AboutBox)
//           .Alias(0, "_OuterBorder", 4)
//           .Build();
//       return table;
//   }
//
// Invoke converts each argument to the declared type (DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW naming the argument when it cannot, before anything is
// called, so a property keeps its value); a member that throws ComError or
// another exception gives DISP_E_EXCEPTION with the code and text in
// EXCEPINFO. Names are matched without regard to case.
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchBinding.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::com {

enum class MemberKind { Property, ReadOnlyProperty, Method };

struct DispatchMember {
    // The object is the implementing class's `this` (null for sink maps).
    using Getter = std::function<void(void* object, Variant& result)>;
    using Putter = std::function<void(void* object, const Variant& value)>;
    using Caller = std::function<void(void* object, std::vector<Variant>& args, Variant& result)>;

    DISPID id;
    std::string name;
    MemberKind kind;
    VARTYPE type; // property type or method result (VT_EMPTY: none)
    std::vector<VARTYPE> params; // method parameters in order; VT_BYREF | type for references
    DISPID aliasOf = DISPID_UNKNOWN; // another member this one stands for
    Getter get;
    Putter put;
    Caller call;
};

class DispatchTable {
public:
    DispatchTable() = default;
    DispatchTable(std::string source, std::vector<DispatchMember> members);

    void Add(DispatchMember member);
    // The member `id` stands for (aliases resolved), or null.
    const DispatchMember* Find(DISPID id) const;
    // Case ignored; DISPID_UNKNOWN when there is none.
    DISPID IdOfName(std::string_view name) const;
    const std::string& Source() const { return source_; }

    HRESULT GetIDsOfNames(OLECHAR** names, UINT count, DISPID* ids) const;
    HRESULT Invoke(void* object, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argError) const;

private:
    std::string source_; // named as the source of exceptions
    std::vector<DispatchMember> members_;
};

template <class T>
class DispatchTableBuilder {
public:
    explicit DispatchTableBuilder(std::string source) : source_(std::move(source)) {}

    // A property read by `get` (V T::get() const) and written by `put` (void T::put(V)).
    // `type` overrides the type the value travels as (VT_DATE for a double, say).
    template <class G, class P>
    DispatchTableBuilder& Property(DISPID id, std::string name, G get, P put, VARTYPE type = VT_EMPTY)
    {
        DispatchMember m = Readable(id, std::move(name), get, type);
        m.kind = MemberKind::Property;
        using V = typename ParamOf<typename Fn<P>::template Arg<0>>::Value;
        m.put = [put](void* object, const Variant& value) {
            Variant typed;
            CheckHr(CoerceTo(VarType<V>::vt, value, typed));
            (static_cast<T*>(object)->*put)(VarType<V>::From(typed));
        };
        members_.push_back(std::move(m));
        return *this;
    }
    template <class G>
    DispatchTableBuilder& ReadOnly(DISPID id, std::string name, G get, VARTYPE type = VT_EMPTY)
    {
        members_.push_back(Readable(id, std::move(name), get, type));
        return *this;
    }
    // A method R T::fn(A...); pointer parameters are by reference.
    template <class M>
    DispatchTableBuilder& Method(DISPID id, std::string name, M fn)
    {
        members_.push_back(MethodMember(id, std::move(name), fn, typename Fn<M>::Signature{}));
        return *this;
    }
    // `id` and `name` stand for member `target`.
    DispatchTableBuilder& Alias(DISPID id, std::string name, DISPID target)
    {
        DispatchMember m{id, std::move(name), MemberKind::Property, VT_EMPTY, {}, target, {}, {}, {}};
        members_.push_back(std::move(m));
        return *this;
    }
    DispatchTable Build() { return DispatchTable(source_, std::move(members_)); }

private:
    template <class... A>
    struct Types {};
    template <class M>
    struct Fn;
    template <class R, class... A>
    struct Fn<R (T::*)(A...)> {
        using Return = R;
        using Signature = Types<R, A...>;
        template <size_t I>
        using Arg = std::tuple_element_t<I, std::tuple<A...>>;
    };
    template <class R, class... A>
    struct Fn<R (T::*)(A...) const> : Fn<R (T::*)(A...)> {};

    template <class G>
    static DispatchMember Readable(DISPID id, std::string name, G get, VARTYPE type)
    {
        using V = std::remove_cvref_t<typename Fn<G>::Return>;
        DispatchMember m{id, std::move(name), MemberKind::ReadOnlyProperty, type == VT_EMPTY ? VarType<V>::vt : type,
                         {}, DISPID_UNKNOWN, {}, {}, {}};
        m.get = [get](void* object, Variant& result) { result = VarType<V>::To((static_cast<T*>(object)->*get)()); };
        return m;
    }
    template <class M, class R, class... A>
    static DispatchMember MethodMember(DISPID id, std::string name, M fn, Types<R, A...>)
    {
        VARTYPE type = VT_EMPTY;
        if constexpr (!std::is_void_v<R>) type = VarType<std::remove_cvref_t<R>>::vt;
        DispatchMember m{id, std::move(name), MemberKind::Method, type, {ParamType<A>()...}, DISPID_UNKNOWN,
                         {}, {}, {}};
        m.call = [fn](void* object, std::vector<Variant>& args, Variant& result) {
            T* self = static_cast<T*>(object);
            auto bound = [self, fn](auto&&... a) -> decltype(auto) {
                return (self->*fn)(std::forward<decltype(a)>(a)...);
            };
            CallTyped<R, A...>(bound, args, result);
        };
        return m;
    }

    std::string source_;
    std::vector<DispatchMember> members_;
};

// IDispatch of class T (reached as interface `Interface`, a dispatch
// interface deriving from IDispatch) answered by T's DispatchMap(): a static
// table of the class, or one of the object.
template <class T, class Interface = IDispatch>
class DispatchImpl : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) override
    {
        return static_cast<T*>(this)->DispatchMap().GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argError) override
    {
        T* self = static_cast<T*>(this);
        return self->DispatchMap().Invoke(self, id, flags, params, result, exception, argError);
    }

protected:
    ~DispatchImpl() = default;
};

} // namespace platform::com
