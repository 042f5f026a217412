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

// Placeholder of the automation interface; its dispatch methods (by DISPID)
// come with the control library. VT_DISPATCH variants carry it.
struct IDispatch : IUnknown {
    BEACON_INTERFACE_ID("{00020400-0000-0000-C000-000000000046}")

protected:
    ~IDispatch() = default;
};

template <class I>
constexpr const IID& IidOf()
{
    return I::Iid;
}

inline constexpr IID IID_IUnknown = IUnknown::Iid;
inline constexpr IID IID_IClassFactory = IClassFactory::Iid;
inline constexpr IID IID_IDispatch = IDispatch::Iid;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
