// Display parameters and display texts of measurements and items.
#include <gtest/gtest.h>

#include <map>

#include "FakeTexts.h"
#include "presentation/CPresentation.h"
#include "units/CUnitConversion.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// gtest wants test names that are unique and made of letters, digits and underscores; the index
// gives that whatever a case holds, so the first case is called Case0.
constexpr auto CaseName = [](const auto& info) { return "Case" + std::to_string(info.index); };

// Display units as a test sets them; conversions as the store does them, with
// one custom unit 100 of 6 g.
struct PresentationFixture : ::testing::Test {
    // The display unit chosen for each category. A category without an entry here counts as one
    // that has no display unit, and reading its unit fails.
    std::map<std::int32_t, _E_UNIT_OF_MEAS> units{{PARAM_BG, UNIT_MGDL},
                                                  {PARAM_KETONES, UNIT_NONE},
                                                  {PARAM_HBA1C, UNIT_PCT},
                                                  {PARAM_CARBOHYDRATE, UNIT_CARB_GRAM}};
    // Gives the text "T" plus the identifier, so a test sees from the result which string was
    // asked for.
    OrviaData::testing::FakeTexts texts;
    // Both callbacks run at call time, not when the fixture is built. The first reads units
    // through this, so a test may change the map up to the call under test.
    CPresentation presentation{[this](std::int32_t param, _E_UNIT_OF_MEAS& unit) {
                                   auto it = units.find(param);
                                   if (it == units.end()) return E_ODT_INVALID_ARG;
                                   unit = it->second;
                                   return S_OK;
                               },
                               [](std::int32_t param, double stdValue, std::int32_t unit, double& value) {
                                   // The lookup of a custom unit's weight. The grams are filled in
                                   // for any unit, so only the result code tells that a unit other
                                   // than 100 does not exist.
                                   auto custom = [](std::int32_t u, double& grams) {
                                       grams = 6;
                                       return u == 100 ? S_OK : E_ODT_RECORD_NOT_FOUND;
                                   };
                                   return CUnitConversion::FromStandard(param, stdValue, unit, true, custom, value);
                               }};
};

// One setting with the expected limits. The unit is both what the test sets and what must come
// back; for a failing hr the four numbers are placeholders that are not compared.
struct ParamsCase {
    std::int32_t param;
    _E_UNIT_OF_MEAS unit;
    HRESULT hr;
    double max;
    double min;
    // Decimals shown. In the cases below it goes with the increment: 0 with steps of 1, and 1 with
    // steps of 0.1.
    std::int16_t precision;
    double increment;
};

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in Test a second time and make its members ambiguous.
class MeasDisplayParameters : public PresentationFixture, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(MeasDisplayParameters, InTheDisplayUnit)
{
    const ParamsCase& c = GetParam();
    // Writing through the index operator would add an entry for PARAM_NONE, and the unit callback
    // would then succeed instead of refusing the category.
    if (c.param != PARAM_NONE) // no display unit for "no category"
        units[c.param] = c.unit;
    CPresentation::MeasDisplayParam params{};
    ASSERT_EQ(c.hr, presentation.GetMeasDisplayParameters(c.param, params));
    // A refused request promises nothing about the contents of params, so the limits are compared
    // only after success.
    if (FAILED(c.hr)) return;
    EXPECT_EQ(c.unit, params.unit);
    // These are exact comparisons of doubles with no tolerance, so a limit such as 55.4 must be
    // the very value of the literal and not a conversion result close to it.
    EXPECT_EQ(c.max, params.limits.maxLimit);
    EXPECT_EQ(c.min, params.limits.minLimit);
    EXPECT_EQ(c.precision, params.limits.precision);
    EXPECT_EQ(c.increment, params.limits.increment);
}

