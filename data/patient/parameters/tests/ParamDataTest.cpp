// The parameter store: adding readings at the free seconds of their minute,
// editing and deleting them by record index, validation, and the save that
// writes the changes inside the patient's transaction.
#include <cstring>

#include "ParamStoreFixture.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using MetaPatient::CParamData;
using platform::sys::MakeDate;

namespace {

constexpr int c_ketones = VELORVIADATALib::PARAM_KETONES;
constexpr int c_hba1c = VELORVIADATALib::PARAM_HBA1C;
// This date is a Tuesday, which the day checks below rely on; adding 0.5 gives noon of the same
// day.
const DATE c_tuesday = MakeDate(2001, 3, 13);
// Second 0 of a minute: offsets up to 59 seconds stay within it, and 60 starts the next one.
const DATE c_at1015 = MakeDate(2001, 3, 13, 10, 15, 0);

// Add() takes the outputs by reference and defaults to MERGE_UNKNOWN, the decision under which the
// rules place a reading.
class ParamDataTest : public ParamStoreFixture {
protected:
    HRESULT Add(_S_PARAM_DATA& r, std::int32_t& index, std::int32_t& full, _E_MERGE merge = MERGE_UNKNOWN)
    {
        return store.AddNewMeas(&r, &index, merge, &full);
    }
    std::string ErrorLog() const { return install.ErrorLog(); }
};

// Feeds one store a series of readings and checks after each where it went, then saves and looks
// at the table.
TEST_F(ParamDataTest, AddsEachReadingAtTheFirstFreeSecondOfItsMinute)
{
    // One reading and what must come back for it; the stored fields are not looked at when the
    // index is -1.
    struct Step {
        const char* name;
        _S_PARAM_DATA reading;
        std::int32_t index; // -1: not added
        DATE storedAt;
        double storedValue;
        int storedRange;
    };
    // The steps build on each other, so their order matters. 6.45 at second 42 becomes 6.5 at
    // second 0, and ketones 1.6 become 2 at second 2. Then 6.52 rounds to 6.5 and repeats the
    // first reading, and ketones 2.4 round to 2 and repeat the third. The same 6.5 with another
    // meter range is a different reading and takes second 3.
    const Step steps[] = {
        {"First", Reading(c_at1015 + 42 * c_second, c_hba1c, 6.45), 0, c_at1015, 6.5, 1},
        {"OtherValueSameMinute", Reading(c_at1015 + 10 * c_second, c_hba1c, 7.0), 1, c_at1015 + c_second, 7.0, 1},
        {"KetonesSameMinute", Reading(c_at1015, c_ketones, 1.6, 2), 2, c_at1015 + 2 * c_second, 2.0, 2},
        {"SameAsFirstWithinTolerance", Reading(c_at1015 + 59 * c_second, c_hba1c, 6.52), -1, 0, 0, 0},
        {"SameKetoneLevel", Reading(c_at1015 + 5 * c_second, c_ketones, 2.4, 2), -1, 0, 0, 0},
        {"SameValueOtherRange", Reading(c_at1015, c_hba1c, 6.5, 0), 3, c_at1015 + 3 * c_second, 6.5, 0},
        {"NextMinute", Reading(c_at1015 + 60 * c_second, c_hba1c, 6.5), 4, c_at1015 + 60 * c_second, 6.5, 1},
    };
    for (const Step& s : steps) {
        _S_PARAM_DATA r = s.reading;
        // Starting at 99 shows that the call writes both outputs itself.
        std::int32_t index = 99, full = 99;
        ASSERT_EQ(Add(r, index, full), S_OK) << s.name;
        EXPECT_EQ(index, s.index) << s.name;
        EXPECT_EQ(full, 0) << s.name;
        if (s.index < 0) continue;
        // The tolerance is in days: 1e-9 is under a tenth of a millisecond, so a reading one
        // second off would fail.
        EXPECT_NEAR(r.dtDateTime, s.storedAt, 1e-9) << s.name;
        EXPECT_EQ(r.dValue, s.storedValue) << s.name;
        EXPECT_EQ(r.eDayOfWeek, TUESDAY) << s.name;
        EXPECT_EQ(r.eMeterRange, s.storedRange) << s.name; // the caller's range stays
    }
    // Seven steps less the two repeats.
    EXPECT_EQ(store.RecordCount(), 5);
    EXPECT_TRUE(Stored(patientId).empty()); // nothing written before the save
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredRow> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].day, TUESDAY);
    EXPECT_EQ(rows[0].value, 6.5);
    EXPECT_EQ(rows[2].value, 2.0);
    EXPECT_FALSE(store.HasUnsavedChanges());
}

