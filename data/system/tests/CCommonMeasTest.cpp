// Display units: defaults by locale for an empty table, the cache, writes
// that stop at the first failure, and validation of category/unit pairs.
#include <gtest/gtest.h>

#include <optional>

#include "presentation/CCommonMeas.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// Display-unit rows in memory; can be told to fail from the n-th write on.
class MemoryDisplayUnits : public CDisplayUnitStore {
public:
    // Kept in insertion order and public, so a test can seed the table or compare it whole.
    std::vector<Row> rows;
    // Zero-based index of the failing write; while it is empty, no write fails and none is
    // counted.
    std::optional<std::size_t> failAtWrite;
    int reads = 0;

    HRESULT ReadAll(std::vector<Row>& out) override
    {
        ++reads;
        out = rows;
        return S_OK;
    }
    HRESULT Write(std::span<const Row> units, std::size_t& written, const char*) override
    {
        // Reset first, so after a failure it holds the number of rows stored before the failing
        // one.
        written = 0;
        for (const Row& unit : units) {
            // The short circuit means writes advances only once failAtWrite is set. Writes made
            // earlier, such as the defaults for an empty table, do not shift the index.
            if (failAtWrite && *failAtWrite == writes++) return E_ODT_DATABASE_ERR;
            auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.category == unit.category; });
            // An existing category is updated in place and a new one appended, so a category never
            // gets a second row through Write and the order stays stable.
            it == rows.end() ? rows.push_back(unit) : void(it->unit = unit.unit);
            ++written;
        }
        return S_OK;
    }

private:
    std::size_t writes = 0;
};

struct CommonMeasTest : ::testing::Test {
    // The cache is static and outlives the fixture, so without this a test could see units loaded
    // by the one before it.
    void SetUp() override { CCommonMeas::Invalidate(); }
    _E_UNIT_OF_MEAS Unit(std::uint32_t locale, std::int32_t category)
    {
        // Starts at -1 so that a call which leaves the output untouched does not look like a real
        // unit.
        _E_UNIT_OF_MEAS unit = static_cast<_E_UNIT_OF_MEAS>(-1);
        EXPECT_EQ(CCommonMeas::GetDisplayUnit(locale, store, category, unit), S_OK);
        return unit;
    }
    MemoryDisplayUnits store;
};

TEST_F(CommonMeasTest, EmptyTableTakesTheLocalesDefaults)
{
    // Order matters here: 1034 expects the mmol and gram units that the 2057 case just before it
    // left behind.
    const struct {
        std::uint32_t locale;
        std::vector<CDisplayUnitStore::Row> rows;
    } cases[] = {
        {1031, {{1, UNIT_MMOL}, {2, UNIT_NONE}, {3, UNIT_PCT}, {12, UNIT_CARB_BE}}},
        {1033, {{1, UNIT_MGDL}, {2, UNIT_NONE}, {3, UNIT_PCT}, {12, UNIT_CARB_GRAM}}},
        {1036, {{1, UNIT_MGDL}, {2, UNIT_NONE}, {3, UNIT_PCT}, {12, UNIT_CARB_CE_20}}},
        {1045, {{1, UNIT_MGDL}, {2, UNIT_NONE}, {3, UNIT_PCT}, {12, UNIT_CARB_CE_10}}},
        {2057, {{1, UNIT_MMOL}, {2, UNIT_NONE}, {3, UNIT_PCT}, {12, UNIT_CARB_GRAM}}},
        // A locale without defaults writes what the cache held before.
        {1034, {{1, UNIT_MMOL}, {2, UNIT_NONE}, {3, UNIT_PCT}, {12, UNIT_CARB_GRAM}}},
    };
    for (const auto& c : cases) {
        // Forces a fresh read of the emptied table, yet the held units must survive it for the
        // 1034 case to pass.
        CCommonMeas::Invalidate();
        store.rows.clear();
        // Needs the PARAM_BG row to come first in each case.
        const auto expectedBg = static_cast<_E_UNIT_OF_MEAS>(c.rows[0].unit);
        EXPECT_EQ(Unit(c.locale, PARAM_BG), expectedBg) << c.locale;
        // A mere lookup must have stored the defaults, in exactly this order.
        EXPECT_EQ(store.rows, c.rows) << c.locale;
    }
}

