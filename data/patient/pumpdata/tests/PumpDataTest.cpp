// The pump store: every kind of pump record put at the free seconds of its
// minute, edited and deleted by record index, validation, and the save that
// writes the changes inside the patient's transaction.
#include <cmath>
#include <cstring>
#include <limits>

#include "PumpStoreFixture.h"
#include "data/common/FieldValidators.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using MetaPatient::CPumpData;
using platform::sys::MakeDate;

namespace {

// Base time of nearly all records below. It sits on second 0, so adding n * c_second names second
// n of its minute directly, and adding up to three hours stays on the same weekday.
const DATE c_at1015 = MakeDate(2001, 3, 13, 10, 15, 0); // a Tuesday
// A duration is a fraction of a day like any DATE: 1.5 hours is 0.0625.
const DATE c_90minutes = 1.5 * c_hour;

// One edit at a record index and its result.
struct EditCase {
    // Printed when a check fails, so the failing case can be told from the others in its loop.
    const char* name;
    // Counts from 0 in the order of the query that ran before the edits, not in the order of
    // insertion.
    std::uint32_t index;
    // Copied before each call, because an accepted edit writes the day of week back into the
    // caller's record.
    _S_PUMP_DATA record;
    HRESULT result;
};

class PumpDataTest : public PumpStoreFixture {
protected:
    std::string ErrorLog() const { return install.ErrorLog(); }
};

// The steps share one store and build on each other: the second a record gets depends on the ones
// added before it, so reordering the steps changes the expected times.
TEST_F(PumpDataTest, EveryKindIsPutAtTheFirstFreeSecondOfItsMinuteAndStoredByTheSave)
{
    struct Step {
        const char* name;
        _S_PUMP_DATA record;
        bool added;
        DATE storedAt;
    };
    // The second asked for is ignored within the minute: the bolus at second 42 goes to 0 and the
    // temporary basal at 5 goes to 1. Doses of 4.5 and 4.53 count as equal. A different duration,
    // insulin or kind makes a new record; SquareWaveAsBolusKind differs from SquareWave in its
    // kind alone. The last step starts a new minute, so its equal bolus at 10:15 does not matter.
    const Step steps[] = {
        {"Bolus", Bolus(c_at1015 + 42 * c_second, 4.5), true, c_at1015},
        {"TempBasal", TempBasal(c_at1015 + 5 * c_second, 1.2, c_90minutes), true, c_at1015 + c_second},
        {"SquareWave", SquareWave(c_at1015, 2.5, 2 * c_hour), true, c_at1015 + 2 * c_second},
        {"SameBolusAgain", Bolus(c_at1015 + 59 * c_second, 4.5), false, 0},
        {"SameBolusWithinATenth", Bolus(c_at1015, 4.53), false, 0},
        {"SameTempBasal", TempBasal(c_at1015, 1.2, c_90minutes), false, 0},
        {"TempBasalOtherDuration", TempBasal(c_at1015, 1.2, c_hour), true, c_at1015 + 3 * c_second},
        {"BolusOtherInsulin", Pump(c_at1015, PUMP_BOLUS, 4.5, 0, 0, 2), true, c_at1015 + 4 * c_second},
        {"SquareWaveAsBolusKind", Pump(c_at1015, PUMP_BOLUS, 0, 2.5, 2 * c_hour), true, c_at1015 + 5 * c_second},
        {"NextMinute", Bolus(c_at1015 + 60 * c_second, 4.5), true, c_at1015 + 60 * c_second},
    };
    int added = 0;
    for (const Step& s : steps) {
        _S_PUMP_DATA r = s.record;
        // Starts at a value the call would not give, so the check for 0 shows that the put sets
        // the flag even when no minute is full.
        std::int32_t full = 99;
        ASSERT_EQ(Put(r, &full), S_OK) << s.name;
        EXPECT_EQ(full, 0) << s.name;
        if (s.added) ++added;
        ASSERT_EQ(store.RecordCount(), added) << s.name;
        // A duplicate has no place of its own; its storedAt of 0 is only a filler and is not
        // compared.
        if (!s.added) continue;
        // One second is about 1.2e-5 of a day, so 1e-9 absorbs the rounding of the sums and still
        // tells neighbouring seconds apart.
        EXPECT_NEAR(r.dtDateTime, s.storedAt, 1e-9) << s.name;
        EXPECT_EQ(r.eDayOfWeek, TUESDAY) << s.name;
    }
    EXPECT_TRUE(Stored(patientId).empty()); // nothing written before the save
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    EXPECT_FALSE(store.HasUnsavedChanges());
    const std::vector<StoredPump> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 7u);
    // Ten steps less the three duplicates leave seven rows, listed in time order because Stored()
    // sorts by time.
    const StoredPump expected[] = {
        {c_at1015, PUMP_BOLUS, TUESDAY, 1, 4.5, 0, 0},
        {c_at1015 + c_second, PUMP_TEMP_BASAL, TUESDAY, 1, 0, 1.2, c_90minutes},
        {c_at1015 + 2 * c_second, PUMP_SQ_WAVE_BOLUS, TUESDAY, 1, 0, 2.5, 2 * c_hour},
        {c_at1015 + 3 * c_second, PUMP_TEMP_BASAL, TUESDAY, 1, 0, 1.2, c_hour},
        {c_at1015 + 4 * c_second, PUMP_BOLUS, TUESDAY, 2, 4.5, 0, 0},
        {c_at1015 + 5 * c_second, PUMP_BOLUS, TUESDAY, 1, 0, 2.5, 2 * c_hour},
        {c_at1015 + 60 * c_second, PUMP_BOLUS, TUESDAY, 1, 4.5, 0, 0},
    };
    // Compared field by field because StoredPump's own comparison is exact, while the placed times
    // are computed and may differ in their last bits.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].when, expected[i].when, 1e-9) << i;
        EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
        EXPECT_EQ(rows[i].day, expected[i].day) << i;
        EXPECT_EQ(rows[i].insulin, expected[i].insulin) << i;
        EXPECT_EQ(rows[i].dose, expected[i].dose) << i;
        EXPECT_EQ(rows[i].flow, expected[i].flow) << i;
        EXPECT_NEAR(rows[i].duration, expected[i].duration, 1e-12) << i;
    }
    // The stored rows count for the next put: an equal one is not added.
    _S_PUMP_DATA again = Bolus(c_at1015, 4.5);
    ASSERT_EQ(Put(again), S_OK);
    // The put answers S_OK for a duplicate too, so the missing unsaved change and the unchanged
    // count are what show that nothing was added.
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(AllDoses().size(), 7u);
}

