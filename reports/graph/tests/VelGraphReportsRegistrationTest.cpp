// The module's registration from its scripts into a temporary registry: the
// keys of the six reports and of the type library, the interfaces the
// registered classes answer, and a registry left clean by unregistering.
#include "VelGraphReports/VelGraphReports.h"

#include "platform/com/Activation.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/PropertyBag.h"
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
    bool perGraphSettings = false; // answers IOrvOnePageReportSettings
};

const ClassCase kClasses[] = {
    {"CoTrendReport", CLSID_CoTrendReport, true, false},
    {"CoAverageWeekReport", CLSID_CoAverageWeekReport, false, false},
    {"CoAverageDayReport", CLSID_CoAverageDayReport, false, false},
    {"CoTargetRangeReport", CLSID_CoTargetRangeReport, false, false},
    {"CoHypoMeasurementsReport", CLSID_CoHypoMeasurementsReport, false, false},
    {"CoOnePageSummaryReport", CLSID_CoOnePageSummaryReport, false, true},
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

TEST_F(Registration, TheSettingsPagesAreRegisteredWithoutAProgIdUnderTheirClassKey)
{
    for (const ClassCase& c : kPages) {
        SCOPED_TRACE(c.name);
        const std::string progId = std::string("VelGraphReports.") + c.name;
        CLSID clsid{};
        ASSERT_EQ(platform::com::ClsidFromProgId(progId + ".1", clsid), S_OK);
        EXPECT_EQ(clsid, c.clsid);
        const std::string key = "CLSID\\" + platform::com::GuidToString(c.clsid);
        std::string value;
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
        EXPECT_EQ(value, std::string(c.name) + " Class");
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", value),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, "Apartment");
        for (const char* absent : {"\\ProgID", "\\VersionIndependentProgID", "\\TypeLib"})
            EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, key + absent)) << absent;
        beacon::testing::ExpectInterfaceMap(c.clsid, {IPropertyPage::Iid, IPropertyNotifySink::Iid}, {IDispatch::Iid});
    }
}

TEST_F(Registration, TheLegendElementsAreAnInsertableControlWithoutConnectionPoints)
{
    const std::string progId = "VelGraphReports.CoLegendElements";
    beacon::testing::ExpectRegisteredClass("CoLegendElements", CLSID_CoLegendElements, progId, LIBID_VELGRAPHREPORTSLib,
                                           server);
    beacon::testing::ExpectControlKeys(CLSID_CoLegendElements, progId, server, "174");
    beacon::testing::ExpectInterfaceMap(CLSID_CoLegendElements,
                                        {IDispatch::Iid, IWindowedControl::Iid, platform::com::IPersistBag::Iid,
                                         ILegendElements::Iid},
                                        {IConnectionPointContainer::Iid, IOrvReport::Iid});
}

// Its versioned ProgID carries this module's name, everything else the
// report framework's; nothing creates it by ProgID.
TEST_F(Registration, TheLegendPageIsRegisteredUnderBothPrefixesAsItsScriptSays)
{
    const std::string clsid = platform::com::GuidToString(CLSID_CoLegend);
    const std::string key = "CLSID\\" + clsid;
    struct Value {
        std::string key;
        const char* name;
        std::string expected;
    };
    const Value values[] = {
        {"VelGraphReports.CoLegend.1", "", "CoLegend Class"},
        {"VelGraphReports.CoLegend.1\\CLSID", "", clsid},
        {"VelReport.CoLegend", "", "CoLegend Class"},
        {"VelReport.CoLegend\\CLSID", "", clsid},
        {"VelReport.CoLegend\\CurVer", "", "VelReport.CoLegend.1"},
        {key, "", "CoLegend Class"},
        {key + "\\ProgID", "", "VelReport.CoLegend.1"},
        {key + "\\VersionIndependentProgID", "", "VelReport.CoLegend"},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {key + "\\TypeLib", "", platform::com::GuidToString(LIBID_VELGRAPHREPORTSLib)},
    };
    for (const Value& v : values) {
        std::string value;
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, v.key, v.name, value), ERROR_SUCCESS) << v.key;
        EXPECT_EQ(value, v.expected) << v.key;
    }
    EXPECT_TRUE(registry::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\Programmable"));
    for (const char* absent : {"Control", "Insertable", "ToolboxBitmap32", "MiscStatus", "Version"})
        EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\" + absent)) << absent;
    EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, "VelGraphReports.CoLegend"));
    EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, "VelReport.CoLegend.1"));
    beacon::testing::ExpectInterfaceMap(CLSID_CoLegend, {IPropertyPage::Iid, IPropertyNotifySink::Iid},
                                        {IDispatch::Iid, IWindowedControl::Iid});
}

TEST_F(Registration, UnregisteringLeavesNoKeyOfTheModule)
{
    auto unregisterServer = reinterpret_cast<DllUnregisterServerFn>(module.Symbol("DllUnregisterServer"));
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : kClasses)
        beacon::testing::ExpectUnregisteredClass(c.clsid, std::string("VelGraphReports.") + c.name);
    for (const ClassCase& c : kPages)
        beacon::testing::ExpectUnregisteredClass(c.clsid, std::string("VelGraphReports.") + c.name);
    beacon::testing::ExpectUnregisteredClass(CLSID_CoLegendElements, "VelGraphReports.CoLegendElements");
    beacon::testing::ExpectUnregisteredClass(CLSID_CoLegend, "VelReport.CoLegend");
    EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, "VelGraphReports.CoLegend.1"));
    beacon::testing::ExpectNoKeysOfModule("VelGraphReports.", LIBID_VELGRAPHREPORTSLib);
}

} // namespace
