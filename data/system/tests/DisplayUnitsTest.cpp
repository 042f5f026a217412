// Display units over a real database: a fresh database takes the defaults of
// the measurement object's locale on first use, puts change rows in place,
// and presentation follows the display units.
#include "OrviaServerFixture.h"

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// Checks how display units get from a locale's defaults into DISPLAY_UNIT and from there into
// limits, texts and parsed values. The first read through a measurement object with a locale fills
// an empty table with defaults; later puts change those rows, and presentation uses the resulting
// units. StoredUnits reads the table directly, so the tests can compare it with what the interface
// answers. The decimal separator comes from LC_ALL, separately from the object's locale, which is
// why the presentation tests set both.
struct LocaleUnits {
    platform::locale::LCID locale;
    _E_UNIT_OF_MEAS bg;
    _E_UNIT_OF_MEAS carb;
};

// The two units vary independently: 1031 and 2057 share mmol/L but differ in carbohydrates, and
// 1036, 1040 and 1045 share mg/dL but each has its own exchange unit.
const LocaleUnits c_locales[] = {
    {1031, UNIT_MMOL, UNIT_CARB_BE},    {2057, UNIT_MMOL, UNIT_CARB_GRAM},  {1043, UNIT_MMOL, UNIT_CARB_GRAM},
    {1053, UNIT_MMOL, UNIT_CARB_GRAM},  {1033, UNIT_MGDL, UNIT_CARB_GRAM},  {1041, UNIT_MGDL, UNIT_CARB_GRAM},
    {3082, UNIT_MGDL, UNIT_CARB_GRAM},  {1036, UNIT_MGDL, UNIT_CARB_CE_20}, {1040, UNIT_MGDL, UNIT_CARB_CE_12},
    {1045, UNIT_MGDL, UNIT_CARB_CE_10},
};

void PrintTo(const LocaleUnits& c, std::ostream* os) { *os << c.locale; }

// The server with a satellite bundle for every locale of the defaults table.
class DisplayUnitsFixture : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        // The list covers the locales of c_locales apart from 1033 and 2057, which the tests set
        // without an entry here.
        UseServerCopy({1031, 1036, 1040, 1041, 1043, 1045, 1053, 3082});
        OrviaServerFixture::SetUp();
    }
    // Setting the locale writes nothing to DISPLAY_UNIT; the rows appear on the first read or put.
    ComPtr<IUnits> Measurement(platform::locale::LCID locale)
    {
        auto units = Create<IUnits>(CLSID_CoMeasurement);
        EXPECT_EQ(units.As<ILocale>()->SetLocale(locale), S_OK);
        return units;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> StoredUnits()
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> units;
        // Ordering by row id keeps positions stable, so a row that was replaced instead of updated
        // would show up at the end.
        for (const auto& row : Rows("SELECT MeasCategoryID, UnitOfMeas FROM DISPLAY_UNIT ORDER BY DisplayUnitID"))
            units.emplace_back(row[0].toInt32(), row[1].toInt32());
        return units;
    }
};

class FreshDatabaseTest : public DisplayUnitsFixture, public ::testing::WithParamInterface<LocaleUnits> {};

TEST_P(FreshDatabaseTest, TakesTheLocalesDefaults)
{
    const LocaleUnits& c = GetParam();
    // Starting empty proves that the rows compared below were written by GetDisplayUnit.
    ASSERT_TRUE(StoredUnits().empty());
    ComPtr<IUnits> units = Measurement(c.locale);
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    ASSERT_EQ(units->GetDisplayUnit(PARAM_BG, &unit), S_OK);
    EXPECT_EQ(unit, c.bg);
    // Asking for blood glucose alone writes all four categories. Ketones without a unit and HbA1c
    // in percent are the same for each locale; for 1036 the other two are mg/dL and CE_20.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
        {PARAM_BG, c.bg}, {PARAM_KETONES, UNIT_NONE}, {PARAM_HBA1C, UNIT_PCT}, {PARAM_CARBOHYDRATE, c.carb}};
    EXPECT_EQ(StoredUnits(), expected);

    // The answers follow the caller's order of categories, not the order of the rows.
    _S_MEAS_CATEGORY_UNIT all[] = {{PARAM_CARBOHYDRATE, UNIT_NONE}, {PARAM_HBA1C, UNIT_NONE}};
    ASSERT_EQ(units->GetDisplayUnits(all, 2), S_OK);
    EXPECT_EQ(all[0].eUnit, c.carb);
    EXPECT_EQ(all[1].eUnit, UNIT_PCT);
}

