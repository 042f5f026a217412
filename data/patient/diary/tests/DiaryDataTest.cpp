// The diary store: adding records at the free seconds of their minute with
// their meal tag, meter range and sorted events, overlaps decided by the
// caller, edits and deletes by record index, validation, and the save that
// writes the changes inside the patient's transaction.
#include <cstring>
#include <functional>

#include "DiaryStoreFixture.h"
#include "platform/sys/Clock.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using MetaPatient::CDiaryData;
using platform::sys::MakeDate;
namespace v = VELORVIADATALib;

namespace {

const DATE c_tuesday = MakeDate(2001, 3, 13);
// 10:15 lies in the block after breakfast. Noon still counts as before lunch, and 12:31 as after
// it, which the meal tags expected below rest on.
const DATE c_at1015 = MakeDate(2001, 3, 13, 10, 15, 0);
const DATE c_noon = MakeDate(2001, 3, 13, 12, 0, 0);

class DiaryDataTest : public DiaryStoreFixture {
protected:
    // Initializes the store again after the base set-up, so that the ascending order given here is
    // the one in force.
    void SetUp() override
    {
        DiaryStoreFixture::SetUp();
        // Record indexes in time order.
        ASSERT_EQ(store.Initialize(patientId, &timeBlocks, &workdays, CCommonMeas::kSortAscending), S_OK);
    }
    // The record is passed by reference because AddNewMeas() writes back what it settled: the
    // stored time, the day of the week, the meal tag, the meter range and the sorted events.
    HRESULT Add(_S_DIARY_DATA& r, std::int32_t& index, std::int32_t& full, _E_MERGE merge = MERGE_UNKNOWN)
    {
        return store.AddNewMeas(&r, &index, merge, &full);
    }
    std::string ErrorLog() const { return install.ErrorLog(); }
};

TEST_F(DiaryDataTest, AddsEachRecordAtTheFirstFreeSecondOfItsMinute)
{
    struct Step {
        const char* name;
        _S_DIARY_DATA entry;
        std::int32_t index; // -1: not added
        DATE storedAt;
        int mealTag;
        int range;
    };
    // The range given is not kept: a reading of 150 is stored as in range although the record says
    // high.
    _S_DIARY_DATA rangeGiven = Entry(c_at1015, 150);
    rangeGiven.eMeterRange = v::MTRANGE_HIGH_RANGE;
    // The steps build on one another, so their order matters. The given seconds are dropped and
    // the next free one is taken: 10:15:42 is stored at 10:15:00, the next reading at 10:15:01.
    // 120.4 lies within half a unit of the stored 120 and is taken as a repeat, so it uses up no
    // second and 150 goes to 10:15:03. 10:16:00 opens a new minute and starts at its second 0.
    const Step steps[] = {
        {"First", Entry(c_at1015 + 42 * c_second, 120), 0, c_at1015, v::TMBLK_AFTER_BFAST, v::MTRANGE_IN_RANGE},
        {"OtherReadingSameMinute", Entry(c_at1015 + 10 * c_second, 200), 1, c_at1015 + c_second, v::TMBLK_AFTER_BFAST,
         v::MTRANGE_IN_RANGE},
        {"DoseOnly", Entry(c_at1015, 0, 4), 2, c_at1015 + 2 * c_second, v::TMBLK_AFTER_BFAST, v::MTRANGE_NO_MEAS},
        {"SameAsFirstWithinHalf", Entry(c_at1015 + 59 * c_second, 120.4), -1, 0, 0, 0},
        {"RangeFromTheValue", rangeGiven, 3, c_at1015 + 3 * c_second, v::TMBLK_AFTER_BFAST, v::MTRANGE_IN_RANGE},
        {"MealTagGivenStays", Entry(c_at1015 + 60 * c_second, 90, 0, {}, v::TMBLK_EVENING), 4, c_at1015 + 60 * c_second,
         v::TMBLK_EVENING, v::MTRANGE_IN_RANGE},
        {"MealTagOfItsBlock", Entry(c_noon + 31 * 60 * c_second, 95), 5, c_noon + 31 * 60 * c_second,
         v::TMBLK_AFTER_LUNCH, v::MTRANGE_IN_RANGE},
    };
    for (const Step& s : steps) {
        _S_DIARY_DATA r = s.entry;
        std::int32_t index = 99, full = 99;
        ASSERT_EQ(Add(r, index, full), S_OK) << s.name;
        EXPECT_EQ(index, s.index) << s.name;
        EXPECT_EQ(full, 0) << s.name;
        // A repeat is not stored, so there is no time or index to look up.
        if (s.index < 0) continue;
        EXPECT_NEAR(r.dtDateTime, s.storedAt, 1e-9) << s.name;
        EXPECT_EQ(r.eDayOfWeek, TUESDAY) << s.name;
        EXPECT_EQ(r.eMealTag, s.mealTag) << s.name;
        EXPECT_EQ(r.eMeterRange, s.range) << s.name;
        std::int32_t found = -5;
        EXPECT_EQ(store.GetRecordIndex(r.dtDateTime, &found), S_OK) << s.name;
        EXPECT_EQ(found, s.index) << s.name;
    }
    // Seven steps, one of them a repeat.
    EXPECT_EQ(store.RecordCount(), 6);
    EXPECT_TRUE(Stored(patientId).empty()); // nothing written before the save
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredEntry> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2], (StoredEntry{c_at1015 + 2 * c_second, 0, 4, TUESDAY, v::TMBLK_AFTER_BFAST, v::MTRANGE_NO_MEAS}));
    EXPECT_EQ(rows[3].range, v::MTRANGE_IN_RANGE);
    EXPECT_EQ(rows[4].mealTag, v::TMBLK_EVENING);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(AllValues(), (std::vector<double>{120, 200, 0, 150, 90, 95}));
}

