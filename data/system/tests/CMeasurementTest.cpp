// Category and unit names, carbohydrate units and custom-unit rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "FakeTexts.h"
#include "units/CMeasurement.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// Custom units held in memory.
class MemoryUnits : public CCustomUnits {
public:
    // The map keeps units sorted by id, so GetAll returns them in ascending order; the test of all
    // carbohydrate units relies on that.
    std::map<std::int32_t, Unit> units;
    // Counts up only, so the id of a deleted unit is not given out again. The first added unit
    // gets 100, which the tests expect.
    std::int32_t nextUnit = 100;

    HRESULT GetAll(std::vector<Unit>& out) override
    {
        out.clear();
        for (auto& [id, unit] : units) out.push_back(unit);
        return S_OK;
    }
    // Leaves info untouched when the unit is unknown.
    HRESULT Get(std::int32_t unit, Unit& info) override
    {
        auto it = units.find(unit);
        if (it == units.end()) return E_ODT_RECORD_NOT_FOUND;
        info = it->second;
        return S_OK;
    }
    // The id is chosen here and written back to the caller's info; whatever unit the caller passed
    // in is overwritten.
    HRESULT Add(Unit& info) override
    {
        info.unit = nextUnit++;
        units[info.unit] = info;
        return S_OK;
    }
    // Changes existing units only. Inserting an unknown id here would hide the error that the
    // update of unit 101 must report.
    HRESULT Update(const Unit& info) override
    {
        if (!units.count(info.unit)) return E_ODT_RECORD_NOT_FOUND;
        units[info.unit] = info;
        return S_OK;
    }
    // Reports success for an unknown id too; the repeated delete in the tests depends on it.
    HRESULT Delete(std::int32_t unit) override
    {
        units.erase(unit);
        return S_OK;
    }
};

// GoogleTest builds a new fixture for each test, so texts and units never carry over. Within a
// test, the CMeasurement objects work on the same custom store, which lets a test change or
// inspect the units directly.
struct MeasurementFixture : ::testing::Test {
    OrviaData::testing::FakeTexts texts;
    MemoryUnits custom;
    // Without texts the lookup is empty, which leads to E_ODT_NO_RESOURCE_MODULE; locale 0 stands
    // for a locale that is not set.
    CMeasurement Make(std::uint32_t locale, bool withTexts = true)
    {
        return CMeasurement(withTexts ? texts.Lookup() : TextLookup{}, locale, custom);
    }
};

TEST_F(MeasurementFixture, CategoryNames)
{
    std::vector<std::pair<_E_MEAS_PARAM, std::string>> categories;
    ASSERT_EQ(S_OK, Make(1033).GetAllMeasCategories(categories));
    ASSERT_EQ(4u, categories.size());
    EXPECT_EQ(PARAM_CARBOHYDRATE, categories[3].first);
    EXPECT_EQ("T199", categories[3].second);
    std::string name;
    EXPECT_EQ(E_ODT_NO_RESOURCE_MODULE, Make(0, false).GetMeasName(PARAM_BG, name));
    EXPECT_EQ(E_ODT_INVALID_ARG, Make(1033).GetMeasName(PARAM_NONE, name));
    // One missing text, here that of the ketones category, makes the whole list fail. The vector
    // still holds the four categories from above, so its being empty afterwards shows that no old
    // or partial result is left.
    texts.missing.insert(189);
    EXPECT_EQ(E_ODT_LOAD_STRING_ERR, Make(1033).GetMeasName(PARAM_KETONES, name));
    EXPECT_EQ(E_ODT_LOAD_STRING_ERR, Make(1033).GetAllMeasCategories(categories));
    EXPECT_TRUE(categories.empty());
}

TEST_F(MeasurementFixture, UnitNames)
{
    custom.units[100] = {100, "Slice", "sl", 15};
    // Custom units carry their own name and abbreviation, so unit 100 works without any text
    // lookup, while a built-in unit fails without one. An unknown custom id gives
    // E_ODT_RECORD_NOT_FOUND, UNIT_NONE gives E_ODT_INVALID_ARG.
    const struct {
        std::int32_t unit;
        bool withTexts;
        HRESULT hr;
        const char* name;
        const char* abbr;
    } cases[] = {{UNIT_MMOL, true, S_OK, "T262", "T201"},
                 {UNIT_CARB_CE_10, true, S_OK, "T317", "T318"},
                 {100, false, S_OK, "Slice", "sl"},
                 {101, true, E_ODT_RECORD_NOT_FOUND, "", ""},
                 {UNIT_NONE, true, E_ODT_INVALID_ARG, "", ""},
                 {UNIT_MGDL, false, E_ODT_NO_RESOURCE_MODULE, "", ""}};
    for (const auto& c : cases) {
        CMeasurement measurement = Make(1033, c.withTexts);
        std::string name, abbr;
        EXPECT_EQ(c.hr, measurement.GetUnitName(c.unit, name)) << c.unit;
        EXPECT_EQ(c.hr, measurement.GetUnitAbbr(c.unit, abbr)) << c.unit;
        EXPECT_EQ(c.name, name);
        EXPECT_EQ(c.abbr, abbr);
    }
}

