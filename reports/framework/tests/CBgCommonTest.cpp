// The display-unit helpers over stand-in stores, and the language every
// object the report model and the helpers create is given.
#include "FakeReportStores.h"
#include "ModelCalls.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CBgCommon.h"
#include "VelReport/CCarbCommon.h"
#include "VelReport/CReportCommon.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace reporttest;
using platform::com::ComError;
using VelReport::TaskMemText;

namespace {

struct BgUnitCase {
    _E_UNIT_OF_MEAS unit;
    const char* abbreviation;
};

// One object serves both rounds, so a unit kept from the first would still read mg/dL in the
// second.
TEST(CBgCommon, UnitAndAbbreviationFollowTheUserSetting)
{
    UseFakeStores();
    CBgCommon bg;
    bg.Initialize();
    for (const BgUnitCase& c : {BgUnitCase{UNIT_MGDL, "mg/dL"}, BgUnitCase{UNIT_MMOL, "mmol/L"}}) {
        Settings().bgDisplay = c.unit; // read on every call, nothing cached
        EXPECT_EQ(bg.GetBgDisplayUnits(), c.unit);
        EXPECT_STREQ(bg.GetBgAxisUnitsOfMeasure().get(), c.abbreviation);
        EXPECT_EQ(bg.GetBgDisplayParameters().eUnit, c.unit);
    }
    EXPECT_STREQ(bg.GetBgAxisTitle().get(), "Blood Glucose");
    EXPECT_STREQ(bg.GetNumberAsDisplayText(5.55, 2).get(), "5.55");
    EXPECT_TRUE(bg.GetMeasInterface());
}

// A chart that shows another unit than the user's names that unit.
class MmolChart : public CBgCommon {
public:
    VELORVIADATALib::_E_UNIT_OF_MEAS GetBgDisplayUnits() override { return UNIT_MMOL; }
};

// The test leaves the user's setting alone and changes the answer of the virtual
// GetBgDisplayUnits. The abbreviation must therefore be looked up for what that method returns,
// not for the unit in the store.
TEST(CBgCommon, AbbreviationOfTheUnitTheDerivedClassAnswers)
{
    UseFakeStores();
    MmolChart chart;
    chart.Initialize();
    EXPECT_STREQ(chart.GetBgAxisUnitsOfMeasure().get(), "mmol/L");
}

TEST(CCarbCommon, NameAndAbbreviationOfTheDisplayUnit)
{
    UseFakeStores();
    Settings().carbDisplay = UNIT_CARB_BE;
    CCarbCommon carb;
    carb.Initialize();
    EXPECT_STREQ(carb.GetCarbName().get(), "Bread Units");
    EXPECT_STREQ(carb.GetCarbUnitAbbr().get(), "BE");
    EXPECT_EQ(carb.GetCarbDisplayParameters().eUnit, UNIT_CARB_BE);
}

// When the store delivers no text, the getters must still return a buffer holding just the
// terminator, so that callers can read it without a null check.
TEST(DisplayUnits, MissingTextIsAOneByteEmptyString)
{
    UseFakeStores();
    Settings().nullTexts = true;
    CBgCommon bg;
    CCarbCommon carb;
    bg.Initialize();
    carb.Initialize();
    // The braced list holds the five texts for the whole loop, so their buffers are still
    // allocated when they are read.
    for (const TaskMemText& text : {bg.GetBgAxisTitle(), bg.GetBgAxisUnitsOfMeasure(),
                                    bg.GetNumberAsDisplayText(1, 0), carb.GetCarbName(), carb.GetCarbUnitAbbr()}) {
        ASSERT_NE(text.get(), nullptr);
        EXPECT_EQ(text.get()[0], '\0');
    }
}

// No fake stores are set up, because each call has to stop at the missing measurement object.
// GetMeasInterface alone answers, with a null pointer.
TEST(DisplayUnits, BeforeInitializeEveryCallButTheObjectIsEPointer)
{
    CBgCommon bg;
    CCarbCommon carb;
    const std::function<void()> calls[] = {
        [&] { bg.GetBgAxisUnitsOfMeasure(); }, [&] { bg.GetBgAxisTitle(); },
        [&] { bg.GetBgDisplayUnits(); },       [&] { bg.GetNumberAsDisplayText(1, 1); },
        [&] { bg.GetBgDisplayParameters(); },  [&] { carb.GetCarbName(); },
        [&] { carb.GetCarbUnitAbbr(); },       [&] { carb.GetCarbDisplayParameters(); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(Thrown(calls[i]), E_POINTER) << "call " << i;
    EXPECT_FALSE(bg.GetMeasInterface());
}

// Each case lets one store method fail and expects its HRESULT unchanged from the helper.
// GetBgAxisUnitsOfMeasure is listed twice because it depends on two store calls, one for the
// display unit and one for that unit's abbreviation.
TEST(DisplayUnits, FailuresPassTheirResultOn)
{
    UseFakeStores();
    CBgCommon bg;
    CCarbCommon carb;
    bg.Initialize();
    carb.Initialize();
    // The literal has its top bit set, which marks a failure and makes it unsigned, so it needs
    // the cast to the signed HRESULT.
    const HRESULT code = static_cast<HRESULT>(0x8FEA0002);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"GetUnitAbbr", [&] { bg.GetBgAxisUnitsOfMeasure(); }},
        {"GetDisplayUnit", [&] { bg.GetBgAxisUnitsOfMeasure(); }},
        {"GetMeasName", [&] { bg.GetBgAxisTitle(); }},
        {"GetNumberAsDisplayText", [&] { bg.GetNumberAsDisplayText(1, 1); }},
        {"GetMeasDisplayParameters", [&] { bg.GetBgDisplayParameters(); }},
        {"GetUnitName", [&] { carb.GetCarbName(); }},
        {"GetDisplayUnit", [&] { carb.GetCarbUnitAbbr(); }},
        {"GetMeasDisplayParameters", [&] { carb.GetCarbDisplayParameters(); }},
    };
    for (const auto& [method, call] : cases) {
        // Assigning the whole map drops the failure of the previous case, so one method fails at a
        // time.
        Settings().failing = {{method, code}};
        EXPECT_EQ(Thrown(call), code) << method;
    }
    // Cleared so that the failure expected of the next Initialize can come from the creation
    // alone.
    Settings().failing.clear();

    Settings().create = static_cast<HRESULT>(0x80040154);
    EXPECT_EQ(Thrown([&] { bg.Initialize(); }), static_cast<HRESULT>(0x80040154));
    EXPECT_FALSE(bg.GetMeasInterface()); // the old object is gone too
}

// Equal interface pointers show that neither copying nor assigning makes a second measurement
// object.
TEST(DisplayUnits, CopiesShareTheMeasurementObject)
{
    UseFakeStores();
    CBgCommon bg;
    bg.Initialize();
    CBgCommon copy(bg);
    EXPECT_EQ(copy.GetMeasInterface(), bg.GetMeasInterface());
    CBgCommon assigned;
    assigned = bg;
    EXPECT_EQ(assigned.GetMeasInterface(), bg.GetMeasInterface());
}

// Every object the report model and the display-unit helpers create speaks
// the library's language.
TEST(ReportObjectsLocale, EveryCreatedObjectGetsTheLibraryLocale)
{
    UseFakeStores();
    CReportCommon model;
    CBgCommon bg;
    CCarbCommon carb;
    model.Initialize();
    bg.Initialize();
    carb.Initialize();
    // The model makes two objects and each helper one, 2 + 1 + 1 = 4. The assertion also guards
    // the indexed reads below.
    ASSERT_EQ(MadeObjects().size(), 4u);
    EXPECT_EQ(MadeObjects()[0].kind, "system data"); // the model's, then its measurement object
    EXPECT_EQ(MadeObjects()[1].kind, "measurement");
    for (const Made& made : MadeObjects()) EXPECT_EQ(made.locale, c_libraryLocale) << made.kind;
}

} // namespace
