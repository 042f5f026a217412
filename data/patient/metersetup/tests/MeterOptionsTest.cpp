// The meter options area: which options it takes, the criteria it hands out,
// and the patient's one row in METER_OPTIONS.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CMeterOptions.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
// Short names let each expected validation record fit on one line, in the order of its fields.
constexpr _E_VALIDATION OK = DATA_VALID, ABOVE = DATA_ABOVE_LIMIT, BELOW = DATA_BELOW_LIMIT;
// Written out instead of taken from GetDefaultMeterOptions, so a change to the defaults there
// makes the tests fail.
const _S_METER_OPTIONS c_default{
    _E_UNIT_OF_MEAS(0), DATFMT_UNKNOWN, TIMFMT_UNKNOWN, DECFMT_UNKNOWN, 1, 1, INSINC_TENTH_UNIT, 1};
// A valid record that differs from the defaults in every field but the beeper, so a field that was
// not taken or not stored shows up.
const _S_METER_OPTIONS c_set{_E_UNIT_OF_MEAS(2), DATFMT_US, TIMFMT_12HR, DECFMT_COMMA, 0, 1, INSINC_HALF_UNIT, 0};

// Compares field by field so that a failure names the field. The ASSERT ends only this helper; the
// calling test goes on.
void ExpectOptions(const CMeterOptions& area, const _S_METER_OPTIONS& expected)
{
    _S_METER_OPTIONS held{};
    ASSERT_EQ(area.GetMeterOptions(&held), S_OK);
    EXPECT_EQ(held.eBGUnits, expected.eBGUnits);
    EXPECT_EQ(held.eDateFmt, expected.eDateFmt);
    EXPECT_EQ(held.eTimeFmt, expected.eTimeFmt);
    EXPECT_EQ(held.eDecimalFmt, expected.eDecimalFmt);
    EXPECT_EQ(held.bBacklightOn, expected.bBacklightOn);
    EXPECT_EQ(held.bBeeperOn, expected.bBeeperOn);
    EXPECT_EQ(held.eInsulinIncmnt, expected.eInsulinIncmnt);
    EXPECT_EQ(held.bTipMsgsEnabled, expected.bTipMsgsEnabled);
}

// Options to try, the answer expected from both the check and the put, and the expected result for
// each field.
struct OptionsCase {
    const char* name;
    _S_METER_OPTIONS options;
    HRESULT expected;
    _S_METER_OPTIONS_VALIDATION valid;
};

// Lets GoogleTest show the case's name instead of the bytes of its records.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class MeterOptionsValidation : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(MeterOptionsValidation, TakesOnlyValidOptions)
{
    const OptionsCase& c = GetParam();
    CMeterOptions area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    _S_METER_OPTIONS_VALIDATION valid;
    // The fill pattern matches no expected result, so a field that the check skips fails the
    // comparison. Each field must be written even when another one is bad.
    std::memset(&valid, 0x4d, sizeof valid);
    EXPECT_EQ(area.ValidateMeterOptions(&c.options, &valid), c.expected);
    EXPECT_EQ(valid.eBGUnits, c.valid.eBGUnits);
    EXPECT_EQ(valid.eDateFmt, c.valid.eDateFmt);
    EXPECT_EQ(valid.eTimeFmt, c.valid.eTimeFmt);
    EXPECT_EQ(valid.eDecimalFmt, c.valid.eDecimalFmt);
    EXPECT_EQ(valid.bBacklightOn, c.valid.bBacklightOn);
    EXPECT_EQ(valid.bBeeperOn, c.valid.bBeeperOn);
    EXPECT_EQ(valid.eInsulinIncmnt, c.valid.eInsulinIncmnt);
    EXPECT_EQ(valid.bTipMsgsEnabled, c.valid.bTipMsgsEnabled);

    // The put must give the same verdict as the check. The area was initialized as a new patient,
    // so after a refusal it still holds the defaults, even though those would not pass the check
    // themselves.
    EXPECT_EQ(area.PutMeterOptions(&c.options), c.expected);
    ExpectOptions(area, c.expected == S_OK ? c.options : c_default); // unchanged on failure
}

// A valid record with one field changed.
template <class T>
_S_METER_OPTIONS With(T _S_METER_OPTIONS::*field, std::int32_t value)
{
    // Starting from a valid record means that only the changed field can be reported. The cast
    // lets an enumeration field take a number outside its named values, such as 3 for the date
    // format.
    _S_METER_OPTIONS o = c_set;
    o.*field = static_cast<T>(value);
    return o;
}

