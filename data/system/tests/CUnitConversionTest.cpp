// Conversions between the units of each category, both ways.
#include <gtest/gtest.h>

#include <map>

#include "units/CUnitConversion.h"

using namespace OrviaData;

namespace {

// A custom-unit store with two units: 100 holds 6 g, 101 holds 25 g.
HRESULT FakeCustomGrams(std::int32_t unit, double& grams)
{
    // The map is built on the first call and then shared by later ones. Any id but 100 and 101 is
    // reported as not found with grams untouched, and the failure cases rely on that with 102 and
    // 150.
    static const std::map<std::int32_t, double> units{{100, 6.0}, {101, 25.0}};
    auto it = units.find(unit);
    if (it == units.end()) return E_ODT_RECORD_NOT_FOUND;
    grams = it->second;
    return S_OK;
}

// One conversion, where value is in the from unit and expected is the same amount in the to unit.
// The name becomes part of the test's name, so it must be unique within the table and hold only
// letters, digits and underscores.
struct ConvertCase {
    const char* name;
    std::int32_t param;
    std::int32_t from;
    double value;
    std::int32_t to;
    double expected;
};

// Each row is run in both directions, so it must have an inverse. Blood glucose scales by
// 0.055494, so 100 mg/dL gives 5.5494 mmol/L. Carbohydrates go through grams: 3 of unit 101 are 75
// g, which is 12.5 of unit 100 at 6 g each. Ketones and HbA1c keep their number whatever the
// units, and equal units keep it even where the unit does not belong to the category, as with
// percent for blood glucose.
const ConvertCase c_convertCases[] = {
    {"BgMgdlToMmol", PARAM_BG, UNIT_MGDL, 100, UNIT_MMOL, 5.5494},
    {"BgMmolToMgdl", PARAM_BG, UNIT_MMOL, 5.5494, UNIT_MGDL, 100},
    {"BgOneMgdl", PARAM_BG, UNIT_MGDL, 1, UNIT_MMOL, 0.055494},
    {"BgOneMmol", PARAM_BG, UNIT_MMOL, 1, UNIT_MGDL, 1 / 0.055494},
    {"BgEqualMgdl", PARAM_BG, UNIT_MGDL, 123, UNIT_MGDL, 123},
    {"BgEqualMmol", PARAM_BG, UNIT_MMOL, 6.1, UNIT_MMOL, 6.1},
    {"BgEqualAnyUnit", PARAM_BG, UNIT_PCT, 42, UNIT_PCT, 42},
    {"KetonesAnyUnits", PARAM_KETONES, UNIT_NONE, 3, UNIT_MGDL, 3},
    {"HbA1cPctToMgdl", PARAM_HBA1C, UNIT_PCT, 7.2, UNIT_MGDL, 7.2},
    {"HbA1cMgdlToPct", PARAM_HBA1C, UNIT_MGDL, 7.2, UNIT_PCT, 7.2},
    {"CarbBeToGram", PARAM_CARBOHYDRATE, UNIT_CARB_BE, 3, UNIT_CARB_GRAM, 36},
    {"CarbGramToCe15", PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, 30, UNIT_CARB_CE_15, 2},
    {"CarbCustomToGram", PARAM_CARBOHYDRATE, 100, 2, UNIT_CARB_GRAM, 12},
    {"CarbGramToCustom", PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, 50, 101, 2},
    {"CarbCustomToCustom", PARAM_CARBOHYDRATE, 101, 3, 100, 12.5},
    {"CarbCustomToBe", PARAM_CARBOHYDRATE, 100, 4, UNIT_CARB_BE, 2},
};

class ConvertTest : public testing::TestWithParam<ConvertCase> {};

// Converts the value, compares it with the table, then feeds the computed result back in and
// expects the starting value. The locale flag is set and the custom store is passed for every row,
// although only the carbohydrate rows with ids 100 and 101 need the store.
TEST_P(ConvertTest, GivesTheValueInTheOtherUnit)
{
    const ConvertCase& c = GetParam();
    // No row expects -1, so a call that reports success without writing its output still fails the
    // comparison.
    double result = -1;
    // This has to be an ASSERT, because the way back starts from the result of this call.
    ASSERT_EQ(S_OK, CUnitConversion::Convert(c.param, c.from, c.value, c.to, true, FakeCustomGrams, result));
    EXPECT_NEAR(c.expected, result, 1e-9);
    // and back again
    double back = -1;
    ASSERT_EQ(S_OK, CUnitConversion::Convert(c.param, c.to, result, c.from, true, FakeCustomGrams, back));
    EXPECT_NEAR(c.value, back, 1e-9);
}

// The generator turns the row's name into the test's suffix, so a failure shows the case by name
// instead of by index.
INSTANTIATE_TEST_SUITE_P(Pairs, ConvertTest, testing::ValuesIn(c_convertCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares the factors with no tolerance: the reverse factor must be the very double that 1.0 /
// 0.055494 yields, not a rounded constant. The call passes no locale and an empty lookup, which
// shows that blood glucose needs neither.
TEST(UnitConversion, BloodGlucoseFactorIsExact)
{
    double factor = 0;
    ASSERT_EQ(S_OK, CUnitConversion::Factor(PARAM_BG, UNIT_MGDL, UNIT_MMOL, false, {}, factor));
    EXPECT_EQ(0.055494, factor);
    ASSERT_EQ(S_OK, CUnitConversion::Factor(PARAM_BG, UNIT_MMOL, UNIT_MGDL, false, {}, factor));
    EXPECT_EQ(1.0 / 0.055494, factor);
}

// Every pair of built-in carbohydrate units, both ways: grams per unit A over grams per unit B.
TEST(UnitConversion, EveryBuiltInCarbohydratePair)
{
    // Keyed by unit id, with the grams in one unit as the value. The nested loops also pair each
    // unit with itself. The lookup passed below is empty, so built-in units have to be resolved
    // without it.
    const std::map<std::int32_t, double> grams{{UNIT_CARB_GRAM, 1},   {UNIT_CARB_CE_12, 12}, {UNIT_CARB_CE_15, 15},
                                               {UNIT_CARB_CE_20, 20}, {UNIT_CARB_BE, 12},    {UNIT_CARB_BW, 10},
                                               {UNIT_CARB_KE, 10},    {UNIT_CARB_KHE, 10},   {UNIT_CARB_CE_10, 10}};
    for (auto [from, gramsFrom] : grams) {
        for (auto [to, gramsTo] : grams) {
            double result = 0;
            ASSERT_EQ(S_OK, CUnitConversion::Convert(PARAM_CARBOHYDRATE, from, 60, to, true, {}, result))
                << from << "->" << to;
            // For example, 60 BE are 720 g and so 48 CE of 15 g. EXPECT_DOUBLE_EQ allows a few
            // units in the last place, so the order of multiplying and dividing may differ from
            // the one used here.
            EXPECT_DOUBLE_EQ(60 * gramsFrom / gramsTo, result) << from << "->" << to;
        }
    }
}

// One refused conversion. localeSet is part of the row because a missing locale is itself one of
// the reasons for refusal.
struct FailureCase {
    const char* name;
    std::int32_t param;
    std::int32_t from;
    std::int32_t to;
    bool localeSet;
    HRESULT expected;
};

// UnknownCategory uses equal units on purpose: the category is refused even where no conversion
// would be needed, whereas a known category accepts equal units. The two custom rows show that the
// error of the lookup reaches the caller unchanged, whether the unknown unit is the source or the
// target.
const FailureCase c_failureCases[] = {
    {"BgToPercent", PARAM_BG, UNIT_MGDL, UNIT_PCT, true, E_ODT_INVALID_ARG},
    {"BgFromNone", PARAM_BG, UNIT_NONE, UNIT_MMOL, true, E_ODT_INVALID_ARG},
    {"NoCategory", PARAM_NONE, UNIT_MGDL, UNIT_MMOL, true, E_ODT_NOT_CONVERTIBLE},
    {"UnknownCategory", 5, UNIT_MGDL, UNIT_MGDL, true, E_ODT_NOT_CONVERTIBLE},
    {"CarbWithoutLocale", PARAM_CARBOHYDRATE, UNIT_CARB_BE, UNIT_CARB_GRAM, false, E_ODT_LOCALE_NOT_SET},
    {"CarbFromMgdl", PARAM_CARBOHYDRATE, UNIT_MGDL, UNIT_CARB_GRAM, true, E_ODT_INVALID_ARG},
    {"CarbToPercent", PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, UNIT_PCT, true, E_ODT_INVALID_ARG},
    {"CarbMissingCustom", PARAM_CARBOHYDRATE, 102, UNIT_CARB_GRAM, true, E_ODT_RECORD_NOT_FOUND},
    {"CarbToMissingCustom", PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, 150, true, E_ODT_RECORD_NOT_FOUND},
};

class ConvertFailureTest : public testing::TestWithParam<FailureCase> {};

// Callers may keep a previous value in the output, so a failing call must not write to it. The 77
// put in beforehand has to survive every kind of failure in the table.
TEST_P(ConvertFailureTest, FailsAndLeavesTheOutputAlone)
{
    const FailureCase& c = GetParam();
    double result = 77;
    EXPECT_EQ(c.expected, CUnitConversion::Convert(c.param, c.from, 5, c.to, c.localeSet, FakeCustomGrams, result));
    EXPECT_EQ(77, result);
}

INSTANTIATE_TEST_SUITE_P(Failures, ConvertFailureTest, testing::ValuesIn(c_failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The shortcut for equal units comes before the locale check: BE to BE succeeds here, while BE to
// grams without a locale gives E_ODT_LOCALE_NOT_SET in the failure table.
TEST(UnitConversion, EqualCarbohydrateUnitsNeedNoLocale)
{
    double result = 0;
    EXPECT_EQ(S_OK, CUnitConversion::Convert(PARAM_CARBOHYDRATE, UNIT_CARB_BE, 4, UNIT_CARB_BE, false, {}, result));
    EXPECT_EQ(4, result);
}

TEST(UnitConversion, CustomUnitWithoutPositiveFactorIsRefused)
{
    // This lookup succeeds but reports zero grams per unit. With the custom unit as the target, 5
    // g would have to be divided by that zero, so the factor must be rejected before the division
    // and the output stay at 3.
    auto zero = [](std::int32_t, double& grams) {
        grams = 0;
        return S_OK;
    };
    double result = 3;
    EXPECT_EQ(E_ODT_INVALID_ARG,
              CUnitConversion::Convert(PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, 5, 100, true, zero, result));
    EXPECT_EQ(3, result);
}

// The same amount twice: stdValue in the standard unit of the category, unitValue in the given
// unit.
struct StandardCase {
    const char* name;
    std::int32_t param;
    std::int32_t unit;
    double stdValue;
    double unitValue;
};

// The standard units are mg/dL for blood glucose and grams for carbohydrates. So 24 g are 2 BE at
// 12 g each, and 50 g are 2.5 CE of 20 g.
const StandardCase c_standardCases[] = {
    {"BgMmol", PARAM_BG, UNIT_MMOL, 100, 5.5494},        {"BgMgdl", PARAM_BG, UNIT_MGDL, 250, 250},
    {"CarbBe", PARAM_CARBOHYDRATE, UNIT_CARB_BE, 24, 2}, {"CarbCe20", PARAM_CARBOHYDRATE, UNIT_CARB_CE_20, 50, 2.5},
    {"HbA1c", PARAM_HBA1C, UNIT_PCT, 6.5, 6.5},          {"Ketones", PARAM_KETONES, UNIT_NONE, 2, 2},
};

class StandardUnitTest : public testing::TestWithParam<StandardCase> {};

// Both directions start from the table's own numbers, so an error in FromStandard cannot be hidden
// by a matching one in ToStandard.
TEST_P(StandardUnitTest, FromAndToTheStandardUnit)
{
    const StandardCase& c = GetParam();
    double value = 0;
    ASSERT_EQ(S_OK, CUnitConversion::FromStandard(c.param, c.stdValue, c.unit, true, {}, value));
    EXPECT_NEAR(c.unitValue, value, 1e-9);
    ASSERT_EQ(S_OK, CUnitConversion::ToStandard(c.param, c.unit, c.unitValue, true, {}, value));
    EXPECT_NEAR(c.stdValue, value, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Units, StandardUnitTest, testing::ValuesIn(c_standardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// FromStandard keeps the locale rule of Convert and leaves the output at 9 when it refuses.
// ToStandard rejects a missing category even with a locale set.
TEST(UnitConversion, FromStandardCarbohydrateNeedsALocale)
{
    double value = 9;
    EXPECT_EQ(E_ODT_LOCALE_NOT_SET,
              CUnitConversion::FromStandard(PARAM_CARBOHYDRATE, 24, UNIT_CARB_BE, false, {}, value));
    EXPECT_EQ(9, value);
    EXPECT_EQ(E_ODT_NOT_CONVERTIBLE, CUnitConversion::ToStandard(PARAM_NONE, UNIT_MGDL, 1, true, {}, value));
}

} // namespace