TEST_F(DiaryDataTest, EventsAreStoredInDescendingOrder)
{
    struct Case {
        const char* name;
        std::initializer_list<int> events;
        int sorted[4];
    };
    // Unused slots are 0 and take part in the sort, so they come after the positive events and
    // before the negative ones: -1 and -33 end up in the last two slots.
    const Case cases[] = {
        {"Mixed", {0, -3, 12, 5}, {12, 5, 0, -3}},
        {"AllEmpty", {}, {0, 0, 0, 0}},
        {"NegativeOnly", {-1, -33}, {0, 0, -1, -33}},
        {"Full", {1, 44, 17, 2}, {44, 17, 2, 1}},
    };
    // Gives each case a minute of its own. All have the reading 100, and within one minute they
    // would meet as repeats or overlaps. It also makes the first case the earliest row, which the
    // query below picks with LIMIT 1.
    int minute = 0;
    for (const Case& c : cases) {
        _S_DIARY_DATA r = Entry(c_at1015 + 60 * c_second * minute++, 100, 0, c.events, v::TMBLK_NIGHT);
        std::int32_t index = 0, full = 0;
        ASSERT_EQ(Add(r, index, full), S_OK) << c.name;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.eEvents[i], c.sorted[i]) << c.name << " slot " << i;
    }
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    std::vector<std::int64_t> stored;
    for (const char* column : {"EventA", "EventB", "EventC", "EventD"})
        stored.push_back(Scalar(std::string("SELECT ") + column + " FROM DIARY_DATA ORDER BY DateTime LIMIT 1"));
    EXPECT_EQ(stored, (std::vector<std::int64_t>{12, 5, 0, -3}));
}

TEST_F(DiaryDataTest, TheSameReadingWithOtherDetailsWaitsForTheCallersDecision)
{
    Insert(patientId, c_at1015, 120); // meal tag 1, no event
    struct Case {
        const char* name;
        _E_MERGE decision;
        HRESULT result;
        std::int32_t index;
        int storedEvent;
    };
    // The first three decisions leave the stored record as it is, so each case meets the same row.
    // The one that takes the new data changes it and has to stay last.
    const Case cases[] = {
        {"Asks", MERGE_UNKNOWN, E_MPT_MERGE_OVERLAP, -1, 0},
        {"KeepsTheStored", MERGE_USE_ORVIA_DATA, S_OK, -1, 0},
        {"DoesNotMerge", MERGE_DO_NOT_MERGE, S_OK, -1, 0},
        {"TakesTheNew", MERGE_USE_NEW_DATA, S_OK, 0, 3},
    };
    ASSERT_EQ(AllValues(), (std::vector<double>{120}));
    for (const Case& c : cases) {
        // Lies 40 seconds later but in the same minute, and 120.3 is within half a unit of 120. It
        // therefore counts as the same reading, and event 3 is the detail that differs.
        _S_DIARY_DATA r = Entry(c_at1015 + 40 * c_second, 120.3, 0, {3}, 1);
        std::int32_t index = 7, full = 7;
        EXPECT_EQ(Add(r, index, full, c.decision), c.result) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(full, 0) << c.name;
        EXPECT_NEAR(r.dtDateTime, c_at1015, 1e-9) << c.name; // the stored record's time
        EXPECT_EQ(store.RecordCount(), 1) << c.name;
        // Keeping the stored record is no change: only the decision for the new data leaves
        // something to save.
        EXPECT_EQ(store.HasUnsavedChanges(), c.decision == MERGE_USE_NEW_DATA) << c.name;
    }
    // A record without a reading never overlaps: it takes the next second.
    _S_DIARY_DATA doseOnly = Entry(c_at1015, 0, 4, {3}, 1);
    std::int32_t index = 0, full = 0;
    ASSERT_EQ(Add(doseOnly, index, full), S_OK);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    // One is the stored record that took over the new data, the other the record with the dose
    // alone.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE EventA=3"), 2);
    const std::vector<StoredEntry> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    // Taking the new data replaces the reading as well, from 120 to 120.3, but the record stays at
    // its old time.
    EXPECT_EQ(rows[0].when, c_at1015);
    EXPECT_EQ(rows[0].bg, 120.3);
}

