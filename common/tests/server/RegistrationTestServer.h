#pragma once
// The class the registration tests register, create and unregister.
#include "platform/com/Unknown.h"

inline constexpr CLSID CLSID_Registered = "{0E7C1F40-5B2D-4C8A-A1E3-7D94B6C2F510}"_guid;

struct IRegistered : IUnknown {
    BEACON_INTERFACE_ID("{0E7C1F40-5B2D-4C8A-A1E3-7D94B6C2F511}")
    virtual HRESULT Answer(LONG* value) = 0;
};

// Exported by the test server besides the four entry points: runs its
// registration with any script id (101 the class script, 102 a malformed one).
extern "C" {
using TestUpdateRegistryFn = HRESULT (*)(UINT resourceId, BOOL registering);
}