INSTANTIATE_TEST_SUITE_P(Locales, FreshDatabaseTest, ::testing::ValuesIn(c_locales),
                         [](const auto& info) { return "Locale" + std::to_string(info.param.locale); });

class DisplayUnitsTest : public DisplayUnitsFixture {};

TEST_F(DisplayUnitsTest, NoLocaleNoDefaults)
{
    auto units = Create<IUnits>(CLSID_CoMeasurement);
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    EXPECT_EQ(units->GetDisplayUnit(PARAM_BG, &unit), E_ODT_LOCALE_NOT_SET);
    // The failed read must leave the table empty, so that the defaults can still be taken once a
    // locale is set.
    EXPECT_TRUE(StoredUnits().empty());
    ASSERT_EQ(units.As<ILocale>()->SetLocale(1031), S_OK);
    // With the locale now set, the refusal is about the category.
    EXPECT_EQ(units->GetDisplayUnit(PARAM_NONE, &unit), E_ODT_INVALID_ARG);
}

TEST_F(DisplayUnitsTest, PutsChangeTheRowsInPlace)
{
    ComPtr<IUnits> units = Measurement(1033);
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    ASSERT_EQ(units->GetDisplayUnit(PARAM_BG, &unit), S_OK); // the defaults are written
    _S_MEAS_CATEGORY_UNIT put[] = {{PARAM_BG, UNIT_MMOL}, {PARAM_CARBOHYDRATE, UNIT_CARB_BE}};
    ASSERT_EQ(units->PutDisplayUnits(put, 2), S_OK);
    // Still four rows in the same order: the two categories put have changed, the other two keep
    // their defaults.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
        {PARAM_BG, UNIT_MMOL}, {PARAM_KETONES, UNIT_NONE}, {PARAM_HBA1C, UNIT_PCT}, {PARAM_CARBOHYDRATE, UNIT_CARB_BE}};
    EXPECT_EQ(StoredUnits(), expected);
    ASSERT_EQ(units->GetDisplayUnit(PARAM_CARBOHYDRATE, &unit), S_OK);
    EXPECT_EQ(unit, UNIT_CARB_BE);
    EXPECT_EQ(units->PutDisplayUnits(put, 0), E_ODT_INVALID_ARG);
    EXPECT_EQ(units->GetDisplayUnits(put, 0), E_ODT_INVALID_ARG);
    // A count of -1 succeeds where 0 is refused, so tightening the check to every count below 1
    // would break this expectation.
    EXPECT_EQ(units->GetDisplayUnits(put, -1), S_OK);
}

// The store initialised again, as on the database of another installation,
// shows that database's display units, not those it read before.
TEST_F(DisplayUnitsTest, AStoreInitialisedAgainReadsTheDatabasesUnits)
{
    ComPtr<IUnits> units = Measurement(1033);
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    ASSERT_EQ(units->GetDisplayUnit(PARAM_BG, &unit), S_OK); // the defaults are written and read
    ASSERT_EQ(unit, UNIT_MGDL);
    // This changes the row behind the object's back. The values bind in order, the unit first and
    // then the category.
    Execute("UPDATE DISPLAY_UNIT SET UnitOfMeas = ? WHERE MeasCategoryID = ?",
            {platform::db::Value(std::int32_t(UNIT_MMOL)), platform::db::Value(std::int32_t(PARAM_BG))});
    // Initialising a store makes the existing measurement object read the table again, so the
    // loaded units are shared between the objects and not private to one.
    ASSERT_TRUE(InitializedStore());
    ASSERT_EQ(units->GetDisplayUnit(PARAM_BG, &unit), S_OK);
    EXPECT_EQ(unit, UNIT_MMOL);
}

TEST_F(DisplayUnitsTest, PutIntoAnEmptyTableAddsRows)
{
    ComPtr<IUnits> units = Measurement(1033);
    _S_MEAS_CATEGORY_UNIT put[] = {{PARAM_BG, UNIT_MMOL}};
    // A put as the first use does not write the defaults, so the table ends up with this single
    // row.
    ASSERT_EQ(units->PutDisplayUnits(put, 1), S_OK);
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{PARAM_BG, UNIT_MMOL}};
    EXPECT_EQ(StoredUnits(), expected);
}