// The rows are written straight to the table and never queried, so this shows that placing a
// reading looks beyond the main set.
TEST_F(ParamDataTest, StoredReadingsOfTheMinuteTakeTheirSecondsAndAreNotAddedTwice)
{
    Insert(patientId, c_at1015, c_hba1c, 6.0);
    Insert(patientId, c_at1015 + c_second, c_hba1c, 7.0);
    Insert(patientId, c_at1015 + 3 * c_second, c_hba1c, 8.0);
    // It holds the very second and value used below, so it would block the second or make the
    // reading a duplicate if patients were mixed up.
    Insert(patientId + 1, c_at1015 + 2 * c_second, c_hba1c, 9.0); // another patient's
    // Seconds 0, 1 and 3 are taken, which leaves second 2 as the first free one.
    _S_PARAM_DATA r = Reading(c_at1015 + 30 * c_second, c_hba1c, 9.0);
    std::int32_t index = -5, full = 0;
    ASSERT_EQ(Add(r, index, full), S_OK);
    // The index counts rows of the main set, and the stored rows were not read into it.
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(r.dtDateTime, c_at1015 + 2 * c_second, 1e-9);
    // 7.04 rounds to 7.0, the reading already stored at second 1.
    _S_PARAM_DATA again = Reading(c_at1015, c_hba1c, 7.04);
    ASSERT_EQ(Add(again, index, full), S_OK);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(store.RecordCount(), 1);
}

// Fills seconds 0 to 59 of one minute and then tries once more.
TEST_F(ParamDataTest, AFullMinuteRefusesTheSixtyFirstReading)
{
    for (int i = 0; i < 60; ++i) {
        // The values run from 4.0 to 9.9 in tenths, so rounding keeps them apart and none is taken
        // for a duplicate.
        _S_PARAM_DATA r = Reading(c_at1015 + 30 * c_second, c_hba1c, 4.0 + i * 0.1);
        std::int32_t index = 0, full = 0;
        ASSERT_EQ(Add(r, index, full), S_OK) << i;
        ASSERT_EQ(index, i);
        ASSERT_NEAR(r.dtDateTime, c_at1015 + i * c_second, 1e-9) << i;
    }
    // 12.0 equals none of the sixty, so the refusal can come only from the full minute.
    _S_PARAM_DATA r = Reading(c_at1015, c_hba1c, 12.0);
    std::int32_t index = 0, full = 0;
    EXPECT_EQ(Add(r, index, full), S_OK);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(store.RecordCount(), 60);
}