TEST_F(MeasurementFixture, CarbInfoOfOneUnit)
{
    custom.units[104] = {104, "Cup", "cup", 30};
    // The locale decides whether a built-in unit is standard, not how many grams it has:
    // UNIT_CARB_CE_15 is 15 grams under both 1041 and 1033, but standard only under 1033.
    const struct {
        std::uint32_t locale;
        std::int32_t unit;
        HRESULT hr;
        _E_CARB_CONVERSION carbConv;
        double grams;
    } cases[] = {{1041, UNIT_CARB_CE_15, S_OK, CARB_OTHER, 15},
                 {1033, UNIT_CARB_CE_15, S_OK, CARB_STANDARD, 15},
                 {1031, UNIT_CARB_BE, S_OK, CARB_STANDARD, 12},
                 {1045, UNIT_CARB_CE_10, S_OK, CARB_STANDARD, 10},
                 {1033, 104, S_OK, CARB_CUSTOM, 30},
                 {1033, 105, E_ODT_RECORD_NOT_FOUND, CARB_UNKNOWN, 0},
                 {1033, UNIT_PCT, E_ODT_INVALID_ARG, CARB_UNKNOWN, 0},
                 {1033, 17, E_ODT_INVALID_ARG, CARB_UNKNOWN, 0}};
    for (const auto& c : cases) {
        CMeasurement::CarbInfo info{};
        ASSERT_EQ(c.hr, Make(c.locale).GetCarbInfo(c.unit, info)) << c.unit;
        // The last two columns of failing rows are not compared, so nothing is promised about info
        // after an error.
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(c.carbConv, info.carbConv) << c.unit;
            EXPECT_EQ(c.grams, info.convFactor) << c.unit;
        }
    }
}

TEST_F(MeasurementFixture, AllCarbsCustomOnesLast)
{
    // The gap at 102 shows that custom ids need not be consecutive.
    custom.units = {{100, {100, "A", "a", 5}}, {101, {101, "B", "b", 6}}, {103, {103, "C", "c", 7}}};
    std::vector<CMeasurement::CarbInfo> carbs;
    ASSERT_EQ(S_OK, Make(1031).GetAllCarbsInfo(carbs));
    // Nine built-in units come first and the three custom ones follow, so the custom ones start at
    // index 9.
    ASSERT_EQ(12u, carbs.size());
    EXPECT_EQ(UNIT_CARB_BE, carbs[2].unit);
    EXPECT_EQ(CARB_STANDARD, carbs[2].carbConv);
    EXPECT_EQ(100, carbs[9].unit);
    EXPECT_EQ(101, carbs[10].unit);
    EXPECT_EQ(103, carbs[11].unit);
    EXPECT_EQ(CARB_CUSTOM, carbs[11].carbConv);
    EXPECT_EQ(7, carbs[11].convFactor);
    // The vector still holds twelve units here; the failing call must empty it.
    EXPECT_EQ(E_ODT_LOCALE_NOT_SET, Make(0).GetAllCarbsInfo(carbs));
    EXPECT_TRUE(carbs.empty());
}