TEST_F(DisplayUnitsTest, ValidationOfPairs)
{
    ComPtr<IUnits> units = Measurement(1033);
    // Unit 105 passes although this test stored no such unit, so validation does not look it up.
    // Percent is a real unit but not one for blood glucose, and 4 is not a category.
    _S_MEAS_CATEGORY_UNIT pairs[] = {{PARAM_CARBOHYDRATE, static_cast<_E_UNIT_OF_MEAS>(105)},
                                     {PARAM_BG, UNIT_PCT},
                                     {static_cast<_E_MEAS_PARAM>(4), UNIT_NONE}};
    _S_MEAS_CATEGORY_UNIT_VALIDATION valid[3]{};
    // With a count of 1 the faulty pairs further on are not looked at.
    EXPECT_EQ(units->ValidateDisplayUnits(pairs, valid, 1), S_OK);
    EXPECT_EQ(units->ValidateDisplayUnits(pairs, valid, 3), E_ODT_VALIDATION_ERR);
    EXPECT_EQ(valid[0].eUnit, DATA_VALID);
    EXPECT_EQ(valid[1].eMeasCategory, DATA_VALID);
    EXPECT_EQ(valid[1].eUnit, DATA_INVALID_VALUE);
    EXPECT_EQ(valid[2].eMeasCategory, DATA_INVALID_VALUE);
    EXPECT_EQ(units->ValidateDisplayUnits(pairs, valid, 0), E_ODT_INVALID_ARG);

    _S_MEAS_CATEGORY_UNIT_CRITERIA criteria{};
    ASSERT_EQ(units->GetMeasUnitValidationCriteria(&criteria), S_OK);
    // The criteria give outer bounds only: category 4 lies below 12 and was still refused above.
    EXPECT_EQ(criteria.intMeasCategory.dMaxValue, 12);
    EXPECT_EQ(criteria.intUnit.dMaxValue, 9999);
}

TEST_F(DisplayUnitsTest, PresentationFollowsTheDisplayUnits)
{
    // German: blood glucose in mmol/L, carbohydrates in BE, and a comma.
    OrviaData::testing::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    ComPtr<IUnits> units = Measurement(1031);
    auto presentation = units.As<IPresentation>();

    _S_MEAS_DISPLAY_PARAM params{};
    ASSERT_EQ(presentation->GetMeasDisplayParameters(PARAM_BG, &params), S_OK);
    EXPECT_EQ(params.eUnit, UNIT_MMOL);
    // This matches 999 mg/dL divided by about 18.02, which is 55.44, cut to one decimal.
    EXPECT_DOUBLE_EQ(params.dMaxLimit, 55.4);
    EXPECT_EQ(params.dMinLimit, 0);
    EXPECT_EQ(params.nPrecision, 1);
    EXPECT_DOUBLE_EQ(params.dIncrement, 0.1);
    ASSERT_EQ(presentation->GetMeasDisplayParameters(PARAM_CARBOHYDRATE, &params), S_OK);
    EXPECT_EQ(params.eUnit, UNIT_CARB_BE);
    // 255 grams at 12 grams per BE are 21.25, brought down to a whole 21.
    EXPECT_EQ(params.dMaxLimit, 21);
    EXPECT_EQ(params.nPrecision, 0);
    EXPECT_EQ(params.dIncrement, 1);

    Bstr text;
    // The range flag wins over the number: the same 600 gives HI here and 33,3 when it is in
    // range.
    ASSERT_EQ(presentation->GetMeasDisplayText(PARAM_BG, 600, TRUE, MTRANGE_HIGH_RANGE, text.GetAddress()), S_OK);
    EXPECT_EQ(text.ToUtf8(), "HI");
    ASSERT_EQ(presentation->GetMeasDisplayText(PARAM_BG, 600, TRUE, MTRANGE_IN_RANGE, text.GetAddress()), S_OK);
    EXPECT_EQ(text.ToUtf8(), "33,3");
    // File texts keep the dot whatever the user's separator is.
    ASSERT_EQ(presentation->GetCSVMeasDisplayText(PARAM_BG, 600, TRUE, MTRANGE_IN_RANGE, text.GetAddress()), S_OK);
    EXPECT_EQ(text.ToUtf8(), "33.3");
    // Ketones have no display unit, so there is nothing to format; the text from the call before
    // must not remain in the result.
    EXPECT_EQ(presentation->GetMeasDisplayText(PARAM_KETONES, 6, FALSE, MTRANGE_IN_RANGE, text.GetAddress()),
              E_ODT_INVALID_ARG);
    EXPECT_EQ(text.Get(), nullptr);
}

} // namespace

