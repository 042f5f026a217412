#pragma once
// Component categories: classes state in the registry which categories they
// implement, and clients find every class of a category (e.g. the import and
// export filters).
//
// Registry: HKCR\Component Categories\{catid} holds the descriptions, one
// value per locale named by the locale in hexadecimal ("409"); a class lists
// HKCR\CLSID\{clsid}\Implemented Categories\{catid} (and "Required
// Categories"). The standard category manager (CLSID_StdComponentCategoriesMgr)
// is built into the runtime: CoCreateInstance gives it without registration,
// with ICatRegister and ICatInformation. Classes enumerate in the order of
// their CLSID keys.
#include "platform/com/Enumerators.h"

using LCID = DWORD;

inline constexpr CLSID CLSID_StdComponentCategoriesMgr = "{0002E005-0000-0000-C000-000000000046}"_guid;
inline constexpr HRESULT CAT_E_CATIDNOEXIST = MakeHResult(0x80040160u);
inline constexpr HRESULT CAT_E_NODESCRIPTION = MakeHResult(0x80040161u);

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

struct IEnumCATEGORYINFO : IUnknown {
    BEACON_INTERFACE_ID("{0002E011-0000-0000-C000-000000000046}")
    virtual HRESULT Next(ULONG count, CATEGORYINFO* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumCATEGORYINFO** copy) = 0;

protected:
    ~IEnumCATEGORYINFO() = default;
};

struct ICatRegister : IUnknown {
    BEACON_INTERFACE_ID("{0002E012-0000-0000-C000-000000000046}")
    virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* infos) = 0;
    virtual HRESULT UnRegisterCategories(ULONG count, CATID* catids) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
    virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
    virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;

protected:
    ~ICatRegister() = default;
};

struct ICatInformation : IUnknown {
    BEACON_INTERFACE_ID("{0002E013-0000-0000-C000-000000000046}")
    virtual HRESULT EnumCategories(LCID lcid, IEnumCATEGORYINFO** categories) = 0;
    // The description for `lcid` (else any); the caller frees it with CoTaskMemFree.
    virtual HRESULT GetCategoryDesc(REFCATID catid, LCID lcid, OLECHAR** description) = 0;
    // Classes that implement every one of `implemented` and require nothing
    // outside `required`; a count of (ULONG)-1 means "any".
    virtual HRESULT EnumClassesOfCategories(ULONG implementedCount, const CATID* implemented, ULONG requiredCount,
                                            const CATID* required, IEnumCLSID** classes) = 0;
    // S_OK when the class matches as above, else S_FALSE.
    virtual HRESULT IsClassOfCategories(REFCLSID clsid, ULONG implementedCount, const CATID* implemented,
                                        ULONG requiredCount, const CATID* required) = 0;
    virtual HRESULT EnumImplCategoriesOfClass(REFCLSID clsid, IEnumCATID** categories) = 0;
    virtual HRESULT EnumReqCategoriesOfClass(REFCLSID clsid, IEnumCATID** categories) = 0;

protected:
    ~ICatInformation() = default;
};

namespace platform::com {

// Direct forms of the manager's work, in UTF-8.
HRESULT RegisterCategory(REFCATID catid, LCID lcid, const std::string& description);
HRESULT RegisterClassImplCategories(REFCLSID clsid, const std::vector<CATID>& catids);
HRESULT UnregisterClassImplCategories(REFCLSID clsid, const std::vector<CATID>& catids);
// Every registered class that implements `catid`, in enumeration order.
HRESULT ClassesOfCategory(REFCATID catid, std::vector<CLSID>& classes);

} // namespace platform::com