// Free seconds are looked for among the stored rows as well as the unsaved ones, although the
// store has loaded none of those rows through a query.
TEST_F(PumpDataTest, StoredRecordsOfTheMinuteTakeTheirSecondsAndAFullMinuteIsReported)
{
    Insert(patientId, Bolus(c_at1015, 1));
    Insert(patientId, Bolus(c_at1015 + 2 * c_second, 2));
    // Second 1 stays free for this patient: the record asked for at second 30 lands there, between
    // the stored seconds 0 and 2.
    Insert(patientId + 1, Bolus(c_at1015 + c_second, 9)); // another patient's
    _S_PUMP_DATA r = Bolus(c_at1015 + 30 * c_second, 3);
    ASSERT_EQ(Put(r), S_OK);
    EXPECT_NEAR(r.dtDateTime, c_at1015 + c_second, 1e-9);
    // Equal to the stored dose 2 at second 2. Equality looks at the whole minute, so asking for
    // second 7 does not make it a new record.
    _S_PUMP_DATA stored = Bolus(c_at1015 + 7 * c_second, 2);
    ASSERT_EQ(Put(stored), S_OK);
    // Counts the one added record; the stored rows are not in the main set, which was opened empty
    // and not queried since.
    EXPECT_EQ(store.RecordCount(), 1);

    // Seconds 0 to 2 are taken, so record i lands on second i and the loop fills the remaining 57.
    // The doses run from 10.3 to 15.9 in steps of a tenth, so no two are equal.
    for (int i = 3; i < 60; ++i) {
        _S_PUMP_DATA more = Bolus(c_at1015, 10 + i * 0.1);
        ASSERT_EQ(Put(more), S_OK) << i;
        ASSERT_NEAR(more.dtDateTime, c_at1015 + i * c_second, 1e-9) << i;
    }
    // The dose equals no other in the minute, so it is left out for want of a free second and not
    // as a duplicate. The call still succeeds and only the flag reports it.
    _S_PUMP_DATA sixtyFirst = Bolus(c_at1015, 99);
    std::int32_t full = 0;
    EXPECT_EQ(Put(sixtyFirst, &full), S_OK);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(sixtyFirst.dtDateTime, c_at1015); // the caller's record as it came
    // The record put at second 1 plus the 57 of the loop.
    EXPECT_EQ(store.RecordCount(), 58);
}

