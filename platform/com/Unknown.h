#pragma once
// The base interface of every component, and the class factory.
//
// An interface is an abstract struct deriving from IUnknown that names its
// identifier with BEACON_INTERFACE_ID; IidOf<I>() then gives it, and ComPtr
// and QueryInterface helpers use it:
//   struct IAccess : IUnknown {
//       BEACON_INTERFACE_ID("{4677FDB0-6BC0-11D5-9FB2-00E029102EFB}")
//       virtual HRESULT Open(DWORD* key) = 0;
//   };
// Interfaces are never deleted through their pointer: Release ends an object.
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/sys/WinTypes.h"

#define BEACON_INTERFACE_ID(text) static constexpr ::GUID Iid = ::platform::com::MakeGuid(text);

struct IUnknown {
    BEACON_INTERFACE_ID("{00000000-0000-0000-C000-000000000046}")
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // Typed form: QueryInterface(&pAccess).
    template <class I>
    HRESULT QueryInterface(I** object)
    {
        return QueryInterface(I::Iid, reinterpret_cast<void**>(object));
    }

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    BEACON_INTERFACE_ID("{00000001-0000-0000-C000-000000000046}")
    // Creates one object; `outer` aggregates it (then `iid` must be IID_IUnknown).
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    // Keeps the server module loaded while locked.
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Members of an automation object are numbered (DISPID); negative numbers are
// the standard members every control shares.
using DISPID = LONG;
inline constexpr DISPID DISPID_UNKNOWN = -1;
using LCID = std::uint32_t;

struct VARIANT;
struct DISPPARAMS;
struct EXCEPINFO;
struct ITypeInfo;

// The automation interface: members reached by number, numbers found by
// name. Its structures, flags and the table-driven implementation are in
// Dispatch.h.
struct IDispatch : IUnknown {
    BEACON_INTERFACE_ID("{00020400-0000-0000-C000-000000000046}")
    // Objects of this system carry no type information: count 0.
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    // The numbers of `count` names (case ignored); unknown ones get
    // DISPID_UNKNOWN and the result is DISP_E_UNKNOWNNAME.
    virtual HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids) = 0;
    // Gets, puts or calls member `id` as `flags` say (DISPATCH_*).
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) = 0;

protected:
    ~IDispatch() = default;
};

template <class I>
constexpr const IID& IidOf()
{
    return I::Iid;
}

inline constexpr IID IID_NULL{};
inline constexpr IID IID_IUnknown = IUnknown::Iid;
inline constexpr IID IID_IClassFactory = IClassFactory::Iid;
inline constexpr IID IID_IDispatch = IDispatch::Iid;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