TEST_F(MeasurementFixture, CustomCarbValidation)
{
    // The rows mark the limits: a name of 1 to 20 characters, an abbreviation of 1 to 4, a factor
    // from 1 to 99 and a unit up to 9999. NaN needs its own state because it compares false with
    // both bounds, while infinity simply counts as above the limit. The last row has three faults
    // at once, so validation must fill in each state and not stop at the first fault.
    const struct {
        const char* name;
        const char* abbr;
        double factor;
        std::int32_t unit;
        HRESULT hr;
        CMeasurement::CarbValidation valid;
    } cases[] = {
        {"Slice", "sl", 15, 0, S_OK, {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID}},
        {"",
         "sl",
         15,
         0,
         E_ODT_VALIDATION_ERR,
         {DATA_VALID, DATA_VALID, DATA_REQUIRED_DATA_MISSING, DATA_VALID, DATA_VALID}},
        {"Slice",
         "slice",
         15,
         0,
         E_ODT_VALIDATION_ERR,
         {DATA_VALID, DATA_VALID, DATA_VALID, DATA_TEXT_EXCEEDS_MAX_LEN, DATA_VALID}},
        {"Slice", "sl", 0, 0, E_ODT_VALIDATION_ERR, {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_BELOW_LIMIT}},
        {"Slice",
         "sl",
         100,
         0,
         E_ODT_VALIDATION_ERR,
         {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_ABOVE_LIMIT}},
        {"Twenty characters ok", "abcd", 99, 9999, S_OK, {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID}},
        {"Slice",
         "sl",
         std::nan(""),
         0,
         E_ODT_VALIDATION_ERR,
         {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_INVALID_VALUE}},
        {"Slice",
         "sl",
         std::numeric_limits<double>::infinity(),
         0,
         E_ODT_VALIDATION_ERR,
         {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_ABOVE_LIMIT}},
        {"Twenty-one characters",
         "",
         1,
         10000,
         E_ODT_VALIDATION_ERR,
         {DATA_ABOVE_LIMIT, DATA_VALID, DATA_TEXT_EXCEEDS_MAX_LEN, DATA_REQUIRED_DATA_MISSING, DATA_VALID}},
    };
    for (const auto& c : cases) {
        CMeasurement measurement = Make(1033);
        CMeasurement::CarbInfo info{static_cast<_E_UNIT_OF_MEAS>(c.unit), CARB_UNKNOWN, c.name, c.abbr, c.factor};
        CMeasurement::CarbValidation valid{};
        EXPECT_EQ(c.hr, measurement.ValidateCustomCarb(info, valid)) << c.name;
        EXPECT_EQ(c.valid.unit, valid.unit) << c.name;
        EXPECT_EQ(c.valid.name, valid.name) << c.name;
        EXPECT_EQ(c.valid.abbr, valid.abbr) << c.name;
        EXPECT_EQ(c.valid.convFactor, valid.convFactor) << c.name;
        // Adding validates first and writes nothing when that fails.
        EXPECT_EQ(c.hr, measurement.AddCustomCarb(info)) << c.name;
        EXPECT_EQ(SUCCEEDED(c.hr) ? 1u : 0u, custom.units.size()) << c.name;
        // Empties the store so that the next row again expects exactly 0 or 1 units.
        custom.units.clear();
    }
}

TEST_F(MeasurementFixture, CustomUnitsAreAddedChangedAndDeleted)
{
    CMeasurement measurement = Make(1033);
    // UNIT_NONE is fine for a new unit, since adding replaces it with the id from the store.
    CMeasurement::CarbInfo info{UNIT_NONE, CARB_UNKNOWN, "Slice", "sl", 15};
    ASSERT_EQ(S_OK, measurement.AddCustomCarb(info));
    EXPECT_EQ(100, info.unit);
    info.convFactor = 20;
    ASSERT_EQ(S_OK, measurement.UpdateCustomCarb(info));
    EXPECT_EQ(20, custom.units[100].gramsPerUnit);
    double grams = 0;
    // 2 units of 20 grams give 40; a result of 30 would mean the factor from before the update was
    // still in use.
    ASSERT_EQ(S_OK, measurement.ToStandard(PARAM_CARBOHYDRATE, 100, 2, grams));
    EXPECT_EQ(40, grams);
    info.unit = static_cast<_E_UNIT_OF_MEAS>(101);
    EXPECT_EQ(E_ODT_RECORD_NOT_FOUND, measurement.UpdateCustomCarb(info));
    // Built-in units cannot be deleted, which differs from a custom id that does not exist: that
    // one succeeds.
    EXPECT_EQ(E_ODT_INVALID_ARG, measurement.DeleteCustomCarb(UNIT_CARB_BE));
    EXPECT_EQ(S_OK, measurement.DeleteCustomCarb(100));
    EXPECT_EQ(S_OK, measurement.DeleteCustomCarb(100)); // no such unit any more: still fine
    EXPECT_TRUE(custom.units.empty());
}

TEST_F(MeasurementFixture, CarbohydrateConversionNeedsALocale)
{
    double value = -1;
    // Under 1031 one UNIT_CARB_BE is 12 grams, so 24 grams give 2.
    ASSERT_EQ(S_OK, Make(1031).FromStandard(PARAM_CARBOHYDRATE, 24, UNIT_CARB_BE, value));
    EXPECT_EQ(2, value);
    // Reset so that the check below proves a failed conversion leaves the output as it was.
    value = -1;
    EXPECT_EQ(E_ODT_LOCALE_NOT_SET, Make(0).FromStandard(PARAM_CARBOHYDRATE, 24, UNIT_CARB_BE, value));
    EXPECT_EQ(-1, value);
    // Glucose conversion works without a locale: 100 mg/dL times 0.055494 is 5.5494 mmol/L.
    ASSERT_EQ(S_OK, Make(0).Convert(PARAM_BG, UNIT_MGDL, 100, UNIT_MMOL, value));
    EXPECT_DOUBLE_EQ(5.5494, value);
}

} // namespace
