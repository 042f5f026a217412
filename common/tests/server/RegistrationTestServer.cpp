// A server library that registers itself through CRegistration.
#include "RegistrationTestServer.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"

namespace {

class CoRegistered : public platform::com::ComObjectRoot, public IRegistered {
public:
    static constexpr CLSID Clsid = CLSID_Registered;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoRegistered, IRegistered>();
    }
    // One script serves both directions: registering selects whether its entries are written or
    // removed.
    static HRESULT UpdateRegistry(bool registering)
    {
        return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
    }
    HRESULT Answer(LONG* value) override
    {
        // A null pointer is answered with an error code, so the write below is reached only with
        // somewhere to store the 42.
        if (!value) return E_POINTER;
        *value = 42;
        return S_OK;
    }
};

const platform::com::ClassEntry kClasses[] = {platform::com::ClassEntryOf<CoRegistered>()};

} // namespace

BEACON_SERVER_ENTRY_POINTS(kClasses)

extern "C" HRESULT TestUpdateRegistry(UINT resourceId, BOOL registering)
{
    // The caller chooses the script here, whereas the class above is tied to 101; this is how a
    // failing script can be run.
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), resourceId, registering);
}