// The merge compares doses 1 to 3: a record that differs from a stored one
// only in its fourth dose repeats it, and the stored dose stays.
TEST_F(DiaryDataTest, AFourthDoseAloneIsNotCompared)
{
    _S_DIARY_DATA stored = Entry(c_at1015, 120, 0, {}, 1);
    stored.insDoses[3].eInsulin = static_cast<_E_INSULIN>(2);
    stored.insDoses[3].dDose = 2;
    std::int32_t index = 0, full = 0;
    ASSERT_EQ(Add(stored, index, full), S_OK);
    // Copied after the add, so it carries the time and the other fields the store has settled, and
    // the fourth dose is the sole difference.
    _S_DIARY_DATA other = stored;
    other.insDoses[3].dDose = 5;
    // A repeat is answered with S_OK and index -1. Had the fourth dose been compared, the answer
    // would be E_MPT_MERGE_OVERLAP.
    EXPECT_EQ(Add(other, index, full), S_OK);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA"), 1);
    EXPECT_EQ(Scalar("SELECT Dose4 FROM DIARY_DATA"), 2);
}

TEST_F(DiaryDataTest, AFullMinuteRefusesTheSixtyFirstRecord)
{
    // The readings are two units apart, so none is within half a unit of another and each needs a
    // second of its own: record i goes to second i, whatever the 30 seconds given.
    for (int i = 0; i < 60; ++i) {
        _S_DIARY_DATA r = Entry(c_at1015 + 30 * c_second, 100 + 2 * i);
        std::int32_t index = 0, full = 0;
        ASSERT_EQ(Add(r, index, full), S_OK) << i;
        ASSERT_EQ(index, i);
        ASSERT_NEAR(r.dtDateTime, c_at1015 + i * c_second, 1e-9) << i;
    }
    // 500 is far from the stored readings, which end at 218, so it is turned away for want of a
    // free second and not as a repeat.
    _S_DIARY_DATA r = Entry(c_at1015, 500);
    std::int32_t index = 0, full = 0;
    // A full minute is not an error code: the result is S_OK, and the caller learns of it from
    // `full` and from the index -1.
    EXPECT_EQ(Add(r, index, full), S_OK);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(store.RecordCount(), 60);
    // A record of the full minute keeps its second when edited: the edit is written.
    _S_DIARY_DATA edit = Entry(c_at1015 + 59 * c_second, 700, 2, {}, v::TMBLK_AFTER_BFAST);
    // An update stays at the record's own second and needs no free one, so it succeeds although
    // the minute is full.
    EXPECT_EQ(store.UpdateRecord(59, &edit), S_OK);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredEntry> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows[59],
              (StoredEntry{c_at1015 + 59 * c_second, 700, 2, TUESDAY, v::TMBLK_AFTER_BFAST, v::MTRANGE_IN_RANGE}));
}