TEST_F(PumpDataTest, ARefusedRecordStopsThePutAndKeepsTheRecordsBefore)
{
    struct Case {
        const char* name;
        _S_PUMP_DATA bad;
    };
    // Each bad record breaks one field, mostly just past its limit: kinds run from 1 to 3,
    // insulins to 23, doses to 127.9 and flow rates to 9.9.
    const Case cases[] = {
        {"KindZero", Pump(c_at1015, 0, 1)},
        {"KindFour", Pump(c_at1015, 4, 1)},
        {"InsulinTwentyFour", Pump(c_at1015, PUMP_BOLUS, 1, 0, 0, 24)},
        {"DoseAboveLimit", Bolus(c_at1015, 128)},
        {"NegativeDose", Bolus(c_at1015, -0.1)},
        {"FlowRateTen", TempBasal(c_at1015, 10, c_hour)},
        {"DoseNotANumber", Bolus(c_at1015, std::numeric_limits<double>::quiet_NaN())},
        {"Before1800", Bolus(MakeDate(1799, 12, 31), 1)},
        {"NotADate", Bolus(std::numeric_limits<double>::infinity(), 1)},
        {"DurationNotANumber", TempBasal(c_at1015, 1, std::numeric_limits<double>::quiet_NaN())},
    };
    for (const Case& c : cases) {
        // Drops what the previous case left unsaved, so each case starts from an empty store.
        ASSERT_EQ(store.Initialize(patientId, &workdays, CCommonMeas::kSortNone), S_OK);
        // The bad record stands between two good ones: the first must stay added and the third
        // must not be reached, which leaves dose 1 alone.
        _S_PUMP_DATA records[] = {Bolus(c_at1015 - c_hour, 1), c.bad, Bolus(c_at1015 + c_hour, 3)};
        EXPECT_EQ(store.PutRecords(records, 3), E_MPT_INVALID_DATA) << c.name;
        EXPECT_EQ(AllDoses(), (std::vector<double>{1})) << c.name;
        // The refused record keeps its time. The comparison holds for the infinite date as well; a
        // NaN date would not equal itself.
        EXPECT_EQ(records[1].dtDateTime, c.bad.dtDateTime) << c.name;
    }
    EXPECT_EQ(store.PutRecords(nullptr, 1), E_POINTER);
    _S_PUMP_DATA one = Bolus(c_at1015, 1);
    EXPECT_EQ(store.PutRecords(&one, -1), E_MPT_INVALID_ARG);
    EXPECT_EQ(store.PutRecords(&one, 0), S_OK);
    // Writes the one record that the last case left unsaved. The three calls before it add
    // nothing.
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    EXPECT_EQ(Stored(patientId).size(), 1u);
}