// The carbohydrate maxima agree with 255 g expressed in the unit and cut to a whole number: 255 /
// 20 = 12.75 gives 12, and 255 / 6 = 42.5 gives 42 for custom unit 100. Unit 101 fails with the
// error of the custom lookup, while UNIT_NONE for blood glucose is refused as an argument.
INSTANTIATE_TEST_SUITE_P(Categories, MeasDisplayParameters,
                         ::testing::Values(ParamsCase{PARAM_BG, UNIT_MGDL, S_OK, 999, 0, 0, 1},
                                           ParamsCase{PARAM_BG, UNIT_MMOL, S_OK, 55.4, 0, 1, 0.1},
                                           ParamsCase{PARAM_KETONES, UNIT_NONE, S_OK, 5, 0, 0, 1},
                                           ParamsCase{PARAM_HBA1C, UNIT_PCT, S_OK, 25, 0, 1, 0.1},
                                           ParamsCase{PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, S_OK, 255, 0, 0, 1},
                                           ParamsCase{PARAM_CARBOHYDRATE, UNIT_CARB_BE, S_OK, 21, 0, 0, 1},
                                           ParamsCase{PARAM_CARBOHYDRATE, UNIT_CARB_CE_20, S_OK, 12, 0, 0, 1},
                                           ParamsCase{PARAM_CARBOHYDRATE, UNIT_CARB_CE_10, S_OK, 25, 0, 0, 1},
                                           ParamsCase{PARAM_CARBOHYDRATE, static_cast<_E_UNIT_OF_MEAS>(100), S_OK, 42,
                                                      0, 0, 1},
                                           ParamsCase{PARAM_CARBOHYDRATE, static_cast<_E_UNIT_OF_MEAS>(101),
                                                      E_ODT_RECORD_NOT_FOUND, 0, 0, 0, 0},
                                           ParamsCase{PARAM_BG, UNIT_NONE, E_ODT_INVALID_ARG, 0, 0, 0, 0},
                                           ParamsCase{PARAM_NONE, UNIT_NONE, E_ODT_INVALID_ARG, 0, 0, 0, 0}),
                         CaseName);

// One value with its expected text. With isStd the value is in the standard unit and is converted
// first; without it the value is already in the display unit and is only rounded and formatted.
struct TextCase {
    std::int32_t param;
    _E_UNIT_OF_MEAS unit;
    double value;
    bool isStd;
    // A high or low range replaces the number with a text; the other ranges used here leave the
    // number in place.
    std::int32_t range;
    const char* separator;
    HRESULT hr;
    const char* text;
};

class MeasDisplayText : public PresentationFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(MeasDisplayText, Text)
{
    const TextCase& c = GetParam();
    if (c.param != PARAM_NONE) // no display unit for "no category"
        units[c.param] = c.unit;
    // Starts empty and is compared after failures too, so a refused value must leave no text
    // behind.
    std::string text;
    ASSERT_EQ(c.hr,
              presentation.GetMeasDisplayText(c.param, c.value, c.isStd, c.range, c.separator, texts.Lookup(), text));
    // The comparison is by content, since one side is a std::string.
    EXPECT_EQ(c.text, text);
}