TEST_F(DiaryDataTest, RefusedRecordsChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(_S_DIARY_DATA&)> change;
        _E_MERGE merge;
        HRESULT result;
    };
    // Each case spoils one thing in an otherwise valid record, often by the first value past the
    // limit, such as 128 for a dose. Events 7 and 16 lie between the limits -33 and 44 and are
    // refused all the same. A missing date has an error code of its own. The last two cases are no
    // errors: with these decisions nothing is added, even to an empty diary.
    const Case cases[] = {
        {"BloodGlucose1000", [](auto& r) { r.bGValue = 1000; }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"MealTagNine", [](auto& r) { r.eMealTag = _E_TIME_BLOCK(9); }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"Insulin24", [](auto& r) { r.insDoses[3].eInsulin = _E_INSULIN(24); }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"Dose128", [](auto& r) { r.insDoses[1].dDose = 128; }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"Carbs256", [](auto& r) { r.dCarbValue = 256; }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"ExerciseFour", [](auto& r) { r.eExercise = _E_EXERCISE(4); }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"Minutes721", [](auto& r) { r.nExerMinutes = 721; }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"EventSeven", [](auto& r) { r.eEvents[2] = _E_EVENT(7); }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"EventSixteen", [](auto& r) { r.eEvents[0] = _E_EVENT(16); }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"ControlFour", [](auto& r) { r.eControl = _E_CONTROL(4); }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"Before1800", [](auto& r) { r.dtDateTime = MakeDate(1799, 12, 31); }, MERGE_UNKNOWN, E_MPT_INVALID_DATA},
        {"NoDate", [](auto& r) { r.dtDateTime = 0.0; }, MERGE_UNKNOWN, E_MPT_INVALID_DATE_TIME},
        {"UnknownDecision", [](auto&) {}, _E_MERGE(3), E_MPT_INVALID_ARG},
        {"KeepStoredData", [](auto&) {}, MERGE_USE_ORVIA_DATA, S_OK},
        {"DoNotMerge", [](auto&) {}, MERGE_DO_NOT_MERGE, S_OK},
    };
    for (const Case& c : cases) {
        _S_DIARY_DATA r = Entry(c_at1015, 120, 2);
        c.change(r);
        // Taken after the change, so the comparison below shows what the call did to the record. A
        // successful add would have filled in the meal tag and the day of the week.
        const _S_DIARY_DATA given = r;
        std::int32_t index = 7, full = 7;
        EXPECT_EQ(Add(r, index, full, c.merge), c.result) << c.name;
        EXPECT_EQ(index, -1) << c.name;
        EXPECT_EQ(full, 0) << c.name;
        EXPECT_EQ(std::memcmp(&r, &given, sizeof r), 0) << c.name;
        EXPECT_EQ(store.RecordCount(), 0) << c.name;
        EXPECT_FALSE(store.HasUnsavedChanges()) << c.name;
    }
    _S_DIARY_DATA r = Entry(c_at1015, 120);
    std::int32_t index = 0, full = 0;
    EXPECT_EQ(store.AddNewMeas(nullptr, &index, MERGE_UNKNOWN, &full), E_POINTER);
    EXPECT_EQ(store.AddNewMeas(&r, nullptr, MERGE_UNKNOWN, &full), E_POINTER);
    EXPECT_EQ(store.AddNewMeas(&r, &index, MERGE_UNKNOWN, nullptr), E_POINTER);
    // Without time blocks a record without meal tag gets none: the rules' failure is answered.
    CDiaryData alone{1, 1};
    ASSERT_EQ(alone.Initialize(patientId, nullptr, nullptr, CCommonMeas::kSortNone), S_OK);
    EXPECT_EQ(alone.AddNewMeas(&r, &index, MERGE_UNKNOWN, &full), E_POINTER);
    EXPECT_EQ(alone.RecordCount(), 0);
    EXPECT_FALSE(alone.HasUnsavedChanges());
}

