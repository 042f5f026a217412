// The goals and targets area: which targets it takes, the criteria it hands
// out, and its rows in TARGETS.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CTargets.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"

namespace MetaPatient::testing {
namespace {

using namespace VELMETAPATIENTLib;
// These four values ascend as 1, 2, 3 and 12 (see CriteriaPerParameter), and the expected lists
// below are written in that order because ExpectTargets compares by position.
constexpr _E_MEAS_PARAM BG = VELORVIADATALib::PARAM_BG, KETONES = VELORVIADATALib::PARAM_KETONES,
                        HBA1C = VELORVIADATALib::PARAM_HBA1C, CARBS = VELORVIADATALib::PARAM_CARBOHYDRATE;
constexpr _E_VALIDATION OK = DATA_VALID;
// A NaN compares false with every limit, so a check made only of "below minimum" and "above
// maximum" would let it through. BgHighNotANumber therefore expects DATA_INVALID_VALUE, a verdict
// of its own.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();
// Written out as numbers instead of taken from GetDefaultTarget, so that a changed default fails
// these tests. Every test that starts with Load(0) begins from this one target.
const _S_TARGET_INFO c_default{BG, 140, 70, 50};

// Copies the area's targets into a vector so that the tests have nothing to free. An area without
// targets hands out null and 0, which makes an empty range, and CoTaskMemFree accepts null.
std::vector<_S_TARGET_INFO> Held(const CTargets& area)
{
    _S_TARGET_INFO* held = nullptr;
    std::int16_t count = -1;
    EXPECT_EQ(area.GetAllTargets(&held, &count), S_OK);
    // The array belongs to the caller, so its records are copied before it is freed on the next
    // line.
    std::vector<_S_TARGET_INFO> targets(held, held + count);
    CoTaskMemFree(held);
    return targets;
}

// Compares order as well as content: record i must match in parameter and in all three levels. The
// levels are compared exactly, without a tolerance, so a value rounded on its way through the area
// or the database fails.
void ExpectTargets(const CTargets& area, const std::vector<_S_TARGET_INFO>& expected)
{
    const std::vector<_S_TARGET_INFO> held = Held(area);
    // Stops this helper before the loop could index past the shorter list. It leaves only the
    // helper, so the calling test goes on after the failure.
    ASSERT_EQ(held.size(), expected.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].eMeasParam, expected[i].eMeasParam) << i;
        EXPECT_EQ(held[i].dHighLevel, expected[i].dHighLevel) << i;
        EXPECT_EQ(held[i].dLowLevel, expected[i].dLowLevel) << i;
        EXPECT_EQ(held[i].dHypoLevel, expected[i].dHypoLevel) << i;
    }
}