// Each case has at most one bad field, so a code in the wrong field or a second code fails the
// test.
TEST_F(PumpDataTest, ValidationChecksEveryFieldAgainstItsCriterion)
{
    struct Case {
        const char* name;
        _S_PUMP_DATA record;
        int field; // 0..6 in record order, -1 for a valid record
        int code;
    };
    _S_PUMP_DATA dayEight = Bolus(c_at1015, 1);
    // Set by hand because Pump() takes no day and leaves it at 0, which passes as the default.
    dayEight.eDayOfWeek = static_cast<_E_DAY_OF_WEEK>(8);
    // A field's default is accepted even outside its range: kind -1 passes while kind 0 is below
    // the limit of 1, and insulin 0 passes while -1 fails. Date 0.0 passes too, being in 1899,
    // whereas a date in 1799 is refused.
    const Case cases[] = {
        {"Bolus", Bolus(c_at1015, 127.9), -1, 0},
        {"TempBasal", TempBasal(c_at1015, 9.9, c_hour), -1, 0},
        {"SquareWave", SquareWave(c_at1015, 0, 0), -1, 0},
        {"NoKindIsTheDefault", Pump(c_at1015, -1, 1), -1, 0},
        {"NoInsulin", Pump(c_at1015, PUMP_BOLUS, 1, 0, 0, 0), -1, 0},
        {"InsulinTwentyThree", Pump(c_at1015, PUMP_BOLUS, 1, 0, 0, 23), -1, 0},
        {"DateZero", Bolus(0.0, 1), -1, 0},
        {"Before1800", Bolus(MakeDate(1799, 12, 31), 1), 0, validation::kInvalidDate},
        {"KindZero", Pump(c_at1015, 0, 1), 1, validation::kBelowLimit},
        {"KindFour", Pump(c_at1015, 4, 1), 1, validation::kAboveLimit},
        {"DayEight", dayEight, 2, validation::kAboveLimit},
        {"InsulinTwentyFour", Pump(c_at1015, PUMP_BOLUS, 1, 0, 0, 24), 3, validation::kAboveLimit},
        {"InsulinMinusOne", Pump(c_at1015, PUMP_BOLUS, 1, 0, 0, -1), 3, validation::kBelowLimit},
        {"Dose128", Bolus(c_at1015, 128), 4, validation::kAboveLimit},
        {"DoseNegative", Bolus(c_at1015, -0.1), 4, validation::kBelowLimit},
        {"DoseNotANumber", Bolus(c_at1015, std::nan("")), 4, validation::kInvalidValue},
        {"FlowTen", TempBasal(c_at1015, 10, c_hour), 5, validation::kAboveLimit},
        {"FlowNegative", TempBasal(c_at1015, -0.1, c_hour), 5, validation::kBelowLimit},
        {"DurationNotANumber", TempBasal(c_at1015, 1, std::nan("")), 6, validation::kInvalidDateTime},
    };
    for (const Case& c : cases) {
        _S_PUMP_DATA_VALIDATION v{};
        // Fills the result with non-zero bytes, so a field that the validation leaves unwritten
        // shows up as a wrong code.
        std::memset(&v, 0x7f, sizeof v);
        EXPECT_EQ(store.ValidateMeas(&c.record, &v), c.field < 0 ? S_OK : E_MPT_INVALID_DATA) << c.name;
        // Must keep the order of the field numbers in Case, since the position in this array is
        // compared with them.
        const _E_VALIDATION fields[] = {v.dtDateTime, v.ePumpData, v.eDayOfWeek, v.eInsulin,
                                        v.dDose,      v.dFlowRate, v.dtDuration};
        for (int f = 0; f < 7; ++f) EXPECT_EQ(fields[f], f == c.field ? c.code : 0) << c.name << " field " << f;
    }
    _S_PUMP_DATA_VALIDATION v{};
    EXPECT_EQ(store.ValidateMeas(nullptr, &v), E_POINTER);
    EXPECT_EQ(store.ValidateMeas(&cases[0].record, nullptr), E_POINTER);
}

TEST_F(PumpDataTest, CriteriaAreTheFixedValues)
{
    _S_PUMP_DATA_CRITERIA c{};
    ASSERT_EQ(store.GetValidationCriteria(&c), S_OK);
    EXPECT_EQ(store.GetValidationCriteria(nullptr), E_POINTER);
    struct Numeric {
        const char* name;
        // Refers into the filled criteria and does not copy them, so `c` must outlive the table.
        const _S_NUMERIC_DESCR& d;
        double min, max, def;
        int precision;
        double increment;
    };
    // The defaults of kind, day and insulin lie below their minimum of 1 and stand for no choice
    // made. Precision 0 goes with steps of 1, precision 1 with steps of 0.1.
    const Numeric numbers[] = {
        {"PumpData", c.intPumpData, 1, 3, -1, 0, 1}, {"DayOfWeek", c.intDayOfWeek, 1, 7, 0, 0, 1},
        {"Insulin", c.intInsulin, 1, 23, 0, 0, 1},   {"Dose", c.fpDose, 0, 127.9, 0, 1, 0.1},
        {"FlowRate", c.fpFlowRate, 0, 9.9, 0, 1, 0.1},
    };
    for (const Numeric& n : numbers) {
        EXPECT_NE(n.d.bApplicable, 0) << n.name;
        EXPECT_EQ(n.d.dMinValue, n.min) << n.name;
        EXPECT_EQ(n.d.dMaxValue, n.max) << n.name;
        EXPECT_EQ(n.d.dDefaultValue, n.def) << n.name;
        EXPECT_EQ(n.d.nPrecision, n.precision) << n.name;
        EXPECT_EQ(n.d.dIncrement, n.increment) << n.name;
    }
    EXPECT_NE(c.datimDateTime.bApplicable, 0);
    EXPECT_NE(c.datimDateTime.bHasDate, 0);
    EXPECT_NE(c.datimDateTime.bHasTime, 0);
    EXPECT_EQ(c.datimDateTime.bCurrentDateDefault, 0);
    EXPECT_EQ(c.datimDateTime.bCurrentTimeDefault, 0);
    // A duration is a length of time held in a DATE, so it has a time part and no date part.
    EXPECT_NE(c.timDuration.bApplicable, 0);
    EXPECT_EQ(c.timDuration.bHasDate, 0);
    EXPECT_NE(c.timDuration.bHasTime, 0);
    EXPECT_EQ(c.timDuration.bCurrentDateDefault, 0);
    EXPECT_EQ(c.timDuration.bCurrentTimeDefault, 0);
}

