// The built library as the program and the installer see it: its exported
// language switch over the bundles shipped in Bin/, its texts, and the four
// server entry points.
#include "VelReport/VelReport.h"

#include "VelUtilities/Locale.h"
#include "platform/com/Activation.h"
#include "platform/com/Guid.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/sys/Library.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string Bin(const std::string& name) { return std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name; }

// The only test that sets the process's language: VelReport and VelUtilities
// both ship ENU and ENG, neither DEU.
TEST(VelReportSetLocale, LoadsTheShippedSatelliteOnceAndPassesTheLocaleOn)
{
    EXPECT_EQ(VelReport::GetLocale(), 0u);
    EXPECT_EQ(VelReport::GetResourceModule(), nullptr);
    EXPECT_EQ(VelReport::LoadString(109), ""); // texts before a satellite are empty

    EXPECT_NE(VelReport::SetLocale(2057), 0);
    const platform::locale::SatelliteBundle* british = VelReport::GetResourceModule();
    ASSERT_NE(british, nullptr);
    EXPECT_EQ(std::filesystem::canonical(british->FilePath()), std::filesystem::canonical(Bin("VelReportENG.rcc")));
    EXPECT_EQ(VelReport::GetLocale(), 2057u);
    EXPECT_NE(VelUtilities::GetErrorModule(), nullptr);
    EXPECT_EQ(VelReport::LoadString(111), "Past 7 Days");
    EXPECT_EQ(VelReport::LoadString(1), ""); // not in the table

    EXPECT_NE(VelReport::SetLocale(1033), 0);
    EXPECT_EQ(VelReport::GetResourceModule(), british);
    EXPECT_EQ(VelReport::GetLocale(), 2057u);
}

// Both shipped bundles load from Bin/ and hold the same string ids.
TEST(VelReportBundles, EnuAndEngHoldTheSameStrings)
{
    auto enu = platform::locale::SatelliteBundle::Load(Bin("VelReportENU.rcc"));
    auto eng = platform::locale::SatelliteBundle::Load(Bin("VelReportENG.rcc"));
    ASSERT_TRUE(enu && eng);
    int found = 0;
    for (std::uint32_t id = 1; id < 0x10000; ++id) {
        const bool inEnu = enu->FindString(id).has_value();
        EXPECT_EQ(inEnu, eng->FindString(id).has_value()) << "string " << id;
        found += inEnu;
    }
    EXPECT_GT(found, 0);
}

class VelReportEntryPoints : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(library_.Load(Bin("VelReport.so")), ERROR_SUCCESS) << library_.ErrorText(); }

    template <class F>
    F Entry(const char* name)
    {
        F entry = library_.Function<F>(name);
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }

    beacon::testing::TempRegistry registry_;
    platform::sys::Library library_;
};

TEST_F(VelReportEntryPoints, ServesNoClass)
{
    auto getClassObject = Entry<DllGetClassObjectFn>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    using platform::com::MakeGuid;
    const CLSID classes[] = {
        CLSID{},
        MakeGuid("6C016881-21BE-11D4-9E2E-00E029102EFB"), // another module's class
        IID_IClassFactory,                                // no class at all
    };
    for (const CLSID& clsid : classes) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE)
            << platform::com::GuidToString(clsid);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(getClassObject(CLSID{}, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(Entry<DllCanUnloadNowFn>("DllCanUnloadNow")(), S_OK);
}

TEST_F(VelReportEntryPoints, RegisteringAndUnregisteringSucceedAndWriteNothing)
{
    auto registerServer = Entry<DllRegisterServerFn>("DllRegisterServer");
    auto unregisterServer = Entry<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_TRUE(registerServer && unregisterServer);
    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_FALSE(std::filesystem::exists(registry_.MachineHive()));
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(std::filesystem::exists(registry_.MachineHive()));
}

} // namespace