TEST_F(DiaryDataTest, ValidationChecksEachGroupOnlyWhenAsked)
{
    using Entry_ = std::function<_E_VALIDATION(const _S_DIARY_DATA_VALIDATION&)>;
    // `entry` picks the validation entry in which the code is expected. The two flags switch the
    // checks of the date group and of the values.
    struct Case {
        const char* name;
        std::function<void(_S_DIARY_DATA&)> change;
        bool checkDate, checkValues;
        Entry_ entry;
        int code;
    };
    // The codes a validation entry can hold in these cases. The last is for a value between the
    // limits that is still not allowed, such as event 7, as opposed to 45, which is above them.
    constexpr int ok = 0, above = 1, below = 2, badDate = 3, badValue = 8;
    // Limits are tested from both sides where it matters: 999 passes and 1000 is above, -33 passes
    // and -34 is below. The day of the week belongs to the date group: day 8 passes once dates are
    // not checked, even with the value checks on.
    const Case cases[] = {
        {"Valid", [](auto&) {}, true, true, [](auto& v) { return v.bGValue; }, ok},
        {"DayOfWeekZeroIsTheDefault", [](auto& r) { r.eDayOfWeek = _E_DAY_OF_WEEK(0); }, true, true,
         [](auto& v) { return v.eDayOfWeek; }, ok},
        {"DayEight", [](auto& r) { r.eDayOfWeek = _E_DAY_OF_WEEK(8); }, true, true,
         [](auto& v) { return v.eDayOfWeek; }, above},
        {"DayEightNotChecked", [](auto& r) { r.eDayOfWeek = _E_DAY_OF_WEEK(8); }, false, true,
         [](auto& v) { return v.eDayOfWeek; }, ok},
        {"EarlyDate", [](auto& r) { r.dtDateTime = MakeDate(1799, 12, 31); }, true, false,
         [](auto& v) { return v.dtDateTime; }, badDate},
        {"BloodGlucose999", [](auto& r) { r.bGValue = 999; }, true, true, [](auto& v) { return v.bGValue; }, ok},
        {"BloodGlucose1000", [](auto& r) { r.bGValue = 1000; }, true, true, [](auto& v) { return v.bGValue; }, above},
        {"BloodGlucoseNotChecked", [](auto& r) { r.bGValue = 1000; }, true, false, [](auto& v) { return v.bGValue; },
         ok},
        {"NegativeCarbs", [](auto& r) { r.dCarbValue = -1; }, true, true, [](auto& v) { return v.dCarbValue; }, below},
        {"MealTagEight", [](auto& r) { r.eMealTag = _E_TIME_BLOCK(8); }, true, true, [](auto& v) { return v.eMealTag; },
         ok},
        {"MealTagNine", [](auto& r) { r.eMealTag = _E_TIME_BLOCK(9); }, true, true, [](auto& v) { return v.eMealTag; },
         above},
        {"FourthDose128", [](auto& r) { r.insDoses[3].dDose = 128; }, true, true,
         [](auto& v) { return v.insDoses[3].dDose; }, above},
        {"ThirdInsulinNegative", [](auto& r) { r.insDoses[2].eInsulin = _E_INSULIN(-1); }, true, true,
         [](auto& v) { return v.insDoses[2].eInsulin; }, below},
        {"Minutes720", [](auto& r) { r.nExerMinutes = 720; }, true, true, [](auto& v) { return v.nExerMinutes; }, ok},
        {"Event7", [](auto& r) { r.eEvents[1] = _E_EVENT(7); }, true, true, [](auto& v) { return v.eEvents[1]; },
         badValue},
        {"Event45", [](auto& r) { r.eEvents[3] = _E_EVENT(45); }, true, true, [](auto& v) { return v.eEvents[3]; },
         above},
        {"EventMinus34", [](auto& r) { r.eEvents[0] = _E_EVENT(-34); }, true, true,
         [](auto& v) { return v.eEvents[0]; }, below},
        {"EventMinus33", [](auto& r) { r.eEvents[0] = _E_EVENT(-33); }, true, true,
         [](auto& v) { return v.eEvents[0]; }, ok},
        {"ControlFour", [](auto& r) { r.eControl = _E_CONTROL(4); }, true, true, [](auto& v) { return v.eControl; },
         above},
        {"MeterRangeFour", [](auto& r) { r.eMeterRange = _E_METER_RANGE(4); }, true, true,
         [](auto& v) { return v.eMeterRange; }, above},
        {"AnyMeterFlags", [](auto& r) { r.dwMeterFlags = 0xFFFFFFFFu; }, true, true,
         [](auto& v) { return v.dwMeterFlags; }, ok},
    };
    for (const Case& c : cases) {
        // A valid record to start from, with a dose, two events and a meal tag, so a code other
        // than 0 comes from the one change made next.
        _S_DIARY_DATA r = Entry(c_at1015, 120, 2, {5, -2}, 1);
        c.change(r);
        _S_DIARY_DATA_VALIDATION v;
        // Filled with a pattern that is no valid result, so an entry the store fails to write
        // shows up. Entries of a group that is not checked have to be written as valid too.
        std::memset(&v, 0x5A, sizeof v);
        EXPECT_EQ(store.ValidateMeas(&r, &v, c.checkDate, c.checkValues), c.code == ok ? S_OK : E_MPT_INVALID_DATA)
            << c.name;
        EXPECT_EQ(c.entry(v), c.code) << c.name;
        // Every other entry is valid (and so all are when this one is).
        const _S_DIARY_DATA_VALIDATION allValid{};
        // Valid is 0, so a zeroed structure stands for a record without a fault.
        EXPECT_EQ(std::memcmp(&v, &allValid, sizeof v) == 0, c.code == ok) << c.name;
    }
    _S_DIARY_DATA r = Entry(c_at1015, 120);
    _S_DIARY_DATA_VALIDATION v{};
    EXPECT_EQ(store.ValidateMeas(&r, nullptr), E_POINTER);
    EXPECT_EQ(store.ValidateMeas(nullptr, &v), E_POINTER);
}