// 100 mg/dL must give 5,5: dividing by exactly 18 would give 5.56 and so 5,6, which makes this
// case sensitive to the conversion factor. 7.25 and 2.5 are exact in binary and therefore true
// halves; rounding halves to even would give 7,2 and 2 instead of 7,3 and 3. Ketones above 5 or
// below 0 are refused when in range, whereas the high range gives its text without an error.
INSTANTIATE_TEST_SUITE_P(
    Values, MeasDisplayText,
    ::testing::Values(TextCase{PARAM_BG, UNIT_MMOL, 600, true, MTRANGE_HIGH_RANGE, ",", S_OK, "T289"},
                      TextCase{PARAM_BG, UNIT_MGDL, 10, true, MTRANGE_LOW_RANGE, ".", S_OK, "T290"},
                      TextCase{PARAM_BG, UNIT_MMOL, 600, true, MTRANGE_IN_RANGE, ",", S_OK, "33,3"},
                      TextCase{PARAM_BG, UNIT_MMOL, 600, true, MTRANGE_IN_RANGE, ".", S_OK, "33.3"},
                      TextCase{PARAM_BG, UNIT_MMOL, 100, true, MTRANGE_NO_MEAS, ",", S_OK, "5,5"},
                      TextCase{PARAM_BG, UNIT_MMOL, 7.25, false, MTRANGE_IN_RANGE, ",", S_OK,
                               "7,3"}, // halves away from zero
                      TextCase{PARAM_BG, UNIT_MGDL, 123, true, MTRANGE_IN_RANGE, ",", S_OK, "123"},
                      TextCase{PARAM_BG, UNIT_MGDL, 99.5, true, MTRANGE_IN_RANGE, ".", S_OK, "100"},
                      TextCase{PARAM_KETONES, UNIT_NONE, 3.7, true, MTRANGE_HIGH_RANGE, ",", S_OK, "T294"},
                      TextCase{PARAM_KETONES, UNIT_NONE, 0, false, MTRANGE_IN_RANGE, ",", S_OK, "T291"},
                      TextCase{PARAM_KETONES, UNIT_NONE, 6, true, MTRANGE_IN_RANGE, ",", E_ODT_INVALID_ARG, ""},
                      TextCase{PARAM_KETONES, UNIT_NONE, -1, true, MTRANGE_IN_RANGE, ",", E_ODT_INVALID_ARG, ""},
                      TextCase{PARAM_HBA1C, UNIT_PCT, 7.25, true, MTRANGE_IN_RANGE, ",", S_OK, "7,3"},
                      TextCase{PARAM_CARBOHYDRATE, UNIT_CARB_BE, 30, true, MTRANGE_IN_RANGE, ",", S_OK, "3"}, // 2.5 BE
                      TextCase{PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, 30, true, MTRANGE_IN_RANGE, ",", S_OK, "30"},
                      TextCase{PARAM_NONE, UNIT_NONE, 1, true, MTRANGE_IN_RANGE, ",", E_ODT_INVALID_ARG, ""}),
    CaseName);

// Two failures are kept apart: a lookup that does not have the string, and no lookup at all.
TEST_F(PresentationFixture, OutOfRangeTextMissing)
{
    // 289 is the text of a high blood glucose value, as the cases above show, so just this one
    // lookup fails.
    texts.missing.insert(289);
    std::string text;
    EXPECT_EQ(E_ODT_LOAD_STRING_ERR,
              presentation.GetMeasDisplayText(PARAM_BG, 600, true, MTRANGE_HIGH_RANGE, ",", texts.Lookup(), text));
    EXPECT_EQ(E_ODT_NO_RESOURCE_MODULE,
              presentation.GetMeasDisplayText(PARAM_BG, 600, true, MTRANGE_HIGH_RANGE, ",", {}, text));
}

// Items have no display unit and no range; the number of decimals depends on the item alone, so
// 12.34 becomes 12,3 for a dose while 12.6 becomes 13 for the conversion factor.
TEST_F(PresentationFixture, Items)
{
    const struct {
        std::int32_t item;
        double value;
        const char* separator;
        HRESULT hr;
        const char* text;
    } cases[] = {{ITEM_INSULIN_DOSE, 12.34, ",", S_OK, "12,3"},  {ITEM_INSULIN_DOSE, 12.34, ".", S_OK, "12.3"},
                 {ITEM_CARB_CONV_FACTOR, 12.6, ",", S_OK, "13"}, {ITEM_EXER_DURATION, 45, ",", S_OK, "45"},
                 {ITEM_UNKNOWN, 1, ",", E_ODT_INVALID_ARG, ""},  {4, 1, ".", E_ODT_INVALID_ARG, ""}};
    // The text is new in each round, so an empty result after a refusal cannot be hidden by the
    // text of the case before.
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(c.hr, presentation.GetItemDisplayText(c.item, c.value, c.separator, text)) << c.item;
        EXPECT_EQ(c.text, text) << c.item;
    }
    CPresentationTable::Limits limits{};
    ASSERT_EQ(S_OK, presentation.GetItemDisplayParameters(ITEM_EXER_DURATION, limits));
    EXPECT_EQ(720, limits.maxLimit);
    EXPECT_EQ(5, limits.increment);
    // The limits still hold the values of the call before; only the result code counts here.
    EXPECT_EQ(E_ODT_INVALID_ARG, presentation.GetItemDisplayParameters(ITEM_UNKNOWN, limits));
}

} // namespace