// LowestValues and HighestValues sit on the limits and the single-field cases step just past them:
// formats run from 1 to 2, flags from 0 to 1 and the insulin increment from 1 to 3. The unit has
// no limits, so 9 and 77 both pass. The names become test names and must be unique, made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeterOptionsValidation,
    ::testing::Values(
        OptionsCase{"NewPatientDefaultsLackTheThreeFormats",
                    c_default,
                    E_MPT_INVALID_DATA,
                    {OK, BELOW, BELOW, BELOW, OK, OK, OK, OK}},
        OptionsCase{"AllSet", c_set, S_OK, {OK, OK, OK, OK, OK, OK, OK, OK}},
        OptionsCase{"LowestValues",
                    {_E_UNIT_OF_MEAS(0), DATFMT_EURO, TIMFMT_24HR, DECFMT_COMMA, 0, 0, INSINC_TENTH_UNIT, 0},
                    S_OK,
                    {OK, OK, OK, OK, OK, OK, OK, OK}},
        OptionsCase{"HighestValues",
                    {_E_UNIT_OF_MEAS(9), DATFMT_US, TIMFMT_12HR, DECFMT_PERIOD, 1, 1, INSINC_WHOLE_UNIT, 1},
                    S_OK,
                    {OK, OK, OK, OK, OK, OK, OK, OK}},
        OptionsCase{"UnitIsNotChecked", With(&_S_METER_OPTIONS::eBGUnits, 77), S_OK, {OK, OK, OK, OK, OK, OK, OK, OK}},
        OptionsCase{"DateFormatThree",
                    With(&_S_METER_OPTIONS::eDateFmt, 3),
                    E_MPT_INVALID_DATA,
                    {OK, ABOVE, OK, OK, OK, OK, OK, OK}},
        OptionsCase{"TimeFormatZero",
                    With(&_S_METER_OPTIONS::eTimeFmt, 0),
                    E_MPT_INVALID_DATA,
                    {OK, OK, BELOW, OK, OK, OK, OK, OK}},
        OptionsCase{"DecimalFormatThree",
                    With(&_S_METER_OPTIONS::eDecimalFmt, 3),
                    E_MPT_INVALID_DATA,
                    {OK, OK, OK, ABOVE, OK, OK, OK, OK}},
        OptionsCase{"BacklightTwo",
                    With(&_S_METER_OPTIONS::bBacklightOn, 2),
                    E_MPT_INVALID_DATA,
                    {OK, OK, OK, OK, ABOVE, OK, OK, OK}},
        OptionsCase{"BeeperMinusOne",
                    With(&_S_METER_OPTIONS::bBeeperOn, -1),
                    E_MPT_INVALID_DATA,
                    {OK, OK, OK, OK, OK, BELOW, OK, OK}},
        OptionsCase{"InsulinIncrementNone",
                    With(&_S_METER_OPTIONS::eInsulinIncmnt, 0),
                    E_MPT_INVALID_DATA,
                    {OK, OK, OK, OK, OK, OK, BELOW, OK}},
        OptionsCase{"InsulinIncrementFour",
                    With(&_S_METER_OPTIONS::eInsulinIncmnt, 4),
                    E_MPT_INVALID_DATA,
                    {OK, OK, OK, OK, OK, OK, ABOVE, OK}},
        OptionsCase{"TipMessagesTwo",
                    With(&_S_METER_OPTIONS::bTipMsgsEnabled, 2),
                    E_MPT_INVALID_DATA,
                    {OK, OK, OK, OK, OK, OK, OK, ABOVE}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeterOptionsArea, ANewPatientHasTheDefaultOptions)
{
    CMeterOptions area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // Initialize takes the defaults directly, without the check that would refuse their unknown
    // formats.
    ExpectOptions(area, c_default);
    EXPECT_EQ(area.TipMsgsEnabled(), 1);
}

TEST(MeterOptionsArea, CriteriaFieldByField)
{
    // One criteria field, reached through a member pointer, with the numbers its descriptor should
    // hold.
    struct Expected {
        _S_NUMERIC_DESCR _S_METER_OPTIONS_CRITERIA::*field;
        std::int32_t applicable;
        double min, max, def, step;
    };
    // The unit is marked not applicable, which is why any unit passes the check. The three formats
    // have the default -1, outside their range of 1 to 2, so the default is not itself a valid
    // choice. The flags default to 1 with a step of 0.
    const Expected table[] = {
        {&_S_METER_OPTIONS_CRITERIA::intBGUnits, 0, 0, 0, 0, 0},
        {&_S_METER_OPTIONS_CRITERIA::intDateFmt, 1, 1, 2, -1, 1},
        {&_S_METER_OPTIONS_CRITERIA::intTimeFmt, 1, 1, 2, -1, 1},
        {&_S_METER_OPTIONS_CRITERIA::intDecimalFmt, 1, 1, 2, -1, 1},
        {&_S_METER_OPTIONS_CRITERIA::intBacklightOn, 1, 0, 1, 1, 0},
        {&_S_METER_OPTIONS_CRITERIA::intBeeperOn, 1, 0, 1, 1, 0},
        {&_S_METER_OPTIONS_CRITERIA::intInsulinIncmnt, 1, 1, 3, 1, 1},
        {&_S_METER_OPTIONS_CRITERIA::intTipMsgsEnabled, 1, 0, 1, 1, 0},
    };
    CMeterOptions area;
    _S_METER_OPTIONS_CRITERIA got{};
    ASSERT_EQ(area.GetMeterOptionsValidationCriteria(&got), S_OK);
    // The row index is added to each message, since the field cannot be named through a member
    // pointer.
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const _S_NUMERIC_DESCR& d = got.*table[i].field;
        EXPECT_EQ(d.bApplicable, table[i].applicable) << i;
        EXPECT_EQ(d.dMinValue, table[i].min) << i;
        EXPECT_EQ(d.dMaxValue, table[i].max) << i;
        EXPECT_EQ(d.dDefaultValue, table[i].def) << i;
        // The same for each field, so it has no column in the table.
        EXPECT_EQ(d.nPrecision, 0) << i;
        EXPECT_EQ(d.dIncrement, table[i].step) << i;
    }
}

