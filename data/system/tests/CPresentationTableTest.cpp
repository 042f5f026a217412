// Limits of each category and item, default display units, allowed unit pairs.
#include <gtest/gtest.h>

#include "presentation/CPresentationTable.h"

using namespace OrviaData;

namespace {

// Serves both limit tests: param is a measurement category in one and an item in the other, where
// unit is not used.
struct LimitsCase {
    std::int32_t param;
    std::int32_t unit;
    double max;
    double min;
    std::int16_t precision;
    double increment;
};

// Limits and increments are compared exactly, so 0.1 has to be the same double as the literal; a
// computed value that is slightly off fails.
void ExpectLimits(const LimitsCase& c, const CPresentationTable::Limits& limits)
{
    EXPECT_EQ(c.max, limits.maxLimit) << c.param;
    EXPECT_EQ(c.min, limits.minLimit) << c.param;
    EXPECT_EQ(c.precision, limits.precision) << c.param;
    EXPECT_EQ(c.increment, limits.increment) << c.param;
}

TEST(PresentationTable, MeasurementLimits)
{
    const LimitsCase cases[] = {
        {PARAM_BG, UNIT_MGDL, 999, 0, 0, 1},
        {PARAM_BG, UNIT_MMOL, 55.4, 0, 1, 0.1},
        {PARAM_KETONES, UNIT_NONE, 5, 0, 0, 1},
        {PARAM_HBA1C, UNIT_PCT, 25, 0, 1, 0.1},
        {PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, 255, 0, 0, 1},
    };
    for (const auto& c : cases) {
        auto limits = CPresentationTable::MeasLimits(c.param, c.unit);
        ASSERT_TRUE(limits) << c.param << "/" << c.unit;
        ExpectLimits(c, *limits);
    }
    // An allowed display unit may still have no limits: UNIT_CARB_BE is accepted for
    // carbohydrates, yet only an empty result comes back here. Callers must test the result before
    // using it.
    EXPECT_FALSE(CPresentationTable::MeasLimits(PARAM_CARBOHYDRATE, UNIT_CARB_BE));
    EXPECT_FALSE(CPresentationTable::MeasLimits(PARAM_BG, UNIT_PCT));
}

TEST(PresentationTable, ItemLimits)
{
    // Items are looked up without a unit. The increment is separate from the precision: exercise
    // duration has no decimals but moves in steps of 5.
    const LimitsCase cases[] = {
        {ITEM_INSULIN_DOSE, 0, 127.9, 0, 1, 0.1},
        {ITEM_CARB_CONV_FACTOR, 0, 99, 1, 0, 1},
        {ITEM_EXER_DURATION, 0, 720, 0, 0, 5},
    };
    for (const auto& c : cases) {
        auto limits = CPresentationTable::ItemLimits(c.param);
        ASSERT_TRUE(limits) << c.param;
        ExpectLimits(c, *limits);
    }
    EXPECT_FALSE(CPresentationTable::ItemLimits(ITEM_UNKNOWN));
    EXPECT_FALSE(CPresentationTable::ItemLimits(4));
}

TEST(PresentationTable, DefaultDisplayUnitsByLocale)
{
    const struct {
        std::uint32_t locale;
        _E_UNIT_OF_MEAS bg;
        _E_UNIT_OF_MEAS carb;
    } cases[] = {
        {1031, UNIT_MMOL, UNIT_CARB_BE},    {2057, UNIT_MMOL, UNIT_CARB_GRAM},  {1043, UNIT_MMOL, UNIT_CARB_GRAM},
        {1053, UNIT_MMOL, UNIT_CARB_GRAM},  {1033, UNIT_MGDL, UNIT_CARB_GRAM},  {1041, UNIT_MGDL, UNIT_CARB_GRAM},
        {3082, UNIT_MGDL, UNIT_CARB_GRAM},  {1036, UNIT_MGDL, UNIT_CARB_CE_20}, {1040, UNIT_MGDL, UNIT_CARB_CE_12},
        {1045, UNIT_MGDL, UNIT_CARB_CE_10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bg, CPresentationTable::DefaultDisplayUnit(c.locale, PARAM_BG)) << c.locale;
        // UNIT_NONE is a real answer here, meaning the category has no unit. It differs from the
        // empty result that an unknown category or locale gives.
        EXPECT_EQ(UNIT_NONE, CPresentationTable::DefaultDisplayUnit(c.locale, PARAM_KETONES)) << c.locale;
        EXPECT_EQ(UNIT_PCT, CPresentationTable::DefaultDisplayUnit(c.locale, PARAM_HBA1C)) << c.locale;
        EXPECT_EQ(c.carb, CPresentationTable::DefaultDisplayUnit(c.locale, PARAM_CARBOHYDRATE)) << c.locale;
        EXPECT_FALSE(CPresentationTable::DefaultDisplayUnit(c.locale, PARAM_NONE)) << c.locale;
    }
    // Locales must match exactly, with no fallback to the language: 3082 has defaults, but 1034,
    // also Spanish, has none.
    EXPECT_FALSE(CPresentationTable::DefaultDisplayUnit(1034, PARAM_BG));
    // Even the HbA1c unit, which is the same for each listed locale, is not given for an unknown
    // one.
    EXPECT_FALSE(CPresentationTable::DefaultDisplayUnit(0, PARAM_HBA1C));
}

TEST(PresentationTable, DisplayUnitPairs)
{
    // For carbohydrates the built-in units and the custom range are accepted, but not 17 or 99
    // between them. 105 passes by its number alone, as the call receives no store to look it up
    // in; whether the unit exists must be checked elsewhere.
    const struct {
        std::int32_t param;
        std::int32_t unit;
        bool allowed;
    } cases[] = {
        {PARAM_BG, UNIT_MGDL, true},
        {PARAM_BG, UNIT_MMOL, true},
        {PARAM_BG, UNIT_PCT, false},
        {PARAM_KETONES, UNIT_NONE, true},
        {PARAM_KETONES, UNIT_MGDL, false},
        {PARAM_HBA1C, UNIT_PCT, true},
        {PARAM_HBA1C, UNIT_NONE, false},
        {PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, true},
        {PARAM_CARBOHYDRATE, UNIT_CARB_CE_10, true},
        {PARAM_CARBOHYDRATE, 17, false},
        {PARAM_CARBOHYDRATE, 99, false},
        {PARAM_CARBOHYDRATE, 105, true},
        {PARAM_NONE, UNIT_NONE, false},
        {4, UNIT_NONE, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, CPresentationTable::IsDisplayUnitOf(c.param, c.unit)) << c.param << "/" << c.unit;
}

TEST(PresentationTable, KetoneLevelTexts)
{
    // The value is cut toward zero and added to 291: 2.5 becomes 2 and gives 293, 5.9 becomes 5
    // and gives 296. That is why -0.5 still gives 291, where rounding down would give -1 and no
    // text. Results outside 0 to 5 have no text.
    const struct {
        double value;
        std::optional<std::uint32_t> textId;
    } cases[] = {{0, 291}, {0.9, 291}, {1, 292},          {2.5, 293},         {3, 294},   {4, 295},
                 {5, 296}, {5.9, 296}, {6, std::nullopt}, {-1, std::nullopt}, {-0.5, 291}};
    for (const auto& c : cases) EXPECT_EQ(c.textId, CPresentationTable::KetoneLevelTextId(c.value)) << c.value;
}

} // namespace
