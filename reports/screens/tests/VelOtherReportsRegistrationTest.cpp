// The screens module's registration: the keys its scripts write, what
// unregistering leaves, and creation by the class texts the program's
// screen tables hold.
#include "ScreensFixture.h"

#include "testing/ServerRegistrationChecks.h"

#include "platform/registry/RegKey.h"

using namespace screens_testing;
namespace registry = platform::registry;

namespace {

// One row per class the module registers. The name is also the end of the ProgID, so
// "CoWelcomeScreen" is looked up as "VelOtherReports.CoWelcomeScreen".
struct ClassCase {
    const char* name;
    CLSID clsid;
    const char* toolboxBitmap;
};

const ClassCase kClasses[] = {
    {"CoWelcomeScreen", VELOTHERREPORTSLib::CLSID_CoWelcomeScreen, "102"},
    {"CoWeblinksScreen", VELOTHERREPORTSLib::CLSID_CoWeblinksScreen, "105"},
    {"CoPatientProfileReport", VELOTHERREPORTSLib::CLSID_CoPatientProfileReport, "127"},
    {"CoMeterSetupReport", VELOTHERREPORTSLib::CLSID_CoMeterSetupReport, "127"},
};

// The inherited SetUp calls DllRegisterServer before each test, even when the library is already
// loaded. The test that unregisters the module therefore does not spoil the ones that run after
// it.
class Registration : public ScreensFixture {};

TEST_F(Registration, EachClassIsRegisteredAsAControlOfTheTypeLibrary)
{
    const std::string server = BinDir() + "/VelOtherReports.so";
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        beacon::testing::ExpectRegisteredClass(c.name, c.clsid, std::string("VelOtherReports.") + c.name,
                                               VELOTHERREPORTSLib::LIBID_VelOtherReportsLib, server);
        beacon::testing::ExpectControlKeys(c.clsid, std::string("VelOtherReports.") + c.name, server, c.toolboxBitmap);
        std::string value;
        // The versioned ProgID names the class in the registry's form, one pair of braces.
        EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, std::string("VelOtherReports.") + c.name + ".1\\CLSID", "",
                                         value),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, platform::com::GuidToString(c.clsid));
    }
    beacon::testing::ExpectTypeLibraryKeys(VELOTHERREPORTSLib::LIBID_VelOtherReportsLib,
                                           "VelOtherReports 1.0 Type Library", server);
}

TEST_F(Registration, UnregisteringLeavesNoKeyOfTheModule)
{
    // Module returns the library SetUp has already loaded and registered, so the symbol is looked
    // up without another load.
    auto unregisterServer = reinterpret_cast<DllUnregisterServerFn>(Module("VelOtherReports.so").Symbol("DllUnregisterServer"));
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : kClasses)
        beacon::testing::ExpectUnregisteredClass(c.clsid, std::string("VelOtherReports.") + c.name);
    // The loop above looks for the known classes only. This looks by the ProgID prefix and the
    // type library, and so also covers keys outside kClasses.
    beacon::testing::ExpectNoKeysOfModule("VelOtherReports.", VELOTHERREPORTSLib::LIBID_VelOtherReportsLib);
}

TEST_F(Registration, TheScreenTablesClassTextsCreateTheScreens)
{
    // The program's screen tables write "11d4" in lower case.
    for (const char* text : {"{64E09EA2-1AAC-11d4-A1D6-00E0291C5B71}", "{255643E6-623C-11d4-A1FA-00E0291C5B71}",
                             "VelOtherReports.CoWelcomeScreen", "VelOtherReports.CoWeblinksScreen.1"}) {
        // Host takes a class identifier in braces or a ProgID, with or without the version ".1",
        // and itself expects S_OK when no result pointer is passed.
        platform::ui::ControlSite& site = Host(text);
        EXPECT_NE(site.ControlWidget(), nullptr) << text;
        EXPECT_TRUE(As<VELGRIDREPORTSLib::IOrvReportOnScreen>(site)) << text;
        EXPECT_TRUE(As<ILocale>(site)) << text;
        // Each kind must also lack the other's interface: the two screens are not printed, and the
        // two reports below are not on-screen ones. A caller that queries for the interface can
        // therefore tell them apart.
        EXPECT_FALSE(As<VELGRIDREPORTSLib::IOrvReportPrinted>(site)) << text;
    }
    for (const char* text : {"{B2D88861-7A8D-11d4-A207-00E0291C5B71}", "{B2D88860-7A8D-11d4-A207-00E0291C5B71}"}) {
        platform::ui::ControlSite& site = Host(text);
        EXPECT_NE(site.ControlWidget(), nullptr) << text;
        EXPECT_TRUE(As<VELGRIDREPORTSLib::IOrvReportPrinted>(site)) << text;
        EXPECT_TRUE(As<VELOTHERREPORTSLib::IPatientOverride>(site)) << text;
        EXPECT_FALSE(As<VELGRIDREPORTSLib::IOrvReportOnScreen>(site)) << text;
    }
}

} // namespace