// Covers both real refusals and the two decisions that answer S_OK while storing nothing; either
// way the outputs are reset and the store stays unchanged.
TEST_F(ParamDataTest, RefusedReadingsChangeNothing)
{
    struct Case {
        const char* name;
        _S_PARAM_DATA reading;
        _E_MERGE merge;
        HRESULT result;
    };
    // The codes follow the order of the checks in AddNewMeas. A date of 0.0 passes validation and
    // fails for its missing time, and decision 3 is reached only because its reading is valid.
    const Case cases[] = {
        {"BloodGlucoseCategory", Reading(c_at1015, VELORVIADATALib::PARAM_BG, 6), MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"CategoryFour", Reading(c_at1015, 4, 6), MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"CategoryZero", Reading(c_at1015, 0, 6), MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"MeterRangeFour", Reading(c_at1015, c_hba1c, 6, 4), MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"Before1800", Reading(MakeDate(1799, 12, 31), c_hba1c, 6), MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"NoDate", Reading(0.0, c_hba1c, 6), MERGE_UNKNOWN, E_MPT_INVALID_DATE_TIME},
        {"PastYear9999", Reading(MakeDate(9999, 12, 31) + 1, c_hba1c, 6), MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"UnknownDecision", Reading(c_at1015, c_hba1c, 6), _E_MERGE(3), E_MPT_INVALID_ARG},
        {"KeepStoredData", Reading(c_at1015, c_hba1c, 6), MERGE_USE_ORVIA_DATA, S_OK},
        {"DoNotMerge", Reading(c_at1015, c_hba1c, 6), MERGE_DO_NOT_MERGE, S_OK},
    };
    for (const Case& c : cases) {
        _S_PARAM_DATA r = c.reading;
        // The sevens must be replaced by -1 and 0 even when the call fails.
        std::int32_t index = 7, full = 7;
        EXPECT_EQ(Add(r, index, full, c.merge), c.result) << c.name;
        EXPECT_EQ(index, -1) << c.name;
        EXPECT_EQ(full, 0) << c.name;
        EXPECT_EQ(r.dtDateTime, c.reading.dtDateTime) << c.name;
        EXPECT_EQ(store.RecordCount(), 0) << c.name;
        EXPECT_FALSE(store.HasUnsavedChanges()) << c.name;
    }
    _S_PARAM_DATA r = Reading(c_at1015, c_hba1c, 6);
    std::int32_t index = 0, full = 0;
    // Each required pointer is left out once, with the other two in place.
    EXPECT_EQ(store.AddNewMeas(nullptr, &index, MERGE_UNKNOWN, &full), E_POINTER);
    EXPECT_EQ(store.AddNewMeas(&r, nullptr, MERGE_UNKNOWN, &full), E_POINTER);
    EXPECT_EQ(store.AddNewMeas(&r, &index, MERGE_UNKNOWN, nullptr), E_POINTER);
}

// The same bad dates and days appear with and without the date check, to show that only this group
// depends on it.
TEST_F(ParamDataTest, ValidationChecksTheDateGroupOnlyWhenAskedAndEveryOtherFieldAlways)
{
    struct Case {
        const char* name;
        _S_PARAM_DATA reading;
        bool checkDate;
        _S_PARAM_DATA_VALIDATION expected;
    };
    // Sets the day on a finished reading, because the cases otherwise leave it alone.
    auto withDay = [](_S_PARAM_DATA r, int day) {
        r.eDayOfWeek = static_cast<_E_DAY_OF_WEEK>(day);
        return r;
    };
    // The results as numbers: 0 valid, 1 above the range, 2 below it, 3 a bad date.
    const _E_VALIDATION ok = _E_VALIDATION(0), above = _E_VALIDATION(1), below = _E_VALIDATION(2),
                        badDate = _E_VALIDATION(3);
    // In the expected results the date comes first, the category second, the day third and the
    // meter range fifth. Category -1 is valid as the default, while 0 and 1 lie below the range of
    // 2 to 3.
    const Case cases[] = {
        {"Valid", Reading(c_at1015, c_hba1c, 6), true, {ok, ok, ok, ok, ok, ok}},
        {"DefaultCategory", Reading(c_at1015, -1, 6), true, {ok, ok, ok, ok, ok, ok}},
        {"BloodGlucose", Reading(c_at1015, 1, 6), true, {ok, below, ok, ok, ok, ok}},
        {"CategoryFour", Reading(c_at1015, 4, 6), true, {ok, above, ok, ok, ok, ok}},
        {"DefaultRecord", Reading(0.0, 0, 0, 3), true, {ok, below, ok, ok, ok, ok}},
        {"AnyValueAnyFlags", Reading(c_at1015, c_ketones, -1e9, 0, 0xFFFFFFFFu), true, {ok, ok, ok, ok, ok, ok}},
        {"RangeBelow", Reading(c_at1015, c_ketones, 1, -1), true, {ok, ok, ok, ok, below, ok}},
        {"DayEight", withDay(Reading(c_at1015, c_hba1c, 6), 8), true, {ok, ok, above, ok, ok, ok}},
        {"DayEightNotChecked", withDay(Reading(c_at1015, c_hba1c, 6), 8), false, {ok, ok, ok, ok, ok, ok}},
        {"EarlyDate", Reading(MakeDate(1799, 12, 31), c_hba1c, 6), true, {badDate, ok, ok, ok, ok, ok}},
        {"EarlyDateNotChecked", Reading(MakeDate(1799, 12, 31), 9, 6), false, {ok, above, ok, ok, ok, ok}},
        {"FirstOf1800", Reading(MakeDate(1800, 1, 1), c_hba1c, 6), true, {ok, ok, ok, ok, ok, ok}},
    };
    for (const Case& c : cases) {
        _S_PARAM_DATA_VALIDATION v;
        // The fill pattern would survive in a field the call failed to write, including the ones
        // it does not check.
        std::memset(&v, 0x5A, sizeof v);
        const _S_PARAM_DATA_VALIDATION allValid{};
        // The return value follows from the expected fields: S_OK only if they are all zero.
        const bool valid = std::memcmp(&c.expected, &allValid, sizeof v) == 0;
        EXPECT_EQ(store.ValidateMeas(&c.reading, &v, c.checkDate), valid ? S_OK : E_MPT_INVALID_DATA) << c.name;
        EXPECT_EQ(std::memcmp(&v, &c.expected, sizeof v), 0) << c.name;
    }
    _S_PARAM_DATA r = Reading(c_at1015, c_hba1c, 6);
    _S_PARAM_DATA_VALIDATION v{};
    EXPECT_EQ(store.ValidateMeas(&r, nullptr), E_POINTER);
    EXPECT_EQ(store.ValidateMeas(nullptr, &v), E_POINTER);
}

