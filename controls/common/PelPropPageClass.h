#pragma once
// A property page class's registration and interface map.
#include "platform/com/ComObject.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/gdi/GdiTypes.h"

// The size every basic control's page asks for.
inline constexpr platform::gdi::SIZE kPelPageSize{250, 220};
// The size of the masked edit's, date edit's and tabs control's pages.
inline constexpr platform::gdi::SIZE kPelShortPageSize{250, 110};

#define PEL_PROPPAGE_CLASS(T, clsid)                                                                            \
    static constexpr CLSID Clsid = clsid;                                                                      \
    static constexpr bool NotAggregatable = true;                                                              \
    static const platform::com::InterfaceEntry* InterfaceMap()                                                 \
    {                                                                                                          \
        return platform::com::InterfaceMapOf<T, IPropertyPage>();                                             \
    }                                                                                                          \
    static HRESULT UpdateRegistry(bool registering);