TEST_F(PumpDataTest, UpdatesByRecordIndexKeepTheTimeAndRefuseDuplicates)
{
    // Index 0 is the newest (descending): 11:00 bolus, 10:15:01 temp basal, 10:15:00 bolus.
    Insert(patientId, Bolus(c_at1015, 2));
    Insert(patientId, TempBasal(c_at1015 + c_second, 1.5, c_hour));
    Insert(patientId, Bolus(c_at1015 + 45 * 60 * c_second, 6));
    // Loads the rows in the order the indexes below count in. The temporary basal shows as 0
    // because its amount is in the flow rate, not the dose.
    ASSERT_EQ(AllDoses(CCommonMeas::kSortDescending), (std::vector<double>{6, 0, 2}));
    // The five refused edits come first and must change nothing, or the later ones would meet
    // other values. OtherTime gives second 1 for the row stored at second 0.
    // EqualToAnotherOfTheMinute keeps its own time but matches the temporary basal one second
    // later, which is enough to be a duplicate.
    const EditCase cases[] = {
        {"OtherTime", 2, Bolus(c_at1015 + c_second, 3), E_MPT_RECORD_MISMATCH},
        {"Unchanged", 2, Bolus(c_at1015, 2), E_MPT_DUPLICATE_MEAS},
        {"EqualToAnotherOfTheMinute", 2, TempBasal(c_at1015, 1.5, c_hour), E_MPT_DUPLICATE_MEAS},
        {"PastTheRows", 3, Bolus(c_at1015, 3), E_MPT_INVALID_ARG},
        {"Invalid", 2, Bolus(c_at1015, 200), E_MPT_INVALID_DATA},
        {"BolusToSquareWave", 2, SquareWave(c_at1015, 3.5, c_90minutes), S_OK},
        {"TempBasalLonger", 1, TempBasal(c_at1015 + c_second, 1.5, 2 * c_hour), S_OK},
        {"BolusDose", 0, Bolus(c_at1015 + 45 * 60 * c_second, 6.5), S_OK},
    };
    for (const EditCase& c : cases) {
        _S_PUMP_DATA r = c.record;
        EXPECT_EQ(store.UpdateRecord(c.index, &r), c.result) << c.name;
        if (c.result == S_OK) {
            EXPECT_EQ(r.eDayOfWeek, TUESDAY) << c.name;
        }
    }
    // Left by the OtherTime case: a time mismatch is logged as well as returned.
    EXPECT_NE(ErrorLog().find("Indexed data mismatch in CPumpData::UpdateRecord()"), std::string::npos);
    // A query already shows the unsaved edits. Index 2 now has dose 0 because it became a square
    // wave.
    EXPECT_EQ(AllDoses(CCommonMeas::kSortDescending), (std::vector<double>{6.5, 0, 0}));
    // Stored() sorts upwards, so its row 0 is the one that has index 2 in the descending set.
    EXPECT_EQ(Stored(patientId)[0].kind, PUMP_BOLUS); // nothing written before the save
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredPump> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (StoredPump{c_at1015, PUMP_SQ_WAVE_BOLUS, TUESDAY, 1, 0, 3.5, c_90minutes}));
    EXPECT_EQ(rows[1].duration, 2 * c_hour);
    EXPECT_EQ(rows[2].dose, 6.5);
    EXPECT_EQ(store.UpdateRecord(0, nullptr), E_POINTER);
}