TEST_F(DiaryDataTest, CriteriaAndDefaultRecord)
{
    _S_DIARY_DATA_CRITERIA c;
    // The pattern shows up in any checked field that the call leaves unwritten.
    std::memset(&c, 0x5A, sizeof c);
    ASSERT_EQ(store.GetValidationCriteria(&c), S_OK);
    EXPECT_EQ(c.datimDateTime.bApplicable, 1);
    EXPECT_EQ(c.datimDateTime.bHasDate, 1);
    EXPECT_EQ(c.datimDateTime.bHasTime, 1);
    EXPECT_EQ(c.datimDateTime.bCurrentDateDefault, 1);
    EXPECT_EQ(c.datimDateTime.bCurrentTimeDefault, 0);
    EXPECT_EQ(c.datimDateTime.datimDefault, 0.0);
    // Holds a reference into `c`, so the table reads the criteria filled in above and must not
    // outlive them.
    struct Numeric {
        const char* name;
        const _S_NUMERIC_DESCR& d;
        int applicable;
        double min, max, def;
        int precision;
        double step;
    };
    // The default may lie outside the limits: day of the week and meal tag run from 1 but default
    // to 0, the value for not given. The dose has one decimal and ends at 127.9, which is why 128
    // is the first whole dose refused. Meter flags have no limits, in line with the validation,
    // which accepts any.
    const Numeric numbers[] = {
        {"DayOfWeek", c.intDayOfWeek, 1, 1, 7, 0, 0, 1},    {"BGValue", c.fpBGValue, 1, 0, 999, 0, 0, 1},
        {"MealTag", c.intMealTag, 1, 1, 8, 0, 0, 1},        {"Insulin", c.insDose.intInsulin, 1, 0, 23, 0, 0, 1},
        {"Dose", c.insDose.fpDose, 1, 0, 127.9, 0, 1, 0.1}, {"CarbValue", c.fpCarbValue, 1, 0, 255, 0, 0, 1},
        {"Exercise", c.intExercise, 1, 0, 3, 0, 0, 1},      {"ExerMinutes", c.intExerMinutes, 1, 0, 720, 0, 0, 5},
        {"Event", c.intEvent, 1, -33, 44, 0, 0, 1},         {"Control", c.intControl, 1, 0, 3, 0, 0, 1},
        {"MeterRange", c.intMeterRange, 1, 0, 3, 3, 0, 1},  {"MeterFlags", c.intMeterFlags, 0, 0, 0, 0, 0, 0},
    };
    for (const Numeric& n : numbers) {
        EXPECT_EQ(n.d.bApplicable, n.applicable) << n.name;
        EXPECT_EQ(n.d.dMinValue, n.min) << n.name;
        EXPECT_EQ(n.d.dMaxValue, n.max) << n.name;
        EXPECT_EQ(n.d.dDefaultValue, n.def) << n.name;
        EXPECT_EQ(n.d.nPrecision, n.precision) << n.name;
        EXPECT_DOUBLE_EQ(n.d.dIncrement, n.step) << n.name;
    }
    EXPECT_EQ(store.GetValidationCriteria(nullptr), E_POINTER);

    // Fixes the current time for the rest of the test, as the default record takes its time from
    // the clock, cut to the minute: 14:30:20 becomes 14:30:00.
    platform::sys::ScopedClock clock{MakeDate(2026, 3, 10, 14, 30, 20)};
    // Starts with a reading, a dose, an event and a meal tag, so the comparison below shows that
    // the call clears them.
    _S_DIARY_DATA d = Entry(c_at1015, 120, 3, {4}, 2);
    ASSERT_EQ(store.GetDefaultMeas(&d), S_OK);
    EXPECT_NEAR(d.dtDateTime, MakeDate(2026, 3, 10, 14, 30, 0), 1e-9);
    // Apart from the time and the meter range, a default record is all zero. The time is copied
    // from `d` because it was checked above with a tolerance, while memcmp needs it bit for bit.
    _S_DIARY_DATA expected{};
    expected.dtDateTime = d.dtDateTime;
    expected.eMeterRange = v::MTRANGE_IN_RANGE;
    EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0);
    EXPECT_EQ(store.GetDefaultMeas(nullptr), E_POINTER);
}

