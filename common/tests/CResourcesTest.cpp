/*
 * Tests how CResources finds and holds the satellite bundle of a module. Load takes a locale and
 * an owner handle, works out the module's file, turns its name into a bundle path by the language
 * code, and falls back to the ENU bundle when that language has none. Failures arrive as
 * exceptions, which CodeThrownBy reduces to a code that can be compared. The fixture supplies a
 * module and places bundles on demand, so a test decides which files exist.
 */
#include "VelUtilities/CResources.h"
#include "VelUtilities/ExResources.h"
#include "VelUtilities/GenErrors.h"

#include "SatelliteOwnerFixture.h"

#include <filesystem>
#include <functional>

namespace {

// The code of the ExOrvia that `action` throws, or S_OK when it throws none.
HRESULT CodeThrownBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ExOrvia& e) {
        return e.GetCode();
    }
    // Reached when nothing was thrown, so a missing exception fails the comparison with an error
    // code.
    return S_OK;
}

class CResourcesTest : public SatelliteOwnerFixture {};

struct LocaleCase {
    unsigned long locale;
    const char* text; // string 1 of the bundle expected, nullptr: no bundle
};

// The fixture ships ENU and DEU only: a language of the table without its
// bundle (ENG, FRA) takes the module's ENU bundle.
const LocaleCase kLocales[] = {
    {1031, "Deutsch"},   {1033, "English"}, {0, "English"},    {1049, "English"},
    {0x0400, "English"}, {2057, "English"}, {1036, "English"},
};

TEST_F(CResourcesTest, LoadsTheBundleOfTheLocalesLanguageCode)
{
    PlaceBundle("ENU");
    PlaceBundle("DEU");
    // One object serves all the locales in turn, so the loop also proves that a new Load replaces
    // the bundle held before: "Deutsch" for 1031 is followed by "English" for 1033.
    CResources resources;
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.locale);
        if (c.text) {
            const platform::locale::SatelliteBundle* bundle = resources.Load(c.locale, owner_);
            ASSERT_NE(bundle, nullptr);
            EXPECT_EQ(bundle, resources.Get());
            EXPECT_EQ(bundle->FindString(1), c.text);
        } else {
            EXPECT_EQ(CodeThrownBy([&] { resources.Load(c.locale, owner_); }), E_GEN_RESOURCE_LOAD_FAILED);
            EXPECT_EQ(resources.Get(), nullptr);
        }
    }
}

TEST_F(CResourcesTest, MissingBundleFailsUntilTheFileIsInPlace)
{
    CResources resources;
    // The failure is not remembered. The same object loads the bundle once the file has been
    // placed.
    EXPECT_EQ(CodeThrownBy([&] { resources.Load(1033, owner_); }), E_GEN_RESOURCE_LOAD_FAILED);
    PlaceBundle("ENU");
    ASSERT_NE(resources.Load(1033, owner_), nullptr);
    EXPECT_EQ(resources.Get()->FindMessage(0x4F2F0001), "Title\nEnglish message");
}

TEST_F(CResourcesTest, ALanguageWithoutItsBundleFailsWhenTheEnglishOneIsMissingToo)
{
    CResources resources;
    // 1036 finds neither its own bundle nor the English one to fall back to, and nothing is held
    // afterwards.
    EXPECT_EQ(CodeThrownBy([&] { resources.Load(1036, owner_); }), E_GEN_RESOURCE_LOAD_FAILED);
    EXPECT_EQ(resources.Get(), nullptr);
}

TEST_F(CResourcesTest, NullOwnerThrowsAndDropsTheBundleHeldBefore)
{
    PlaceBundle("ENU");
    CResources resources;
    ASSERT_NE(resources.Load(1033, owner_), nullptr);
    // The old bundle is released even though the call fails, so a pointer taken from Get before a
    // Load must not be used after it.
    EXPECT_EQ(CodeThrownBy([&] { resources.Load(1033, nullptr); }), E_GEN_MODULE_NAME_FAILED);
    EXPECT_EQ(resources.Get(), nullptr);
}

TEST_F(CResourcesTest, HandleOfNoModuleHasNoFileName)
{
    // The address of a local variable lies in no loaded module, so no file name can be found for
    // it.
    int onTheStack = 0;
    CResources resources;
    EXPECT_EQ(CodeThrownBy([&] { resources.Load(1033, &onTheStack); }), E_GEN_MODULE_NAME_FAILED);
}

TEST_F(CResourcesTest, ModuleFileGoneFromDiskIsNotFound)
{
    PlaceBundle("ENU");
    // The bundle is still in place, so the error has to come from the check for the module file
    // itself.
    std::filesystem::remove(modulePath_); // still loaded, but no longer on disk
    CResources resources;
    EXPECT_EQ(CodeThrownBy([&] { resources.Load(1033, owner_); }), E_GEN_MODULE_NOT_FOUND);
    EXPECT_EQ(resources.Get(), nullptr);
}

TEST_F(CResourcesTest, FreeUnloadsTheBundle)
{
    PlaceBundle("ENU");
    CResources resources;
    ASSERT_NE(resources.Load(1033, owner_), nullptr);
    resources.Free();
    EXPECT_EQ(resources.Get(), nullptr);
}

TEST(CResourcesPath, BundleSitsBesideTheModuleWithTheLanguageCode)
{
    // The language code replaces the extension, or is simply appended when there is none. Only the
    // last extension goes: the points in "x.y" and "Vel.Report" stay. Locale 1 is not a known one
    // and gives ENU.
    EXPECT_EQ(CResources::SatellitePath("/opt/Bin/VelUtilities.so", 1031), "/opt/Bin/VelUtilitiesDEU.rcc");
    EXPECT_EQ(CResources::SatellitePath("/opt/Bin/VelBeacon", 3082), "/opt/Bin/VelBeaconESN.rcc");
    EXPECT_EQ(CResources::SatellitePath("/opt/x.y/Vel.Report.so", 1), "/opt/x.y/Vel.ReportENU.rcc");
}

TEST(CResourcesLanguageCode, NeedsABufferOfSevenCharacters)
{
    char buffer[8] = "xxxxxxx";
    // A size below 7 is refused with 0 and the buffer is left as it was, although the code itself
    // needs just four characters with its terminator.
    EXPECT_EQ(CResources::GetLanguageCode(1031, buffer, 6), 0);
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(CResources::GetLanguageCode(1031, nullptr, 7), 0);
    EXPECT_EQ(CResources::GetLanguageCode(1031, buffer, 7), 3);
    EXPECT_STREQ(buffer, "DEU");
    EXPECT_EQ(CResources::GetLanguageCode(4242, buffer, 8), 3);
    EXPECT_STREQ(buffer, "ENU");
}

TEST(ExResources, IsCaughtAsExOrviaWithItsCode)
{
    // Thrown as the derived type and caught by reference to the base, so handlers for ExOrvia also
    // see resource failures.
    EXPECT_EQ(CodeThrownBy([] { throw ExResources(E_GEN_MODULE_NOT_FOUND); }), MakeHResult(0xCF1F0003u));
}

} // namespace
