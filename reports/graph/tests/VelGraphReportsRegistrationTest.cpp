// The module's registration from its scripts into a temporary registry: the
// keys of the six reports and of the type library, the interfaces the
// registered classes answer, and a registry left clean by unregistering.
#include "VelGraphReports/VelGraphReports.h"

#include "platform/com/Activation.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "platform/ui/WindowedControl.h"
#include "testing/ServerRegistrationChecks.h"
#include "testing/TempRegistry.h"

#include <cstdlib>
#include <vector>

using namespace VELGRAPHREPORTSLib;
namespace registry = platform::registry;

namespace {

struct ClassCase {
    const char* name;
    CLSID clsid;
    bool control; // registered with the insertable control's keys
    bool perGraphSettings; // answers IOrvOnePageReportSettings
};

const ClassCase kClasses[] = {
    {"CoTrendReport", CLSID_CoTrendReport, true, false},
    {"CoAverageWeekReport", CLSID_CoAverageWeekReport, false, false},
    {"CoAverageDayReport", CLSID_CoAverageDayReport, false, false},
    {"CoTargetRangeReport", CLSID_CoTargetRangeReport, false, false},
    {"CoHypoMeasurementsReport", CLSID_CoHypoMeasurementsReport, false, false},
    {"CoOnePageSummaryReport", CLSID_CoOnePageSummaryReport, false, true},
};

class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(module.Load(server), 0u) << module.ErrorText();
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(module.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    beacon::testing::TempRegistry temporary;
    const std::string server = std::string(std::getenv("BEACON_BIN_DIR")) + "/VelGraphReports.so";
    platform::sys::Library module;
};

TEST_F(Registration, TheSixReportsAreRegisteredAsClassesOfTheTypeLibrary)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        const std::string progId = std::string("VelGraphReports.") + c.name;
        beacon::testing::ExpectRegisteredClass(c.name, c.clsid, progId, LIBID_VELGRAPHREPORTSLib, server);
        if (c.control) beacon::testing::ExpectControlKeys(c.clsid, progId, server, "127");
        std::string value;
        // Only the trend report is an insertable control.
        const std::string clsidKey = "CLSID\\" + platform::com::GuidToString(c.clsid);
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, clsidKey + "\\ToolboxBitmap32", "", value) == ERROR_SUCCESS,
                  c.control);
        std::vector<IID> answered = {IDispatch::Iid,  IWindowedControl::Iid,   IConnectionPointContainer::Iid,
                                     IOrvReport::Iid, IOrvReportOnScreen::Iid, IOrvReportSettings::Iid,
                                     ILocale::Iid};
        std::vector<IID> refused;
        (c.perGraphSettings ? answered : refused).push_back(DIID_IOrvOnePageReportSettings);
        beacon::testing::ExpectInterfaceMap(c.clsid, answered, refused);
    }
    beacon::testing::ExpectTypeLibraryKeys(LIBID_VELGRAPHREPORTSLib, "VelGraphReports 1.0 Type Library", server);
}

TEST_F(Registration, UnregisteringLeavesNoKeyOfTheModule)
{
    auto unregisterServer = reinterpret_cast<DllUnregisterServerFn>(module.Symbol("DllUnregisterServer"));
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : kClasses)
        beacon::testing::ExpectUnregisteredClass(c.clsid, std::string("VelGraphReports.") + c.name);
    beacon::testing::ExpectNoKeysOfModule("VelGraphReports.", LIBID_VELGRAPHREPORTSLib);
}

} // namespace
