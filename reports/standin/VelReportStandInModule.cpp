// VelReportStandIn: one class object per stand-in screen and the module's
// four entry points. Registering runs the module's registration script, which
// names each screen's class identifier on a row of its own.
#include "reports/standin/CReportStandIn.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComModule.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace {

// The registration script's resource id (resources/VelReportStandIn.rgs).
constexpr UINT kRegistrationScript = 101;

// The stand-in as the class of row `Row` of the screens.
template <std::size_t Row>
class CReportStandInAs : public CReportStandIn {
public:
    static constexpr CLSID Clsid = kStandInScreens[Row].clsid;
    static const platform::com::InterfaceEntry* InterfaceMap() { return StandInInterfaceMap<CReportStandInAs>(); }
    CReportStandInAs() : CReportStandIn(kStandInScreens[Row]) {}
};

template <std::size_t... Rows>
struct StandInClasses {
    static constexpr platform::com::ClassEntry entries[] = {
        {&CReportStandInAs<Rows>::Clsid, &platform::com::ClassFactory<CReportStandInAs<Rows>>::GetClassObject,
         nullptr}...};
};

template <std::size_t... Rows>
constexpr auto ClassesOf(std::index_sequence<Rows...>) -> StandInClasses<Rows...>
{
    return {};
}

using Classes = decltype(ClassesOf(std::make_index_sequence<std::size(kStandInScreens)>()));

HRESULT UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), kRegistrationScript, registering);
}

} // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return platform::com::ServerGetClassObject(Classes::entries, clsid, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return platform::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllRegisterServer() { return UpdateRegistry(true); }

extern "C" HRESULT DllUnregisterServer() { return UpdateRegistry(false); }
