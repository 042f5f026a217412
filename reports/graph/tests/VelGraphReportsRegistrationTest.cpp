// The module's registration from its scripts into a temporary registry: the
// keys of the five reports and of the type library, the interfaces the
// registered classes answer, and a registry left clean by unregistering.
#include "VelGraphReports/VelGraphReports.h"

#include "platform/com/Activation.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "platform/ui/WindowedControl.h"
#include "testing/ServerRegistrationChecks.h"
#include "testing/TempRegistry.h"

#include <cstdlib>

using namespace VELGRAPHREPORTSLib;
namespace registry = platform::registry;

namespace {

struct ClassCase {
    const char* name;
    CLSID clsid;
    bool control; // registered with the insertable control's keys
};

// The name serves as trace label, as class name and as the tail of the ProgID: CoTrendReport is
// looked up as VelGraphReports.CoTrendReport.
const ClassCase kClasses[] = {
    {"CoTrendReport", CLSID_CoTrendReport, true},
    {"CoAverageWeekReport", CLSID_CoAverageWeekReport, false},
    {"CoAverageDayReport", CLSID_CoAverageDayReport, false},
    {"CoTargetRangeReport", CLSID_CoTargetRangeReport, false},
    {"CoHypoMeasurementsReport", CLSID_CoHypoMeasurementsReport, false},
};

// The reports' settings pages: made by class identifier only.
const ClassCase kPages[] = {
    {"CoReportTrendPropertyPage", CLSID_CoReportTrendPropertyPage, false},
    {"CoReportAvgDayPropertyPage", CLSID_CoReportAvgDayPropertyPage, false},
    {"CoReportAvgWeekPropertyPage", CLSID_CoReportAvgWeekPropertyPage, false},
    {"CoReportTargetRangePropertyPage", CLSID_CoReportTargetRangePropertyPage, false},
    {"CoReportTimeRangeOnlyPropertyPage", CLSID_CoReportTimeRangeOnlyPropertyPage, false},
    {"CoReportOnePageSummaryPropertyPage", CLSID_CoReportOnePageSummaryPropertyPage, false},
};

// Each test begins with the module loaded and registered. A failed assertion in SetUp makes
// GoogleTest skip the test body, so the tests use the module without checking it again.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(module.Load(server), 0u) << module.ErrorText();
        // Registration runs through the module's exported entry point, the one regsvr32 calls on
        // Windows, so the test covers the export as well as the scripts behind it.
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(module.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // Declared first, so that it is constructed before SetUp registers anything and destroyed
    // after the module member.
    beacon::testing::TempRegistry temporary;
    // BEACON_BIN_DIR must be set, since a std::string cannot be built from the null that getenv
    // returns otherwise. The same string is used to load the module and as the server path the
    // registry checks expect.
    const std::string server = std::string(std::getenv("BEACON_BIN_DIR")) + "/VelGraphReports.so";
    platform::sys::Library module;
};

TEST_F(Registration, TheFiveReportsAreRegisteredAsClassesOfTheTypeLibrary)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        const std::string progId = std::string("VelGraphReports.") + c.name;
        beacon::testing::ExpectRegisteredClass(c.name, c.clsid, progId, LIBID_VELGRAPHREPORTSLib, server);
        if (c.control) beacon::testing::ExpectControlKeys(c.clsid, progId, server, "127");
        std::string value;
        // Only the trend report is an insertable control.
        const std::string clsidKey = "CLSID\\" + platform::com::GuidToString(c.clsid);
        // Comparing the outcome of the read with the flag checks both directions in one line: the
        // key must be readable for CoTrendReport and must not be for the other four.
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, clsidKey + "\\ToolboxBitmap32", "", value) == ERROR_SUCCESS,
                  c.control);
        beacon::testing::ExpectInterfaceMap(c.clsid,
                                            {IDispatch::Iid, IWindowedControl::Iid, IConnectionPointContainer::Iid,
                                             IOrvReport::Iid, IOrvReportOnScreen::Iid, IOrvReportSettings::Iid,
                                             ILocale::Iid},
                                            {});
    }
    // Outside the loop because the five classes share one type library.
    beacon::testing::ExpectTypeLibraryKeys(LIBID_VELGRAPHREPORTSLib, "VelGraphReports 1.0 Type Library", server);
}

TEST_F(Registration, TheSettingsPagesAreRegisteredWithoutAProgIdUnderTheirClassKey)
{
    for (const ClassCase& c : kPages) {
        SCOPED_TRACE(c.name);
        const std::string progId = std::string("VelGraphReports.") + c.name;
        CLSID clsid{};
        // The versioned ProgID, such as VelGraphReports.CoReportTrendPropertyPage.1, does resolve
        // to the page's class; what the page lacks are the subkeys under its class key that would
        // point back. This is an assertion because the comparison after it needs a filled
        // identifier.
        ASSERT_EQ(platform::com::ClsidFromProgId(progId + ".1", clsid), S_OK);
        EXPECT_EQ(clsid, c.clsid);
        const std::string key = "CLSID\\" + platform::com::GuidToString(c.clsid);
        std::string value;
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
        EXPECT_EQ(value, std::string(c.name) + " Class");
        // The same string is reused for each read, so the success of the read is checked before
        // its content: a failed read could otherwise be judged by the text of the previous one.
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", value),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, "Apartment");
        // These subkeys are tested for existence, not for a value, so even an empty key fails the
        // test. The streamed suffix tells which one was found.
        for (const char* absent : {"\\ProgID", "\\VersionIndependentProgID", "\\TypeLib"})
            EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, key + absent)) << absent;
        beacon::testing::ExpectInterfaceMap(c.clsid, {IPropertyPage::Iid, IPropertyNotifySink::Iid}, {IDispatch::Iid});
    }
}

TEST_F(Registration, UnregisteringLeavesNoKeyOfTheModule)
{
    // SetUp has already registered the module, so there are keys to remove here. The entry point
    // is taken from the library that is still loaded.
    auto unregisterServer = reinterpret_cast<DllUnregisterServerFn>(module.Symbol("DllUnregisterServer"));
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : kClasses)
        beacon::testing::ExpectUnregisteredClass(c.clsid, std::string("VelGraphReports.") + c.name);
    for (const ClassCase& c : kPages)
        beacon::testing::ExpectUnregisteredClass(c.clsid, std::string("VelGraphReports.") + c.name);
    // The loops above cover just the classes listed in the two tables. This last check goes by the
    // ProgID prefix and the type library's identifier, so it does not depend on the tables.
    beacon::testing::ExpectNoKeysOfModule("VelGraphReports.", LIBID_VELGRAPHREPORTSLib);
}

} // namespace