// Pins down the limits callers are given, then checks the default record against them.
TEST_F(ParamDataTest, CriteriaAndDefaultRecord)
{
    _S_PARAM_DATA_CRITERIA c;
    // Filled with a pattern so that zeros expected below must have been written.
    std::memset(&c, 0x5A, sizeof c);
    ASSERT_EQ(store.GetValidationCriteria(&c), S_OK);
    EXPECT_EQ(c.datimDateTime.bApplicable, 1);
    EXPECT_EQ(c.datimDateTime.bHasDate, 1);
    EXPECT_EQ(c.datimDateTime.bHasTime, 1);
    EXPECT_EQ(c.datimDateTime.bCurrentDateDefault, 1);
    EXPECT_EQ(c.datimDateTime.bCurrentTimeDefault, 0);
    EXPECT_EQ(c.datimDateTime.datimDefault, 0.0);
    // Holds a reference into `c`, so `c` must outlive the table.
    struct Numeric {
        const char* name;
        const _S_NUMERIC_DESCR& d;
        int applicable;
        double min, max, def;
        int precision;
        double step;
    };
    // The value and the flags are not applicable and have zeros throughout. The category's default
    // of -1 and the day's of 0 lie outside their own ranges on purpose of the check: they still
    // validate.
    const Numeric numbers[] = {
        {"MeasCategory", c.intMeasCategory, 1, 2, 3, -1, 0, 1}, {"DayOfWeek", c.intDayOfWeek, 1, 1, 7, 0, 0, 1},
        {"Value", c.fpValue, 0, 0, 0, 0, 0, 0},                 {"MeterRange", c.intMeterRange, 1, 0, 3, 3, 0, 1},
        {"MeterFlags", c.intMeterFlags, 0, 0, 0, 0, 0, 0},
    };
    for (const Numeric& n : numbers) {
        EXPECT_EQ(n.d.bApplicable, n.applicable) << n.name;
        EXPECT_EQ(n.d.dMinValue, n.min) << n.name;
        EXPECT_EQ(n.d.dMaxValue, n.max) << n.name;
        EXPECT_EQ(n.d.dDefaultValue, n.def) << n.name;
        EXPECT_EQ(n.d.nPrecision, n.precision) << n.name;
        EXPECT_EQ(n.d.dIncrement, n.step) << n.name;
    }
    EXPECT_EQ(store.GetValidationCriteria(nullptr), E_POINTER);

    // Starts from a filled reading, so the defaults have to overwrite its date and range.
    _S_PARAM_DATA d = Reading(c_at1015, c_hba1c, 6);
    ASSERT_EQ(store.GetDefaultMeas(&d), S_OK);
    EXPECT_EQ(d.dtDateTime, 0.0);
    EXPECT_EQ(d.eMeterRange, VELORVIADATALib::MTRANGE_NO_MEAS);
    _S_PARAM_DATA_VALIDATION v{};
    EXPECT_EQ(store.ValidateMeas(&d, &v), E_MPT_INVALID_DATA);
    // Code 2 is "below": the default record has no usable category.
    EXPECT_EQ(v.eMeasCategory, 2);
}