TEST_F(PumpDataTest, ARecordWithoutATimeIsKeptAsItCameAndCanBeGivenOne)
{
    // The first two are equal in every field, yet both are added: without a time there is no
    // minute in which to look for duplicates or free seconds.
    _S_PUMP_DATA records[] = {Bolus(0.0, 1), Bolus(0.0, 1), Bolus(c_at1015, 3)};
    ASSERT_EQ(store.PutRecords(records, 3), S_OK);
    EXPECT_EQ(records[0].eDayOfWeek, SATURDAY); // 0.0 is a date: 30 December 1899
    std::int32_t valid = -1, invalid = -1;
    ASSERT_EQ(store.GetRecordStats(&valid, &invalid), S_OK);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(invalid, 2);
    // Ascending: the two without a time come first.
    ASSERT_EQ(AllDoses(CCommonMeas::kSortAscending), (std::vector<double>{1, 1, 3}));
    // Allowed although the time changes, because the stored time is 0.0.
    _S_PUMP_DATA timed = Bolus(c_at1015 + c_hour, 1);
    ASSERT_EQ(store.UpdateRecord(1, &timed), S_OK);
    ASSERT_EQ(store.GetRecordStats(&valid, &invalid), S_OK);
    EXPECT_EQ(valid, 2);
    EXPECT_EQ(invalid, 1);
    // Index 0 is the other record without a time, so both rows left for the save have one.
    std::uint32_t first[] = {0};
    ASSERT_EQ(store.DeleteRecords(first, 1), S_OK);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredPump> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].when, c_at1015);
    EXPECT_EQ(rows[1].when, c_at1015 + c_hour);
    EXPECT_EQ(rows[1].day, TUESDAY);
    EXPECT_EQ(store.GetRecordStats(nullptr, &invalid), E_POINTER);
}

TEST_F(PumpDataTest, APutRecordIsCorrectedAsGivenAtItsIndex)
{
    _S_PUMP_DATA records[] = {Bolus(0.0, 1), Bolus(c_at1015, 2)};
    ASSERT_EQ(store.PutRecords(records, 2), S_OK);
    ASSERT_EQ(AllDoses(CCommonMeas::kSortAscending), (std::vector<double>{1, 2}));
    // Index 1 moves from 10:15 to 12:15 and changes its kind, which UpdateRecord() would refuse as
    // a mismatch. The edits do not sort the set again: after GivenATime index 0 is the later
    // record, and index 1 still means the one at 10:15.
    const EditCase cases[] = {
        {"PastTheRows", 2, Bolus(c_at1015, 3), E_MPT_INVALID_ARG},
        {"Invalid", 0, Bolus(c_at1015, 128), E_MPT_INVALID_DATA},
        {"NotADate", 0, Bolus(std::numeric_limits<double>::infinity(), 3), E_MPT_INVALID_DATA},
        // No check of the time against the stored one: the record is taken as given.
        {"GivenATime", 0, Bolus(c_at1015 + c_hour, 2), S_OK},
        {"OtherTime", 1, TempBasal(c_at1015 + 2 * c_hour, 1.5, c_hour), S_OK},
    };
    for (const EditCase& c : cases) {
        _S_PUMP_DATA r = c.record;
        EXPECT_EQ(store.UpdateMeterRecord(c.index, &r), c.result) << c.name;
        if (c.result == S_OK) {
            EXPECT_EQ(r.eDayOfWeek, TUESDAY) << c.name;
        }
    }
    EXPECT_EQ(store.UpdateMeterRecord(0, nullptr), E_POINTER);
    std::int32_t valid = 0, invalid = 0;
    ASSERT_EQ(store.GetRecordStats(&valid, &invalid), S_OK);
    EXPECT_EQ(valid, 2);
    EXPECT_EQ(invalid, 0);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredPump> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    // An exact comparison works here because the times are stored as given and not moved to a free
    // second.
    EXPECT_EQ(rows[0], (StoredPump{c_at1015 + c_hour, PUMP_BOLUS, TUESDAY, 1, 2, 0, 0}));
    EXPECT_EQ(rows[1], (StoredPump{c_at1015 + 2 * c_hour, PUMP_TEMP_BASAL, TUESDAY, 1, 0, 1.5, c_hour}));
}

