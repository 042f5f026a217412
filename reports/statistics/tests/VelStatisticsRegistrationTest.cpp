// The module's registration from its scripts into a temporary registry: the
// keys of both controls and of the type library, the interfaces the
// registered classes answer, and a registry left clean by unregistering.
#include "VelStatistics/VelStatistics.h"

#include "VelUtilities/ILocale.h"
#include "platform/com/Activation.h"
#include "platform/com/ViewObject.h"
#include "platform/sys/Library.h"
#include "platform/ui/WindowedControl.h"
#include "testing/ServerRegistrationChecks.h"
#include "testing/TempRegistry.h"

#include <cstdlib>

using namespace VELSTATISTICSLib;

namespace {

struct ClassCase {
    // Also the part of the ProgID after the dot, as in "VelStatistics.CoStatsStandard".
    const char* name;
    CLSID clsid;
    IID defaultInterface;
};

// The interface check below tells the two controls apart by comparing with the first row, so a
// third row would need that choice rewritten.
const ClassCase kClasses[] = {
    {"CoStatsStandard", CLSID_CoStatsStandard, IStatsStandard::Iid},
    {"CoStatsColumn", CLSID_CoStatsColumn, IStatsColumn::Iid},
};

// Each test gets a new fixture, and so registers the module afresh before its body runs.
class Registration : public ::testing::Test {
protected:
    // A failed assertion here ends the set-up and keeps the test body from running against a
    // module that is not registered.
    void SetUp() override
    {
        ASSERT_EQ(module.Load(server), 0u) << module.ErrorText();
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(module.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // Declared first so that it is in place before the module is loaded and registered, and is
    // destroyed after the module object.
    beacon::testing::TempRegistry temporary;
    // BEACON_BIN_DIR must be set in the environment. The same path serves to load the module and
    // as the server expected in the keys.
    const std::string server = std::string(std::getenv("BEACON_BIN_DIR")) + "/VelStatistics.so";
    platform::sys::Library module;
};

TEST_F(Registration, BothControlsAreRegisteredAsControlsOfTheTypeLibrary)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        const std::string progId = std::string("VelStatistics.") + c.name;
        beacon::testing::ExpectRegisteredClass(c.name, c.clsid, progId, LIBID_VelStatisticsLib, server);
        beacon::testing::ExpectControlKeys(c.clsid, progId, server, "101");
        // The last list holds the other control's default interface: for CoStatsStandard, the
        // first row, it is IStatsColumn, and for CoStatsColumn it is IStatsStandard.
        beacon::testing::ExpectInterfaceMap(c.clsid,
                                            {c.defaultInterface, ILocale::Iid, DIID_IStkProp, IDispatch::Iid,
                                             IWindowedControl::Iid, IViewObject::Iid},
                                            {kClasses[0].clsid == c.clsid ? IStatsColumn::Iid : IStatsStandard::Iid});
    }
    // Both controls share one type library, so its keys are checked once, outside the loop.
    beacon::testing::ExpectTypeLibraryKeys(LIBID_VelStatisticsLib, "VelStatistics 1.0 Type Library", server);
}

TEST_F(Registration, UnregisteringLeavesNoKeyOfTheModule)
{
    // SetUp has already registered the module, so there are keys for this call to remove.
    auto unregisterServer = reinterpret_cast<DllUnregisterServerFn>(module.Symbol("DllUnregisterServer"));
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : kClasses)
        beacon::testing::ExpectUnregisteredClass(c.clsid, std::string("VelStatistics.") + c.name);
    // Goes by the prefix common to both ProgIDs, beyond the two classes checked by name above.
    beacon::testing::ExpectNoKeysOfModule("VelStatistics.", LIBID_VelStatisticsLib);
}

} // namespace