TEST_F(DiaryDataTest, UpdatesKeepTheTimeAndRefuseWhatTheyMustNotWrite)
{
    // Two readings one second apart in the same minute give the edits a neighbour to collide with.
    // The third row has a dose and no reading.
    Insert(patientId, c_at1015, 100);
    Insert(patientId, c_at1015 + c_second, 150);
    Insert(patientId, c_noon, 0, 4);
    ASSERT_EQ(AllValues(), (std::vector<double>{100, 150, 0}));
    struct Case {
        const char* name;
        std::uint32_t index;
        _S_DIARY_DATA entry;
        HRESULT result;
        std::vector<double> after;
    };
    // Run in order on one store: the refused edits come first, and the accepted ones build on each
    // other, from 100 to 110 to 110.2. A time other than that of the indexed record is refused,
    // which catches an index that no longer fits the list. 150.3 with a dose overlaps the
    // neighbour's 150, but 110.2 with an event does not overlap the record's own 110. Index 3
    // equals the number of rows and is already past them.
    const Case cases[] = {
        {"OtherTime", 0, Entry(c_at1015 + c_second, 100, 0, {}, 1), E_MPT_RECORD_MISMATCH, {100, 150, 0}},
        {"Unchanged", 0, Entry(c_at1015, 100, 0, {}, 1), E_MPT_DUPLICATE_MEAS, {100, 150, 0}},
        {"SameAsNeighbour", 0, Entry(c_at1015, 150, 0, {}, 1), E_MPT_DUPLICATE_MEAS, {100, 150, 0}},
        {"OverlapsNeighbour", 0, Entry(c_at1015, 150.3, 2, {}, 1), E_MPT_MERGE_OVERLAP, {100, 150, 0}},
        {"PastTheRows", 3, Entry(c_at1015, 101, 0, {}, 1), E_MPT_INVALID_ARG, {100, 150, 0}},
        {"Invalid", 0, Entry(c_at1015, 1000, 0, {}, 1), E_MPT_INVALID_DATA, {100, 150, 0}},
        {"NewValueAndDose", 0, Entry(c_at1015, 110, 3, {}, 1), S_OK, {110, 150, 0}},
        {"OtherDetailsOfItself", 0, Entry(c_at1015, 110.2, 3, {4}, 1), S_OK, {110.2, 150, 0}},
        {"MealTagFromTheRules", 2, Entry(c_noon, 0, 5), S_OK, {110.2, 150, 0}},
    };
    for (const Case& c : cases) {
        _S_DIARY_DATA r = c.entry;
        EXPECT_EQ(store.UpdateRecord(c.index, &r), c.result) << c.name;
        EXPECT_EQ(AllValues(), c.after) << c.name; // a new query keeps unsaved edits
    }
    EXPECT_NE(ErrorLog().find("0xCFCF0008\tIndexed data mismatch in CDiaryData::UpdateRecord()"), std::string::npos)
        << ErrorLog();
    // The accepted edits are still in the store alone: the table has the old reading until the
    // save.
    EXPECT_EQ(Stored(patientId)[0].bg, 100);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredEntry> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (StoredEntry{c_at1015, 110.2, 3, TUESDAY, 1, v::MTRANGE_IN_RANGE}));
    EXPECT_EQ(rows[2].dose, 5);
    // The edit at noon gave no meal tag, so it was filled in from the time blocks, as for a new
    // record.
    EXPECT_EQ(rows[2].mealTag, v::TMBLK_BEFORE_LUNCH);
    EXPECT_EQ(store.UpdateRecord(0, nullptr), E_POINTER);
}

struct InsulinEdit {
    const char* name;
    int slot;    // 0..2
    int insulin; // the slot's new insulin; 0 leaves the row as it was
    HRESULT result;
};

// Takes the set-up of DiaryDataTest and runs its test once for each InsulinEdit listed below.
class DiaryInsulinEdit : public DiaryDataTest, public ::testing::WithParamInterface<InsulinEdit> {};

// A hand edit that only gives a slot without a dose another insulin is a
// change: it is stored, not answered as a repeat of the row.
TEST_P(DiaryInsulinEdit, AnInsulinChosenForASlotWithoutADoseIsStored)
{
    const InsulinEdit& c = GetParam();
    Insert(patientId, c_at1015, 100);
    ASSERT_EQ(AllValues(), std::vector<double>{100});
    // Repeats the stored row with its meal tag 1, so the insulin set next is the one difference.
    // With insulin 0 there is none, and the edit is answered as a duplicate.
    _S_DIARY_DATA edit = Entry(c_at1015, 100, 0, {}, 1);
    edit.insDoses[c.slot].eInsulin = static_cast<_E_INSULIN>(c.insulin);
    EXPECT_EQ(store.UpdateRecord(0, &edit), c.result);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    // The columns are numbered from 1 and the slots from 0, so slot 2 is read from Insulin3.
    EXPECT_EQ(Scalar("SELECT Insulin" + std::to_string(c.slot + 1) + " FROM DIARY_DATA"), c.insulin);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA"), 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, DiaryInsulinEdit,
                         ::testing::Values(InsulinEdit{"Unchanged", 0, 0, E_MPT_DUPLICATE_MEAS},
                                           InsulinEdit{"First", 0, 3, S_OK}, InsulinEdit{"Second", 1, 5, S_OK},
                                           InsulinEdit{"Third", 2, 2, S_OK}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiaryDataTest, DeletesByIndexReachTheTableWithTheSave)
{
    // One reading at noon on each of four days, so index i holds the value 50 + i.
    for (int i = 0; i < 4; ++i) Insert(patientId, c_tuesday + i + 0.5, 50.0 + i);
    ASSERT_EQ(AllValues(), (std::vector<double>{50, 51, 52, 53}));
    _S_DIARY_DATA added = Entry(c_tuesday + 10.5, 54);
    std::int32_t index = 0, full = 0;
    ASSERT_EQ(Add(added, index, full), S_OK);
    ASSERT_EQ(index, 4);
    struct Refused {
        const char* name;
        std::vector<std::uint32_t> indexes;
    };
    // A list with one bad index is refused as a whole: {1, 1} does not delete row 1 either. Index
    // 5 equals the number of rows, the four stored ones and the one added.
    const Refused refused[] = {{"Twice", {1, 1}}, {"PastTheRows", {5}}, {"NoneGiven", {}}};
    for (const Refused& r : refused) {
        std::vector<std::uint32_t> indexes = r.indexes;
        // An empty vector may return a null data(). With room for one element the call gets a real
        // pointer, so a count of zero is tested and not the null pointer checked below.
        indexes.reserve(1);
        EXPECT_EQ(store.DeleteRecords(indexes.data(), static_cast<std::int16_t>(indexes.size())), E_MPT_INVALID_ARG)
            << r.name;
        EXPECT_EQ(store.RecordCount(), 5) << r.name;
    }
    EXPECT_EQ(store.DeleteRecords(nullptr, 1), E_POINTER);
    // In no particular order, and all counted in the list before the call: 54, 50 and 52 go, 51
    // and 53 stay. Index 4 is the reading that was never saved, so it leaves the store without
    // having been in the table.
    std::uint32_t indexes[] = {4, 0, 2};
    ASSERT_EQ(store.DeleteRecords(indexes, 3), S_OK);
    EXPECT_EQ(AllValues(), (std::vector<double>{51, 53}));
    // The table still has its four rows: deletes wait for the save as well.
    EXPECT_EQ(Stored(patientId).size(), 4u);
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    const std::vector<StoredEntry> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].bg, 51.0);
    EXPECT_EQ(rows[1].bg, 53.0);
    EXPECT_EQ(AllValues(), (std::vector<double>{51, 53}));
}