// One target with the answer it must get. The same result is expected from ValidateTargets and
// from PutTarget, while valid holds the verdict for each field, with OK also for fields that are
// fine in a refused target.
struct ValidationCase {
    const char* name;
    _S_TARGET_INFO target;
    HRESULT expected;
    _S_TARGET_INFO_VALIDATION valid;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in a
// failure. Without it the struct would be shown as raw bytes.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class TargetValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(TargetValidation, TakesOnlyValidTargets)
{
    const ValidationCase& c = GetParam();
    CTargets area;
    // Gives the area the default target, so that a refused PutTarget has something that must stay
    // unchanged. Patient 0 is loaded here without any database fixture.
    ASSERT_EQ(area.Load(0), S_OK);
    // No case expects 77, so a field that ValidateTargets leaves unwritten shows up as a mismatch.
    // Even a valid target must have OK written to all four fields.
    _S_TARGET_INFO_VALIDATION valid{_E_VALIDATION(77), _E_VALIDATION(77), _E_VALIDATION(77), _E_VALIDATION(77)};
    EXPECT_EQ(area.ValidateTargets(&c.target, &valid, 1), c.expected);
    EXPECT_EQ(valid.eMeasParam, c.valid.eMeasParam);
    EXPECT_EQ(valid.dHighLevel, c.valid.dHighLevel);
    EXPECT_EQ(valid.dLowLevel, c.valid.dLowLevel);
    EXPECT_EQ(valid.dHypoLevel, c.valid.dHypoLevel);

    // Taking a target must agree with checking it: the same record goes to both calls and has to
    // give the same result.
    EXPECT_EQ(area.PutTarget(&c.target), c.expected);
    std::vector<_S_TARGET_INFO> expected{c_default}; // unchanged on failure
    if (c.expected == S_OK) {
        // Targets are keyed by parameter, so a blood-glucose target replaces the default, while
        // another parameter is added. Each of the others has a higher number than BG, so appending
        // it keeps the ascending order.
        if (c.target.eMeasParam == BG)
            expected[0] = c.target;
        else
            expected.push_back(c.target);
    }
    ExpectTargets(area, expected);
}

// Blood glucose needs high > low > hypo, strictly, within 0 to 999. A field gets one verdict, and
// the order check comes before the limit: 1000 against a low of 1001 reports
// DATA_HIGH_TARGET_BELOW_LOW. With 90/90/90 only the high level is marked, although the low one
// equals the threshold too. For the other parameters only the high level counts. Ketones accept
// -1, their default, although the criteria give 0 as the minimum; -2 is refused. The lambda's
// names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetValidation,
    ::testing::Values(
        ValidationCase{"BgDefaults", {BG, 140, 70, 50}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"BgHighestLevels", {BG, 999, 998, 997}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"BgLowestLevels", {BG, 2, 1, 0}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"BgFractionsOfAMgdl", {BG, 140.5, 70.25, 50.125}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{
            "BgHighEqualsLow", {BG, 140, 140, 50}, E_MPT_INVALID_DATA, {OK, DATA_HIGH_TARGET_BELOW_LOW, OK, OK}},
        ValidationCase{
            "BgHighEqualsLowAt120", {BG, 120, 120, 50}, E_MPT_INVALID_DATA, {OK, DATA_HIGH_TARGET_BELOW_LOW, OK, OK}},
        ValidationCase{
            "BgHighBelowLow", {BG, 100, 120, 50}, E_MPT_INVALID_DATA, {OK, DATA_HIGH_TARGET_BELOW_LOW, OK, OK}},
        ValidationCase{
            "BgLowEqualsHypo", {BG, 180, 60, 60}, E_MPT_INVALID_DATA, {OK, OK, DATA_LOW_TARGET_BELOW_HYPO, OK}},
        ValidationCase{
            "BgLowEqualsHypoAt70", {BG, 140, 70, 70}, E_MPT_INVALID_DATA, {OK, OK, DATA_LOW_TARGET_BELOW_HYPO, OK}},
        ValidationCase{
            "BgLowBelowHypo", {BG, 140, 40, 50}, E_MPT_INVALID_DATA, {OK, OK, DATA_LOW_TARGET_BELOW_HYPO, OK}},
        ValidationCase{"BgAllEqualFailsOnTheHighOnly",
                       {BG, 90, 90, 90},
                       E_MPT_INVALID_DATA,
                       {OK, DATA_HIGH_TARGET_BELOW_LOW, OK, OK}},
        ValidationCase{"BgHighAboveLimit", {BG, 1000, 70, 50}, E_MPT_INVALID_DATA, {OK, DATA_ABOVE_LIMIT, OK, OK}},
        ValidationCase{"BgHypoBelowLimit", {BG, 140, 70, -1}, E_MPT_INVALID_DATA, {OK, OK, OK, DATA_BELOW_LIMIT}},
        ValidationCase{"BgEveryFieldIsExamined",
                       {BG, 1000, -1, -2},
                       E_MPT_INVALID_DATA,
                       {OK, DATA_ABOVE_LIMIT, DATA_BELOW_LIMIT, DATA_BELOW_LIMIT}},
        ValidationCase{"BgOrderOutweighsTheLimit",
                       {BG, 1000, 1001, 50},
                       E_MPT_INVALID_DATA,
                       {OK, DATA_HIGH_TARGET_BELOW_LOW, DATA_ABOVE_LIMIT, OK}},
        ValidationCase{"BgHighNotANumber", {BG, c_nan, 70, 50}, E_MPT_INVALID_DATA, {OK, DATA_INVALID_VALUE, OK, OK}},
        ValidationCase{"KetonesDefault", {KETONES, -1, 0, 0}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"KetonesTop", {KETONES, 5, 0, 0}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"KetonesAboveLimit", {KETONES, 6, 0, 0}, E_MPT_INVALID_DATA, {OK, DATA_ABOVE_LIMIT, OK, OK}},
        ValidationCase{"KetonesBelowLimit", {KETONES, -2, 0, 0}, E_MPT_INVALID_DATA, {OK, DATA_BELOW_LIMIT, OK, OK}},
        ValidationCase{"KetonesLowAndHypoAreNotLookedAt", {KETONES, 3, 5000, -5000}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"Hba1c", {HBA1C, 7.5, 0, 0}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"Hba1cTop", {HBA1C, 20, 0, 0}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{"Hba1cAboveLimit", {HBA1C, 20.1, 0, 0}, E_MPT_INVALID_DATA, {OK, DATA_ABOVE_LIMIT, OK, OK}},
        ValidationCase{"Hba1cBelowLimit", {HBA1C, -0.1, 0, 0}, E_MPT_INVALID_DATA, {OK, DATA_BELOW_LIMIT, OK, OK}},
        ValidationCase{"Carbohydrates", {CARBS, 255, 0, 0}, S_OK, {OK, OK, OK, OK}},
        ValidationCase{
            "CarbohydratesAboveLimit", {CARBS, 256, 0, 0}, E_MPT_INVALID_DATA, {OK, DATA_ABOVE_LIMIT, OK, OK}},
        ValidationCase{"ParameterNone",
                       {VELORVIADATALib::PARAM_NONE, 140, 70, 50},
                       E_MPT_INVALID_DATA,
                       {DATA_INVALID_VALUE, OK, OK, OK}},
        ValidationCase{
            "ParameterFour", {_E_MEAS_PARAM(4), 140, 70, 50}, E_MPT_INVALID_DATA, {DATA_INVALID_VALUE, OK, OK, OK}},
        ValidationCase{"ParameterMinusOne",
                       {_E_MEAS_PARAM(-1), 140, 70, 50},
                       E_MPT_INVALID_DATA,
                       {DATA_INVALID_VALUE, OK, OK, OK}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TargetsArea, ANewPatientHasOneBloodGlucoseTarget)
{
    CTargets area;
    EXPECT_TRUE(Held(area).empty()); // nothing before the first load
    ASSERT_EQ(area.Load(0), S_OK);
    ExpectTargets(area, {c_default});
}

TEST(TargetsArea, RefusesACountBelowOneAndChangesNothing)
{
    CTargets area;
    ASSERT_EQ(area.Load(0), S_OK);
    // The record is valid in itself, so only the count can be the cause of the refusal.
    _S_TARGET_INFO targets[] = {{CARBS, 60, 0, 0}};
    _S_TARGET_INFO_VALIDATION valid[1]{};
    for (std::int16_t count : {0, -1}) {
        EXPECT_EQ(area.ValidateTargets(targets, valid, count), E_MPT_INVALID_ARG) << count;
        EXPECT_EQ(area.PutTargets(targets, count), E_MPT_INVALID_ARG) << count;
    }
    ExpectTargets(area, {c_default});
}

TEST(TargetsArea, ValidationStopsAtTheFirstFailingRecord)
{
    // Nothing is loaded, because the check compares with fixed criteria and does not depend on the
    // targets held.
    CTargets area;
    // The third record would fail as well, since an HbA1c of 30 is above the limit of 20. If the
    // scan went past the second record, valid[2].dHighLevel would hold DATA_ABOVE_LIMIT and no
    // longer the preset value.
    const _S_TARGET_INFO targets[] = {{CARBS, 60, 0, 0}, {BG, 100, 120, 50}, {HBA1C, 30, 0, 0}};
    const _E_VALIDATION unset = _E_VALIDATION(77);
    _S_TARGET_INFO_VALIDATION valid[3];
    for (auto& v : valid) v = {unset, unset, unset, unset};
    EXPECT_EQ(area.ValidateTargets(targets, valid, 3), E_MPT_INVALID_DATA);
    EXPECT_EQ(valid[0].dHighLevel, OK);
    EXPECT_EQ(valid[1].dHighLevel, DATA_HIGH_TARGET_BELOW_LOW);
    EXPECT_EQ(valid[2].dHighLevel, unset); // never reached
}

TEST(TargetsArea, PutTargetsTakesAllOrNothing)
{
    CTargets area;
    ASSERT_EQ(area.Load(0), S_OK);
    // The two valid records come first and the bad one last, as ketones of 6 exceed the limit of
    // 5. An area that stored records while checking them would be left with carbohydrates and
    // HbA1c here.
    const _S_TARGET_INFO refused[] = {{CARBS, 60, 0, 0}, {HBA1C, 7, 0, 0}, {KETONES, 6, 0, 0}};
    EXPECT_EQ(area.PutTargets(refused, 3), E_MPT_INVALID_DATA);
    ExpectTargets(area, {c_default});

    // Kept in ascending parameter order whatever the given order; of a
    // parameter given twice the first record counts.
    const _S_TARGET_INFO taken[] = {{CARBS, 60, 0, 0}, {HBA1C, 7, 0, 0}, {BG, 180, 80, 60}, {CARBS, 90, 0, 0}};
    // Four records give three targets: carbohydrates appear with 60 and then 90, and 60 stays. The
    // default 140/70/50 gives way to the given 180/80/60.
    EXPECT_EQ(area.PutTargets(taken, 4), S_OK);
    ExpectTargets(area, {{BG, 180, 80, 60}, {HBA1C, 7, 0, 0}, {CARBS, 60, 0, 0}});

    // One record replaces them all, even without a blood-glucose target.
    const _S_TARGET_INFO one[] = {{KETONES, 2, 0, 0}};
    EXPECT_EQ(area.PutTargets(one, 1), S_OK);
    ExpectTargets(area, {{KETONES, 2, 0, 0}});
}

TEST(TargetsArea, PutTargetAddsOrReplacesTheParametersTarget)
{
    CTargets area;
    ASSERT_EQ(area.Load(0), S_OK);
    const _S_TARGET_INFO carbs{CARBS, 60, 0, 0};
    ASSERT_EQ(area.PutTarget(&carbs), S_OK);
    // Adding a target leaves those of other parameters alone, unlike PutTargets, which replaces
    // the whole set.
    ExpectTargets(area, {c_default, carbs});

    const _S_TARGET_INFO bg{BG, 160, 90, 65};
    ASSERT_EQ(area.PutTarget(&bg), S_OK);
    ExpectTargets(area, {bg, carbs});

    // Only eMeasParam is input. The levels start at -5, so the zeros checked below must have been
    // written by GetTarget and cannot be left over.
    _S_TARGET_INFO asked{CARBS, -5, -5, -5};
    ASSERT_EQ(area.GetTarget(&asked), S_OK);
    EXPECT_EQ(asked.dHighLevel, 60);
    EXPECT_EQ(asked.dLowLevel, 0);
    EXPECT_EQ(asked.dHypoLevel, 0);
}

TEST(TargetsArea, GetTargetOfAMissingParameterLeavesTheRecordAlone)
{
    CTargets area;
    ASSERT_EQ(area.Load(0), S_OK);
    // After Load(0) only blood glucose is held. The value 0 has no criteria at all, yet GetTarget
    // answers it as not found, just like a known parameter without a target.
    for (_E_MEAS_PARAM param : {HBA1C, KETONES, CARBS, _E_MEAS_PARAM(0)}) {
        _S_TARGET_INFO asked{param, 1, 2, 3};
        EXPECT_EQ(area.GetTarget(&asked), E_MPT_RECORD_NOT_FOUND) << param;
        EXPECT_EQ(asked.eMeasParam, param);
        EXPECT_EQ(asked.dHighLevel, 1);
        EXPECT_EQ(asked.dLowLevel, 2);
        EXPECT_EQ(asked.dHypoLevel, 3);
    }
}

struct CriteriaCase {
    _E_MEAS_PARAM param;
    _S_TARGET_INFO_CRITERIA expected;
};

// Compares the six members one by one and adds the field's name to each message, since the four
// descriptors of a criteria record would otherwise look alike in a failure.
void ExpectDescriptor(const _S_NUMERIC_DESCR& got, const _S_NUMERIC_DESCR& want, const char* field)
{
    EXPECT_EQ(got.bApplicable, want.bApplicable) << field;
    EXPECT_EQ(got.dMinValue, want.dMinValue) << field;
    EXPECT_EQ(got.dMaxValue, want.dMaxValue) << field;
    EXPECT_EQ(got.dDefaultValue, want.dDefaultValue) << field;
    EXPECT_EQ(got.nPrecision, want.nPrecision) << field;
    EXPECT_EQ(got.dIncrement, want.dIncrement) << field;
}

// Pins the numbers a client receives for its input fields. In intMeasParam minimum and maximum are
// both the parameter's own number, so for carbohydrates only 12 lies in the range. HbA1c is the
// one with a decimal place: precision 1 and steps of 0.1.
TEST(TargetsArea, CriteriaPerParameter)
{
    // The descriptor of a level that a parameter does not use: bApplicable is 0 and so is
    // everything else. Ketones, HbA1c and carbohydrates have it for the low level and the
    // threshold.
    const _S_NUMERIC_DESCR off{0, 0, 0, 0, 0, 0};
    const CriteriaCase cases[] = {
        {BG, {{1, 1, 1, -1, 0, 0}, {1, 0, 999, 140, 0, 1}, {1, 0, 999, 70, 0, 1}, {1, 0, 999, 50, 0, 1}}},
        {KETONES, {{1, 2, 2, -1, 0, 0}, {1, 0, 5, -1, 0, 1}, off, off}},
        {HBA1C, {{1, 3, 3, -1, 0, 0}, {1, 0, 20, 0, 1, 0.1}, off, off}},
        {CARBS, {{1, 12, 12, -1, 0, 0}, {1, 0, 255, 0, 0, 1}, off, off}},
    };
    CTargets area;
    for (const CriteriaCase& c : cases) {
        SCOPED_TRACE(c.param);
        _S_TARGET_INFO_CRITERIA got{};
        ASSERT_EQ(area.GetValidationCriteria(c.param, &got), S_OK);
        ExpectDescriptor(got.intMeasParam, c.expected.intMeasParam, "intMeasParam");
        ExpectDescriptor(got.fpHighLevel, c.expected.fpHighLevel, "fpHighLevel");
        ExpectDescriptor(got.fpLowLevel, c.expected.fpLowLevel, "fpLowLevel");
        ExpectDescriptor(got.fpHypoLevel, c.expected.fpHypoLevel, "fpHypoLevel");
    }
    // The known numbers are not contiguous, so the gap between 3 and 12 is probed as well as both
    // sides of 12; a plain range check from 1 to 12 would wrongly accept 4, 5 and 11. An unknown
    // parameter is E_MPT_INVALID_ARG here, whereas a target carrying one gives E_MPT_INVALID_DATA.
    for (int param : {0, 4, 5, 11, 13, -1}) {
        _S_TARGET_INFO_CRITERIA got{};
        EXPECT_EQ(area.GetValidationCriteria(_E_MEAS_PARAM(param), &got), E_MPT_INVALID_ARG) << param;
    }
}

class TargetsStore : public PatientDatabase {
protected:
    // Counts with plain SQL and not through CTargets, so that a fault in the area's own reading
    // cannot hide one in its writing.
    std::int64_t Rows(std::uint32_t id)
    {
        return Scalar("SELECT COUNT(*) FROM TARGETS WHERE InternalPatientID=" + std::to_string(id));
    }
};

TEST_F(TargetsStore, SavedTargetsReadBackExactlyInParameterOrder)
{
    const std::uint32_t id = AddPatient("Ann", "Targets");
    ASSERT_NE(id, 0u);
    CTargets area;
    ASSERT_EQ(area.Load(0), S_OK);
    // Given out of order and with fractions. The rows must come back as elements 3, 1, 2, 0, and
    // values such as 72.1 and 54.06 must survive the database unrounded, because ExpectTargets
    // compares exactly.
    const _S_TARGET_INFO given[] = {
        {CARBS, 45, 0, 0}, {KETONES, -1, 0, 0}, {HBA1C, 6.9, 0, 0}, {BG, 180.2, 72.1, 54.06}};
    ASSERT_EQ(area.PutTargets(given, 4), S_OK);
    ASSERT_EQ(area.Save(id), S_OK);
    // Save deletes the patient's rows before it inserts the held ones; if it only added them, the
    // count below would be 8.
    ASSERT_EQ(area.Save(id), S_OK); // saving again replaces the rows
    EXPECT_EQ(Rows(id), 4);

    // A second area that holds nothing beforehand, so whatever it shows was read from the
    // database.
    CTargets reopened;
    ASSERT_EQ(reopened.Load(id), S_OK);
    ExpectTargets(reopened, {given[3], given[1], given[2], given[0]});
    EXPECT_EQ(reopened.PatientId(), id);
}

TEST_F(TargetsStore, RowsWrittenOutOfOrderOrTwiceReadBackByParameterFirstRowFirst)
{
    const std::uint32_t id = AddPatient("Ann", "Rows");
    ASSERT_NE(id, 0u);
    const std::string ids = std::to_string(id);
    // Written past the area, in a state its own Save does not produce. Parameter 12 comes before 1
    // and appears twice: the row with 30 is read first and counts, the one with 99 is passed over.
    for (const char* values : {"12, 30, 0, 0", "1, 150, 80, 60", "12, 99, 0, 0"})
        Execute("INSERT INTO TARGETS (InternalPatientID, MeasParam, HighLevel, LowLevel, HypoLevel) VALUES (" + ids +
                ", " + values + ")");
    CTargets area;
    ASSERT_EQ(area.Load(id), S_OK);
    ExpectTargets(area, {{BG, 150, 80, 60}, {CARBS, 30, 0, 0}});
}

// An imported or converted patient may have no targets: it loads the default target.
TEST_F(TargetsStore, AStoredPatientWithoutRowsLoadsTheDefaultTarget)
{
    const std::uint32_t id = AddPatient("Ann", "Empty");
    ASSERT_NE(id, 0u);
    CTargets area;
    ASSERT_EQ(area.Load(0), S_OK);
    const _S_TARGET_INFO carbs{CARBS, 60, 0, 0};
    // The area holds two targets before the load. That only the default remains afterwards shows
    // that Load replaces the held targets and does not merge into them.
    ASSERT_EQ(area.PutTarget(&carbs), S_OK);
    EXPECT_EQ(area.Load(id), S_OK);
    ExpectTargets(area, {c_default});
}

TEST_F(TargetsStore, SavingWithoutTargetsWritesNothing)
{
    const std::uint32_t id = AddPatient("Ann", "Kept");
    ASSERT_NE(id, 0u);
    CTargets stored;
    ASSERT_EQ(stored.Load(0), S_OK);
    // Puts one row in the table, which the refused save below must not remove.
    ASSERT_EQ(stored.Save(id), S_OK);
    CTargets neverLoaded;
    // An area that was never loaded holds no targets. The refusal has to come before the old rows
    // are deleted, or the patient would be left with none.
    EXPECT_EQ(neverLoaded.Save(id), E_MPT_INVALID_ARG);
    EXPECT_EQ(Rows(id), 1); // the patient can still be opened
}

TEST_F(TargetsStore, ADatabaseFailureIsLoggedAndAnswered)
{
    const std::uint32_t id = AddPatient("Ann", "Broken");
    ASSERT_NE(id, 0u);
    CTargets area;
    ASSERT_EQ(area.Load(0), S_OK);
    // The trigger stops inserts only, so this save gets through its delete and fails while writing
    // the new rows.
    Execute("CREATE TRIGGER full BEFORE INSERT ON TARGETS BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    // With the table gone, the load fails in its query and the next save already in its delete.
    // Together with the trigger this reaches each of the three log contexts looked for below.
    Execute("DROP TABLE TARGETS");
    EXPECT_EQ(area.Load(id), E_MPT_DATABASE_ERR);
    EXPECT_EQ(area.Save(id), E_MPT_DATABASE_ERR);
    // Neither the failed load nor the failed saves may disturb what the area holds.
    ExpectTargets(area, {c_default});
    const std::string log = install.ErrorLog();
    for (const char* context : {"Error in CTargets::SaveTargets().", "Error in CTargets::GetAllTargetsFromDB().",
                                "Error in CTargets::DeleteAllTargets()."})
        EXPECT_NE(log.find(context), std::string::npos) << context << "\n" << log;
}

} // namespace
} // namespace MetaPatient::testing