// Runs refused and accepted edits against the same three rows and checks the whole list after
// each.
TEST_F(ParamDataTest, UpdatesKeepTheTimeAndRefuseWhatTheyMustNotWrite)
{
    Insert(patientId, c_at1015, c_hba1c, 6.0);
    Insert(patientId, c_at1015 + c_second, c_hba1c, 7.0);
    Insert(patientId, c_tuesday + 0.5, c_ketones, 1.0);
    // This query also reads the rows into the main set; the indexes 0 to 2 used below refer to
    // that.
    ASSERT_EQ(AllValues(), (std::vector<double>{6.0, 7.0, 1.0}));
    struct Case {
        const char* name;
        std::uint32_t index;
        _S_PARAM_DATA reading;
        HRESULT result;
        std::vector<double> after;
    };
    // Earlier edits stay in force, so the expected lists carry over from case to case. 6.25 is
    // stored as 6.3 and ketones 2.5 as 3, both halves rounded up. "SameAsNeighbour" would repeat
    // the 7.0 one second later.
    const Case cases[] = {
        {"OtherTime", 0, Reading(c_at1015 + c_second, c_hba1c, 6.1), E_MPT_RECORD_MISMATCH, {6.0, 7.0, 1.0}},
        {"Unchanged", 0, Reading(c_at1015, c_hba1c, 6.0), E_MPT_DUPLICATE_MEAS, {6.0, 7.0, 1.0}},
        {"SameAsNeighbour", 0, Reading(c_at1015, c_hba1c, 7.0), E_MPT_DUPLICATE_MEAS, {6.0, 7.0, 1.0}},
        {"PastTheRows", 3, Reading(c_at1015, c_hba1c, 6.3), E_MPT_INVALID_ARG, {6.0, 7.0, 1.0}},
        {"Invalid", 0, Reading(c_at1015, 1, 6.3), E_MPT_INVALID_DATA, {6.0, 7.0, 1.0}},
        {"NewValueRounded", 0, Reading(c_at1015, c_hba1c, 6.25), S_OK, {6.3, 7.0, 1.0}},
        {"KetoneLevel", 2, Reading(c_tuesday + 0.5, c_ketones, 2.5), S_OK, {6.3, 7.0, 3.0}},
    };
    for (const Case& c : cases) {
        _S_PARAM_DATA r = c.reading;
        EXPECT_EQ(store.UpdateRecord(c.index, &r), c.result) << c.name;
        EXPECT_EQ(AllValues(), c.after) << c.name; // a new query keeps unsaved edits
    }
    // The refused time change must also leave an entry in the error log.
    EXPECT_NE(ErrorLog().find("0xCFCF0008\tIndexed data mismatch in CParamData::UpdateRecord()"), std::string::npos)
        << ErrorLog();
    // The table still has the old value, since the edits are held until the save.
    EXPECT_EQ(Stored(patientId)[0].value, 6.0);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredRow> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value, 6.3);
    EXPECT_EQ(rows[2].value, 3.0);
    EXPECT_EQ(rows[2].day, TUESDAY);
}