TEST_F(CommonMeasTest, StoredRowsWinAndAreReadOnce)
{
    // Mmol differs from the mg/dL default of 1033, so the first check can pass only if the stored
    // row wins. Category 40 is outside the four defaults and must not upset loading.
    store.rows = {{PARAM_BG, UNIT_MMOL}, {PARAM_CARBOHYDRATE, 105}, {40, UNIT_PCT}};
    EXPECT_EQ(Unit(1033, PARAM_BG), UNIT_MMOL);
    EXPECT_EQ(Unit(1033, PARAM_CARBOHYDRATE), 105);
    EXPECT_EQ(Unit(1033, PARAM_HBA1C), UNIT_PCT); // no row: the locale's default
    EXPECT_EQ(store.reads, 1);

    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    EXPECT_EQ(CCommonMeas::GetDisplayUnit(1033, store, PARAM_NONE, unit), E_ODT_INVALID_ARG);
    EXPECT_EQ(CCommonMeas::GetDisplayUnit(0, store, PARAM_BG, unit), S_OK); // cached: no locale needed

    CCommonMeas::Invalidate();
    // The table still holds a PARAM_BG row, so the error shows that loading requires a locale even
    // then.
    EXPECT_EQ(CCommonMeas::GetDisplayUnit(0, store, PARAM_BG, unit), E_ODT_LOCALE_NOT_SET);
}

TEST_F(CommonMeasTest, PutKeepsWhatWasWrittenBeforeAFailure)
{
    EXPECT_EQ(Unit(1033, PARAM_BG), UNIT_MGDL);
    // Set after the lookup has stored the defaults, so index 0 is the blood glucose row below and
    // index 1, the failing one, is the carbohydrate row.
    store.failAtWrite = 1;
    const CDisplayUnitStore::Row units[] = {{PARAM_BG, UNIT_MMOL}, {PARAM_CARBOHYDRATE, UNIT_CARB_BE}};
    EXPECT_EQ(CCommonMeas::PutDisplayUnits(store, units), E_ODT_DATABASE_ERR);
    EXPECT_EQ(Unit(1033, PARAM_BG), UNIT_MMOL);
    // The second row never reached the table, so the 1033 default remains.
    EXPECT_EQ(Unit(1033, PARAM_CARBOHYDRATE), UNIT_CARB_GRAM);
    EXPECT_EQ(CCommonMeas::PutDisplayUnits(store, {}), E_ODT_INVALID_ARG);
}

TEST_F(CommonMeasTest, Validation)
{
    // A rejected category leaves its unit reported as valid, as with 4/0. Category 4 lies within
    // the range but is not accepted, while 13 is past the upper limit; units make the same
    // distinction, as 1/UNIT_PCT and 3/10000 show.
    const struct {
        CDisplayUnitStore::Row row;
        _E_VALIDATION category, unit;
    } cases[] = {
        {{12, 105}, DATA_VALID, DATA_VALID},
        {{12, UNIT_CARB_CE_10}, DATA_VALID, DATA_VALID},
        {{1, UNIT_MMOL}, DATA_VALID, DATA_VALID},
        {{2, UNIT_NONE}, DATA_VALID, DATA_VALID},
        {{1, UNIT_PCT}, DATA_VALID, DATA_INVALID_VALUE},
        {{12, UNIT_MGDL}, DATA_VALID, DATA_INVALID_VALUE},
        {{4, 0}, DATA_INVALID_VALUE, DATA_VALID},
        {{0, 0}, DATA_INVALID_VALUE, DATA_VALID}, // the default category is no category
        {{13, 1}, DATA_ABOVE_LIMIT, DATA_VALID},
        {{3, 10000}, DATA_VALID, DATA_ABOVE_LIMIT},
    };
    for (const auto& c : cases) {
        CCommonMeas::Validation valid[1]{};
        // One bad field is enough to fail the whole call, while the details are in the matching
        // element of valid.
        const HRESULT expected = c.category == DATA_VALID && c.unit == DATA_VALID ? S_OK : E_ODT_VALIDATION_ERR;
        EXPECT_EQ(CCommonMeas::ValidateDisplayUnits({&c.row, 1}, valid), expected)
            << c.row.category << "/" << c.row.unit;
        EXPECT_EQ(valid[0].category, c.category) << c.row.category << "/" << c.row.unit;
        EXPECT_EQ(valid[0].unit, c.unit) << c.row.category << "/" << c.row.unit;
    }
}

} // namespace
