/*
 * Shows how the application object ties a locale to its satellite bundle. SetLocale loads a bundle
 * on its first success; later calls change the locale number but keep that bundle. The first tests
 * use objects of their own on the fixture's module, the last one the library's shared instance.
 */
#include "VelUtilities/CVelUtilitiesApp.h"
#include "VelUtilities/Locale.h"

#include "SatelliteOwnerFixture.h"

namespace {

class CVelUtilitiesAppTest : public SatelliteOwnerFixture {};

TEST_F(CVelUtilitiesAppTest, NoSatelliteUntilSetLocaleSucceeds)
{
    CVelUtilitiesApp app(owner_);
    EXPECT_EQ(app.GetErrorModule(), nullptr);
    // A failed call changes nothing: the locale stays 0 and a later call can still succeed.
    EXPECT_FALSE(app.SetLocale(1031)); // no bundle yet
    EXPECT_EQ(app.GetErrorModule(), nullptr);
    EXPECT_EQ(app.GetLocale(), 0u);

    PlaceBundle("DEU");
    EXPECT_TRUE(app.SetLocale(1031));
    ASSERT_NE(app.GetErrorModule(), nullptr);
    EXPECT_EQ(app.GetErrorModule()->FindString(1), "Deutsch");
    EXPECT_EQ(app.GetLocale(), 1031u);
}

TEST_F(CVelUtilitiesAppTest, FirstSatelliteServesLaterLocales)
{
    PlaceBundle("DEU");
    PlaceBundle("ENU");
    CVelUtilitiesApp app(owner_);
    ASSERT_TRUE(app.SetLocale(1031));
    const platform::locale::SatelliteBundle* german = app.GetErrorModule();
    EXPECT_TRUE(app.SetLocale(1036));
    EXPECT_EQ(app.GetLocale(), 1036u);
    // The locale now reads 1036, but the texts remain German.
    EXPECT_EQ(app.GetErrorModule(), german);
    EXPECT_EQ(app.GetErrorModule()->FindString(1), "Deutsch");
}

// VelUtilities' own bundles (ENU and ENG) lie beside it in Bin/.
TEST(VelUtilitiesSetLocale, LoadsTheLibrarysOwnSatelliteOnce)
{
    // The shared instance outlives a single test, so another test may have loaded a satellite
    // already. The ENG wording is checked only when this call was the one that loaded it.
    const bool wasSet = VelUtilities::GetErrorModule() != nullptr;
    ASSERT_TRUE(VelUtilities::SetLocale(2057));
    const platform::locale::SatelliteBundle* first = VelUtilities::GetErrorModule();
    ASSERT_NE(first, nullptr);
    if (!wasSet) {
        EXPECT_NE(first->FindMessage(0x4F2F0014)->find("colours"), std::string::npos);
    }
    EXPECT_TRUE(VelUtilities::SetLocale(1033));
    EXPECT_EQ(VelUtilities::GetErrorModule(), first);
    EXPECT_EQ(CVelUtilitiesApp::TheApp().GetLocale(), 1033u);
}

} // namespace