namespace {

// Blood glucose in mg/dL and in mmol/L, each under a dot and a comma as the
// user's decimal separator: limits, display texts, file texts and values read
// back from texts.
struct BgPresentationCase {
    const char* name;
    platform::locale::LCID locale; // the measurement object's language
    const char* userLocale;        // the user's locale, which gives the separator
    _E_UNIT_OF_MEAS unit;
    double maxLimit;
    std::int16_t precision;
    double increment;
    double stdValue; // in mg/dL
    const char* text;
    const char* csvText;
    const char* typed; // a value as the user types it
    double read;
};

// 99.6 becomes 100, so texts are rounded, not truncated. 100 mg/dL is just under 5.55 mmol/L and
// shows as 5,5; a plain divisor of 18 would give 5.56 and 5,6. Typed values keep their decimals
// even at precision 0, and under a dot locale "5,5" is read only up to the comma, giving 5.
const BgPresentationCase c_bgPresentation[] = {
    {"MgdlDot", 1033, "en_US.UTF-8", UNIT_MGDL, 999, 0, 1, 123.4, "123", "123", "123.6", 123.6},
    {"MgdlComma", 1033, "de_DE.UTF-8", UNIT_MGDL, 999, 0, 1, 99.6, "100", "100", "123,6", 123.6},
    {"MmolDot", 2057, "en_GB.UTF-8", UNIT_MMOL, 55.4, 1, 0.1, 600, "33.3", "33.3", "5,5", 5.0},
    {"MmolComma", 1031, "de_DE.UTF-8", UNIT_MMOL, 55.4, 1, 0.1, 100, "5,5", "5.5", "5,5", 5.5},
};

void PrintTo(const BgPresentationCase& c, std::ostream* os) { *os << c.name; }

class BgPresentationTest : public DisplayUnitsFixture, public ::testing::WithParamInterface<BgPresentationCase> {};

TEST_P(BgPresentationTest, LimitsTextsAndValues)
{
    const BgPresentationCase& c = GetParam();
    // The guard is a named local so that the user's locale stays in force for every call in the
    // test.
    OrviaData::testing::ScopedEnv user("LC_ALL", c.userLocale);
    auto presentation = Measurement(c.locale).As<IPresentation>();

    _S_MEAS_DISPLAY_PARAM params{};
    ASSERT_EQ(presentation->GetMeasDisplayParameters(PARAM_BG, &params), S_OK);
    EXPECT_EQ(params.eUnit, c.unit);
    EXPECT_DOUBLE_EQ(params.dMaxLimit, c.maxLimit);
    EXPECT_EQ(params.dMinLimit, 0);
    EXPECT_EQ(params.nPrecision, c.precision);
    EXPECT_DOUBLE_EQ(params.dIncrement, c.increment);

    Bstr text;
    ASSERT_EQ(presentation->GetMeasDisplayText(PARAM_BG, c.stdValue, TRUE, MTRANGE_IN_RANGE, text.GetAddress()), S_OK);
    EXPECT_EQ(text.ToUtf8(), c.text);
    ASSERT_EQ(presentation->GetCSVMeasDisplayText(PARAM_BG, c.stdValue, TRUE, MTRANGE_IN_RANGE, text.GetAddress()),
              S_OK);
    EXPECT_EQ(text.ToUtf8(), c.csvText);

    double value = -1;
    // The value comes back as typed, without conversion to mg/dL: 5,5 in the mmol/L case gives
    // 5.5.
    ASSERT_EQ(presentation->GetValueFromText(Bstr(c.typed).Get(), &value), S_OK);
    EXPECT_DOUBLE_EQ(value, c.read);
}

INSTANTIATE_TEST_SUITE_P(Units, BgPresentationTest, ::testing::ValuesIn(c_bgPresentation),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
