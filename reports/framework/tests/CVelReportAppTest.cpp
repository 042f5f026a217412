// The report library's language switch: which bundle a locale loads, that a
// failed load keeps nothing, that the first satellite stays, and that the
// result is the one VelUtilities gives.
#include "CVelReportApp.h"

#include "ReportModuleCopy.h"

#include <ostream>
#include <vector>

namespace {

// Stands in for VelUtilities::SetLocale: records each locale passed on and
// answers as told.
struct PassOnRecorder {
    std::vector<unsigned long> calls;
    bool answer = true;
    // The returned function holds a pointer to this recorder, so the recorder must outlive the app
    // that is given it. It reads the answer at call time, which lets a test change the answer
    // between calls.
    CVelReportApp::LocaleSwitch Switch()
    {
        return [this](unsigned long locale) {
            calls.push_back(locale);
            return answer;
        };
    }
};

struct FirstCallCase {
    const char* description;
    std::vector<std::string> bundles; // placed beside the library; "damaged DEU" is no bundle
    unsigned long locale;
    bool utilitiesAnswer;
    // 1 needs both a loaded bundle and a yes from VelUtilities.
    int expected;
    const char* loaded; // language of the bundle that must be loaded; null: none
};

// Lets a failing case be reported by its description instead of its raw bytes.
void PrintTo(const FirstCallCase& c, std::ostream* os) { *os << c.description; }

class FirstCall : public ReportModuleCopy, public ::testing::WithParamInterface<FirstCallCase> {};

TEST_P(FirstCall, LoadsTheLocalesBundleOrKeepsNothing)
{
    const FirstCallCase& c = GetParam();
    for (const std::string& bundle : c.bundles) {
        if (bundle == "damaged DEU")
            PlaceDamagedBundle("DEU");
        else
            PlaceBundle(bundle);
    }
    PassOnRecorder utilities;
    utilities.answer = c.utilitiesAnswer;
    CVelReportApp app(owner_, utilities.Switch());

    EXPECT_EQ(app.SetLocale(c.locale), c.expected);
    // Branches on the bundle and not on the result, because a refusal by VelUtilities gives 0 with
    // the satellite still loaded.
    if (c.loaded) {
        ASSERT_NE(app.GetResourceModule(), nullptr);
        EXPECT_EQ(app.GetResourceModule()->FilePath(), BundlePath(c.loaded));
        // The locale asked for is kept even when another language stands in: 1049 loads ENU but is
        // still reported as 1049.
        EXPECT_EQ(app.GetLocale(), c.locale);
        EXPECT_EQ(utilities.calls, std::vector<unsigned long>{c.locale});
    } else {
        EXPECT_EQ(app.GetResourceModule(), nullptr);
        EXPECT_EQ(app.GetLocale(), 0u);
        EXPECT_TRUE(utilities.calls.empty()); // VelUtilities is not asked after a failed load
    }
}

// ENU stands in for a bundle that is absent, not for one that is damaged: German with no DEU gives
// ENU, while German with a broken DEU fails although ENU lies beside it.
const FirstCallCase kFirstCalls[] = {
    {"US English loads ENU", {"ENU", "ENG"}, 1033, true, 1, "ENU"},
    {"British English loads ENG", {"ENU", "ENG"}, 2057, true, 1, "ENG"},
    {"German loads DEU", {"ENU", "DEU"}, 1031, true, 1, "DEU"},
    {"a locale without a code of its own loads ENU", {"ENU", "DEU"}, 1049, true, 1, "ENU"},
    {"German without DEU takes ENU", {"ENU", "ENG"}, 1031, true, 1, "ENU"},
    {"French without FRA takes ENU", {"ENU", "ENG"}, 1036, true, 1, "ENU"},
    {"no bundle at all fails", {}, 1033, true, 0, nullptr},
    {"a damaged DEU fails", {"ENU", "damaged DEU"}, 1031, true, 0, nullptr},
    {"VelUtilities refusing gives 0 but the satellite stays", {"ENU"}, 1033, false, 0, "ENU"},
};

INSTANTIATE_TEST_SUITE_P(Locales, FirstCall, ::testing::ValuesIn(kFirstCalls),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

class CVelReportAppTest : public ReportModuleCopy {};

TEST_F(CVelReportAppTest, SecondCallKeepsTheFirstSatelliteAndReturnsVelUtilitiesResult)
{
    PlaceBundle("ENU");
    PlaceBundle("DEU");
    PassOnRecorder utilities;
    CVelReportApp app(owner_, utilities.Switch());
    ASSERT_EQ(app.SetLocale(1031), 1);
    const platform::locale::SatelliteBundle* german = app.GetResourceModule();
    // Must stop here on null, because the pointer is used for a text lookup at the end.
    ASSERT_NE(german, nullptr);

    struct Later {
        unsigned long locale;
        bool utilitiesAnswer;
    };
    // The last entry repeats the loaded locale with a refusal: even then the result comes from
    // VelUtilities and not from the match with the loaded satellite.
    for (const Later later : {Later{1033, false}, Later{2057, true}, Later{1031, false}}) {
        utilities.answer = later.utilitiesAnswer;
        EXPECT_EQ(app.SetLocale(later.locale), later.utilitiesAnswer ? 1 : 0) << later.locale;
        EXPECT_EQ(app.GetResourceModule(), german);
        EXPECT_EQ(app.GetLocale(), 1031u);
    }
    // Each call is passed on, the repeated 1031 included, although no later call changes the
    // satellite.
    EXPECT_EQ(utilities.calls, (std::vector<unsigned long>{1031, 1033, 2057, 1031}));
    // The text still comes from the German bundle after requests for two other locales.
    EXPECT_EQ(german->FindString(109), "Letzte 24 Stunden");
}

TEST_F(CVelReportAppTest, FailedLoadIsTriedAgainByTheNextCall)
{
    PassOnRecorder utilities;
    CVelReportApp app(owner_, utilities.Switch());
    // Nothing has been placed yet, so there is no ENU to fall back on either.
    EXPECT_EQ(app.SetLocale(1031), 0);
    PlaceDamagedBundle("DEU");
    EXPECT_EQ(app.SetLocale(1031), 0);
    EXPECT_EQ(app.GetResourceModule(), nullptr);

    PlaceBundle("DEU");
    // The same app object succeeds once a good bundle is there, so a failure must not be
    // remembered.
    EXPECT_EQ(app.SetLocale(1031), 1);
    ASSERT_NE(app.GetResourceModule(), nullptr);
    EXPECT_EQ(app.GetResourceModule()->FilePath(), BundlePath("DEU"));
    EXPECT_EQ(app.GetLocale(), 1031u);
    // One entry for three calls: the two failed loads ended before VelUtilities was asked.
    EXPECT_EQ(utilities.calls, std::vector<unsigned long>{1031});
}

} // namespace