// Deletes stored and unsaved readings in one call and follows them through the save.
TEST_F(ParamDataTest, DeletesByIndexReachTheTableWithTheSave)
{
    for (int i = 0; i < 4; ++i) Insert(patientId, c_tuesday + i, c_hba1c, 5.0 + i);
    ASSERT_EQ(AllValues(), (std::vector<double>{5, 6, 7, 8}));
    _S_PARAM_DATA added = Reading(c_tuesday + 10, c_hba1c, 9.0);
    std::int32_t index = 0, full = 0;
    ASSERT_EQ(Add(added, index, full), S_OK);
    // The unsaved reading comes after the four stored ones.
    ASSERT_EQ(index, 4);
    // A repeated index refuses the whole call; the next deletion counts on no row having gone.
    std::uint32_t twice[] = {1, 1};
    EXPECT_EQ(store.DeleteRecords(twice, 2), E_MPT_INVALID_ARG);
    // The indexes are out of order and mean positions before the call: 4 is the unsaved reading,
    // and removing 0 and 2 leaves 6 and 8.
    std::uint32_t indexes[] = {4, 0, 2};
    ASSERT_EQ(store.DeleteRecords(indexes, 3), S_OK);
    EXPECT_EQ(AllValues(), (std::vector<double>{6, 8}));
    // Still four rows, as deletions wait for the save too.
    EXPECT_EQ(Stored(patientId).size(), 4u);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredRow> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, 6.0);
    EXPECT_EQ(rows[1].value, 8.0);
    EXPECT_EQ(AllValues(), (std::vector<double>{6, 8}));
}

// Holds a deletion, an edit and an addition at once, so a failed save has something of each kind
// to keep.
TEST_F(ParamDataTest, AFailedSaveKeepsTheChangesForTheNextOne)
{
    Insert(patientId, c_tuesday, c_hba1c, 5.0);
    Insert(patientId, c_tuesday + 1, c_hba1c, 6.0);
    ASSERT_EQ(AllValues(), (std::vector<double>{5, 6}));
    std::uint32_t first[] = {0};
    ASSERT_EQ(store.DeleteRecords(first, 1), S_OK);
    _S_PARAM_DATA edit = Reading(c_tuesday + 1, c_hba1c, 6.6);
    // After the deletion the second row has moved up to index 0.
    ASSERT_EQ(store.UpdateRecord(0, &edit), S_OK);
    _S_PARAM_DATA added = Reading(c_tuesday + 2, c_ketones, 3);
    std::int32_t index = 0, full = 0;
    ASSERT_EQ(Add(added, index, full), S_OK);
    // Only inserts fail, so a deletion or an edit written in the same save must be undone for the
    // table to match `before`.
    Execute("CREATE TRIGGER full BEFORE INSERT ON PARAMETER_DATA BEGIN "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    const std::vector<StoredRow> before = Stored(patientId);

    EXPECT_EQ(SaveStore(store, patientId), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Stored(patientId), before);
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_NE(ErrorLog().find("in CParamData::Save()."), std::string::npos) << ErrorLog();

    Execute("DROP TRIGGER full");
    // No change is entered again: 5 is gone, 6 has become 6.6 and the ketone reading is there, all
    // from what the store still held.
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredRow> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, 6.6);
    EXPECT_EQ(rows[1].value, 3.0);
}

// The store starts with patient 0 and learns the real key only from the save.
TEST_F(ParamDataTest, ANewPatientsReadingsAreStoredUnderTheKeyItGetsWhenSaved)
{
    Insert(0, c_at1015, c_hba1c, 6.0); // a stray row without a patient is no reading of his
    CParamData fresh{1, 2};
    ASSERT_EQ(fresh.Initialize(0, &workdays, CCommonMeas::kSortNone), S_OK);
    // Same time and value as the stray row, so it would count as a duplicate if rows under patient
    // 0 were taken into account.
    _S_PARAM_DATA r = Reading(c_at1015, c_hba1c, 6.0);
    std::int32_t index = -1, full = 0;
    ASSERT_EQ(fresh.AddNewMeas(&r, &index, MERGE_UNKNOWN, &full), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(r.dtDateTime, c_at1015, 1e-9);
    const std::uint32_t newId = AddPatient("Ben", "New");
    ASSERT_EQ(SaveStore(fresh, newId), S_OK);
    ASSERT_EQ(Stored(newId).size(), 1u);
    // The stray row is still the only one under 0, so the new reading was not written there.
    EXPECT_EQ(Stored(0).size(), 1u);
    EXPECT_EQ(fresh.PatientId(), newId);
}

} // namespace