class MeterOptionsStore : public PatientDatabase {
protected:
    // Counts the patient's rows, so a test can tell an overwritten row from an added one.
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM METER_OPTIONS WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(MeterOptionsStore, TheFirstSaveAddsTheRowLaterSavesOverwriteIt)
{
    const std::uint32_t id = AddPatient("Ann", "Options");
    ASSERT_NE(id, 0u);
    CMeterOptions area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // The defaults are saved as they are: Save does not run the check, so unknown formats reach
    // the row and come back from it.
    ASSERT_EQ(area.Save(id), S_OK);
    EXPECT_EQ(Rows(id), 1);
    // There is no WHERE clause, so this counts on the patient's row being the only one in the
    // table.
    const std::int64_t rowId = Scalar("SELECT MeterOptionsID FROM METER_OPTIONS");
    CMeterOptions reopened;
    ASSERT_EQ(reopened.Initialize(id), S_OK);
    ExpectOptions(reopened, c_default);
    EXPECT_EQ(reopened.PatientId(), id);

    ASSERT_EQ(reopened.PutMeterOptions(&c_set), S_OK);
    ASSERT_EQ(reopened.Save(id), S_OK);
    EXPECT_EQ(Rows(id), 1);
    // The same key shows that the row was updated in place, not deleted and added again.
    EXPECT_EQ(Scalar("SELECT MeterOptionsID FROM METER_OPTIONS"), rowId);
    // A third area is needed because the one that saved would show its own copy whether or not the
    // row had changed.
    CMeterOptions again;
    ASSERT_EQ(again.Initialize(id), S_OK);
    ExpectOptions(again, c_set);
}

TEST_F(MeterOptionsStore, ANonZeroFlagIsWrittenAsTrue)
{
    const std::uint32_t id = AddPatient("Ann", "Flag");
    ASSERT_NE(id, 0u);
    CMeterOptions area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // The setter does not check its value, while PutMeterOptions would refuse -1 as below the
    // limit. The row keeps only true or false, so the flag reads back as 1.
    area.SetTipMsgsEnabled(-1);
    ASSERT_EQ(area.Save(id), S_OK);
    CMeterOptions reopened;
    ASSERT_EQ(reopened.Initialize(id), S_OK);
    EXPECT_EQ(reopened.TipMsgsEnabled(), 1);
}

// An imported or converted patient may have no options row: it loads the default options.
TEST_F(MeterOptionsStore, AStoredPatientWithoutARowLoadsTheDefaultOptions)
{
    const std::uint32_t id = AddPatient("Ann", "Empty");
    ASSERT_NE(id, 0u);
    CMeterOptions area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // Puts other options first; otherwise the defaults left from the new patient would look the
    // same as defaults set by the second Initialize.
    ASSERT_EQ(area.PutMeterOptions(&c_set), S_OK);
    EXPECT_EQ(area.Initialize(id), S_OK);
    ExpectOptions(area, CMeterOptions::GetDefaultMeterOptions());
}

TEST_F(MeterOptionsStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    CMeterOptions area;
    ASSERT_EQ(area.Initialize(0), S_OK);
    // Options other than the defaults, so the last comparison can tell kept options from ones
    // reset by the failed load.
    ASSERT_EQ(area.PutMeterOptions(&c_set), S_OK);
    Execute("DROP TABLE METER_OPTIONS");
    EXPECT_EQ(area.Initialize(id), E_MPT_DATABASE_ERR);
    // The load and the save each log their own text, and both are looked for below.
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    ExpectOptions(area, c_set);
    const std::string log = install.ErrorLog();
    for (const char* context : {"Error in CMeterOptions::GetMeterOptionsFromDB().", "Error in CMeterOptions::Save()."})
        EXPECT_NE(log.find(context), std::string::npos) << context << "\n" << log;
}

} // namespace
} // namespace MetaPatient::testing