TEST_F(DiaryDataTest, AFailedSaveKeepsTheChangesForTheNextOne)
{
    Insert(patientId, c_tuesday + 0.5, 50);
    Insert(patientId, c_tuesday + 1.5, 60);
    ASSERT_EQ(AllValues(), (std::vector<double>{50, 60}));
    std::uint32_t first[] = {0};
    ASSERT_EQ(store.DeleteRecords(first, 1), S_OK);
    _S_DIARY_DATA edit = Entry(c_tuesday + 1.5, 66, 0, {}, 1);
    // The delete has moved the list up, so index 0 now names the reading 60.
    ASSERT_EQ(store.UpdateRecord(0, &edit), S_OK);
    _S_DIARY_DATA added = Entry(c_tuesday + 2.5, 70);
    std::int32_t index = 0, full = 0;
    ASSERT_EQ(Add(added, index, full), S_OK);
    // Lets inserts alone fail, so the delete and the edit meet no obstacle of their own.
    // RAISE(ABORT) undoes just the failing statement, so whatever the save wrote before it has to
    // be taken back by the transaction.
    Execute("CREATE TRIGGER full BEFORE INSERT ON DIARY_DATA BEGIN "
            "SELECT RAISE(ABORT, 'database or disk is full'); END");
    const std::vector<StoredEntry> before = Stored(patientId);

    EXPECT_EQ(SaveStore(store, patientId), E_MPT_DATABASE_ERR);
    EXPECT_EQ(Stored(patientId), before);
    // A save that failed must not mark the changes as written, or the next one would leave them
    // out.
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_NE(ErrorLog().find("in CDiaryData::Save()"), std::string::npos) << ErrorLog();

    Execute("DROP TRIGGER full");
    ASSERT_EQ(SaveStore(store, patientId), S_OK);
    // The second save brings all three changes: 50 is gone, 60 has become 66 and 70 is new.
    const std::vector<StoredEntry> rows = Stored(patientId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].bg, 66);
    EXPECT_EQ(rows[1].bg, 70);
}

TEST_F(DiaryDataTest, ANewPatientsRecordsAreStoredUnderTheKeyItGetsWhenSaved)
{
    Insert(0, c_at1015, 100); // a stray row without a patient is no record of his
    CDiaryData fresh{1, 1};
    // Patient key 0 stands for a patient who is not stored yet. The key is given later, to the
    // save.
    ASSERT_EQ(fresh.Initialize(0, &timeBlocks, &workdays, CCommonMeas::kSortNone), S_OK);
    _S_DIARY_DATA r = Entry(c_at1015, 100, 0, {}, 1);
    std::int32_t index = -1, full = 0;
    // Has the time and reading of the stray row. Had the store loaded that row, the record would
    // count as a repeat and the index would be -1 instead of 0.
    ASSERT_EQ(fresh.AddNewMeas(&r, &index, MERGE_UNKNOWN, &full), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(r.dtDateTime, c_at1015, 1e-9);
    const std::uint32_t newId = AddPatient("Ben", "New");
    ASSERT_EQ(SaveStore(fresh, newId), S_OK);
    ASSERT_EQ(Stored(newId).size(), 1u);
    // The stray row stays under key 0: the save neither moves it to the new patient nor deletes
    // it.
    EXPECT_EQ(Stored(0).size(), 1u);
    // From the save on, the store itself belongs to the new key.
    EXPECT_EQ(fresh.PatientId(), newId);
}

} // namespace
