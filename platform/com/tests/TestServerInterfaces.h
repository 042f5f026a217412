#pragma once
// Interfaces and identifiers of the test server library the runtime's tests
// create through the registry.
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

inline constexpr CLSID CLSID_TestCounter = "{6B1D3C10-2A4E-4F7B-9C55-0E5A7D1B2C01}"_guid;
inline constexpr CLSID CLSID_NotInServer = "{6B1D3C10-2A4E-4F7B-9C55-0E5A7D1B2C02}"_guid;

struct ITestCounter : IUnknown {
    BEACON_INTERFACE_ID("{6B1D3C10-2A4E-4F7B-9C55-0E5A7D1B2C11}")
    virtual HRESULT Increment(LONG* value) = 0;
    // Objects created so far by the server library (shows it is loaded once).
    virtual HRESULT CreatedInLibrary(LONG* count) = 0;
};

struct ITestNamed : IUnknown {
    BEACON_INTERFACE_ID("{6B1D3C10-2A4E-4F7B-9C55-0E5A7D1B2C12}")
    virtual HRESULT GetName(BSTR* name) = 0;
};

// Implemented by nobody.
struct ITestNobody : IUnknown {
    BEACON_INTERFACE_ID("{6B1D3C10-2A4E-4F7B-9C55-0E5A7D1B2C13}")
};