TEST_F(PumpDataTest, DeletesByRecordIndexAreHeldUntilTheSave)
{
    Insert(patientId, Bolus(c_at1015, 1));
    Insert(patientId, Bolus(c_at1015 + c_hour, 2));
    Insert(patientId, Bolus(c_at1015 + 2 * c_hour, 3));
    ASSERT_EQ(AllDoses(CCommonMeas::kSortAscending), (std::vector<double>{1, 2, 3}));
    _S_PUMP_DATA added = Bolus(c_at1015 + 3 * c_hour, 4);
    // The unsaved record follows the three stored ones and takes index 3.
    ASSERT_EQ(Put(added), S_OK);

    struct Case {
        const char* name;
        std::vector<std::uint32_t> indexes;
        HRESULT result;
    };
    // One bad index refuses the whole call: with {1, 1} not even the first is deleted. The last
    // case passes five indexes for four rows.
    const Case refused[] = {
        {"Twice", {1, 1}, E_MPT_INVALID_ARG},
        {"PastTheRows", {4}, E_MPT_INVALID_ARG},
        {"MoreThanTheRows", {0, 1, 2, 3, 3}, E_MPT_INVALID_ARG},
    };
    // Taken by value so that data() yields a writable array for the call.
    for (Case c : refused) {
        EXPECT_EQ(store.DeleteRecords(c.indexes.data(), static_cast<std::int16_t>(c.indexes.size())), c.result)
            << c.name;
        EXPECT_EQ(store.RecordCount(), 4) << c.name;
    }
    // Index 3 is the unsaved record, which never reaches the table; index 0 is the stored dose 1,
    // whose row stays there until the save.
    std::uint32_t some[] = {3, 0};
    ASSERT_EQ(store.DeleteRecords(some, 2), S_OK);
    EXPECT_EQ(Stored(patientId).size(), 3u);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredPump> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].dose, 2);
    EXPECT_EQ(rows[1].dose, 3);
    EXPECT_EQ(AllDoses(CCommonMeas::kSortAscending), (std::vector<double>{2, 3}));
}

TEST_F(PumpDataTest, ClearingDropsUnsavedChangesAndLeavesTheTable)
{
    Insert(patientId, Bolus(c_at1015, 1));
    ASSERT_EQ(AllDoses(), (std::vector<double>{1}));
    _S_PUMP_DATA added = Bolus(c_at1015 + c_hour, 2);
    ASSERT_EQ(Put(added), S_OK);
    std::uint32_t first[] = {0};
    // Now one addition and one deletion are held, and clearing has to drop both.
    ASSERT_EQ(store.DeleteRecords(first, 1), S_OK);
    ASSERT_EQ(store.ClearAllData(), S_OK);
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_FALSE(store.HasUnsavedChanges());
    std::shared_ptr<platform::db::Recordset> clone;
    ASSERT_EQ(store.GetCurrentRecordsetClone(clone), S_OK);
    EXPECT_EQ(clone->recordCount(), 0);
    // Writes nothing: the dropped deletion is not carried out, and the emptied set does not count
    // as deleting its rows.
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    EXPECT_EQ(Stored(patientId).size(), 1u);
    EXPECT_EQ(AllDoses(), (std::vector<double>{1}));
}

TEST_F(PumpDataTest, ANewPatientsRecordsGetThePatientsKeyWhenSaved)
{
    CPumpData fresh{1, 2};
    // Patient 0 has no key yet; the records get theirs from the id passed to the save.
    ASSERT_EQ(fresh.Initialize(0, &workdays, CCommonMeas::kSortNone), S_OK);
    // Takes second 0 of the same minute. If it counted for the new patient, the record put below
    // would move to second 1.
    Insert(0, Bolus(c_at1015, 9)); // a stray row without a patient stays out
    _S_PUMP_DATA r = Bolus(c_at1015, 1);
    ASSERT_EQ(fresh.PutRecords(&r, 1), S_OK);
    EXPECT_NEAR(r.dtDateTime, c_at1015, 1e-9);
    const std::uint32_t other = AddPatient("Ben", "New");
    ASSERT_EQ(SaveStore(fresh, other), S_OK);
    ASSERT_EQ(Stored(other).size(), 1u);
    EXPECT_EQ(Stored(other)[0].dose, 1);
    // The store goes on with the saved patient's key in place of 0.
    EXPECT_EQ(fresh.PatientId(), other);
}

} // namespace
