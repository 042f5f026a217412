// The diary's queries: every date range and day filter, with the records
// added since the last save selected by the same rules as the stored ones,
// the span a query of every record writes back, record indexes, and a diary
// longer than a 16-bit count.
#include "DiaryStoreFixture.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Clock.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using MetaPatient::CDiaryData;
using platform::sys::MakeDate;
namespace v = VELORVIADATALib;

namespace {

class DiaryDataQueryTest : public DiaryStoreFixture {
protected:
    void SetUp() override
    {
        DiaryStoreFixture::SetUp();
        // Records tagged 1 to 6 by their value (Tuesday 10 March 2026, 14:30:20 is "now").
        Insert(patientId, MakeDate(2026, 3, 10, 12, 30, 0), 1); // Tuesday
        Insert(patientId, MakeDate(2026, 3, 9, 10, 0, 0), 2);   // Monday
        Insert(patientId, MakeDate(2026, 3, 5, 8, 0, 0), 3);    // Thursday
        Insert(patientId, MakeDate(2026, 2, 28, 8, 0, 0), 4);   // Saturday
        Insert(patientId, MakeDate(2026, 2, 12, 8, 0, 0), 5);   // Thursday
        Insert(patientId, MakeDate(2025, 12, 25, 8, 0, 0), 6);  // Thursday
        Insert(AddPatient("Oz", "Other"), MakeDate(2026, 3, 10, 12, 0, 0), 99); // another patient's
        // One not saved yet: Saturday 7 March.
        _S_DIARY_DATA added = Entry(MakeDate(2026, 3, 7, 9, 0, 0), 7);
        std::int32_t index = 0, full = 0;
        ASSERT_EQ(store.AddNewMeas(&added, &index, MERGE_UNKNOWN, &full), S_OK);
    }
    platform::sys::ScopedClock clock{MakeDate(2026, 3, 10, 14, 30, 20)};
};

TEST_F(DiaryDataQueryTest, EveryRangeAndDayFilterSelectsStoredAndUnsavedRecordsNewestFirst)
{
    struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        std::vector<double> values; // newest first
    };
    const DATE anyStart = MakeDate(2026, 3, 5, 17, 0, 0), anyEnd = MakeDate(2026, 3, 9, 1, 0, 0);
    const Case cases[] = {
        {"Past24Hours", v::DATERANGE_PAST_24_HR, 0, 0, {1}},
        {"Past48Hours", v::DATERANGE_PAST_48_HR, 0, 0, {1, 2}},
        {"Past7Days", v::DATERANGE_PAST_7_DAYS, 0, 0, {1, 2, 7, 3}},
        {"Past14Days", v::DATERANGE_PAST_14_DAYS, 0, 0, {1, 2, 7, 3, 4}},
        {"Past30Days", v::DATERANGE_PAST_30_DAYS, 0, 0, {1, 2, 7, 3, 4, 5}},
        {"WholeDaysBetween", v::DATERANGE_RANGE, anyStart, anyEnd, {2, 7, 3}},
        {"Exact", v::DATERANGE_EXACT, MakeDate(2026, 3, 7, 9, 0, 0), MakeDate(2026, 3, 9, 10, 0, 0), {2, 7}},
        {"ExactMissesBySecond", v::DATERANGE_EXACT, MakeDate(2026, 3, 7, 9, 0, 1), MakeDate(2026, 3, 9, 9, 59, 59),
         {}},
        {"All", v::DATERANGE_ALL, 0, 0, {1, 2, 7, 3, 4, 5, 6}},
        {"AllTuesdays", v::DATERANGE_ALL | v::DATERANGE_TUESDAY, 0, 0, {1}},
        {"AllThursdays", v::DATERANGE_ALL | v::DATERANGE_THURSDAY, 0, 0, {3, 5, 6}},
        {"AllSaturdays", v::DATERANGE_ALL | v::DATERANGE_SATURDAY, 0, 0, {7, 4}},
        {"AllSundays", v::DATERANGE_ALL | v::DATERANGE_SUNDAY, 0, 0, {}},
        {"Past14DaysSaturdays", v::DATERANGE_PAST_14_DAYS | v::DATERANGE_SATURDAY, 0, 0, {7, 4}},
        {"RangeMondays", v::DATERANGE_RANGE | v::DATERANGE_MONDAY, anyStart, anyEnd, {2}},
        {"AllWorkdays", v::DATERANGE_ALL | v::DATERANGE_WORKDAYS, 0, 0, {1, 2, 3, 5, 6}},
        {"AllDaysOff", v::DATERANGE_ALL | v::DATERANGE_NONWORKDAYS, 0, 0, {7, 4}},
        {"Past7DaysDaysOff", v::DATERANGE_PAST_7_DAYS | v::DATERANGE_NONWORKDAYS, 0, 0, {7}},
        {"Past30DaysWorkdays", v::DATERANGE_PAST_30_DAYS | v::DATERANGE_WORKDAYS, 0, 0, {1, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        DATE start = c.start, end = c.end;
        IUnknown* unknown = nullptr;
        ASSERT_EQ(store.GetRecordset(_E_DATE_RANGE(c.range), &start, &end, &unknown), S_OK) << c.name;
        std::shared_ptr<platform::db::Recordset> rs = platform::db::recordsetOf(unknown);
        ASSERT_TRUE(rs) << c.name;
        EXPECT_EQ(Values(rs), c.values) << c.name;
        EXPECT_EQ(rs->lockType(), platform::db::LockType::ReadOnly) << c.name;
        unknown->Release();
    }
}

TEST_F(DiaryDataQueryTest, RangesWriteBackTheDatesTheyUsed)
{
    struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        DATE expectStart, expectEnd;
    };
    const DATE given = MakeDate(2026, 3, 5, 17, 0, 0), givenEnd = MakeDate(2026, 3, 9, 1, 0, 0);
    const Case cases[] = {
        {"Past24Hours", v::DATERANGE_PAST_24_HR, 0, 0, MakeDate(2026, 3, 9, 15, 0, 0), MakeDate(2026, 3, 10, 14, 59, 59)},
        {"Past7Days", v::DATERANGE_PAST_7_DAYS, 0, 0, MakeDate(2026, 3, 4), MakeDate(2026, 3, 10, 23, 59, 59)},
        {"RangeAsGiven", v::DATERANGE_RANGE, given, givenEnd, given, givenEnd},
        {"ExactAsGiven", v::DATERANGE_EXACT, given, givenEnd, given, givenEnd},
        {"AllSpansTheRecords", v::DATERANGE_ALL, 0, 0, MakeDate(2025, 12, 25, 8, 0, 0),
         MakeDate(2026, 3, 10, 12, 30, 59)},
        {"AllOfADaySpansItsRecords", v::DATERANGE_ALL | v::DATERANGE_SATURDAY, 0, 0, MakeDate(2026, 2, 28, 8, 0, 0),
         MakeDate(2026, 3, 7, 9, 0, 59)},
        {"AllWithoutRecords", v::DATERANGE_ALL | v::DATERANGE_SUNDAY, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        DATE start = c.start, end = c.end;
        std::shared_ptr<platform::db::Recordset> rs;
        ASSERT_EQ(store.GetRecordset(_E_DATE_RANGE(c.range), &start, &end, rs, CCommonMeas::kSortNone), S_OK)
            << c.name;
        EXPECT_NEAR(start, c.expectStart, 1e-9) << c.name;
        EXPECT_NEAR(end, c.expectEnd, 1e-9) << c.name;
    }
}

TEST_F(DiaryDataQueryTest, TheSpanOfAllRecordsRunsFromTheFirstMinuteToTheEndOfTheLast)
{
    const std::uint32_t other = AddPatient("Sid", "Span");
    Insert(other, MakeDate(2026, 3, 3, 10, 15, 42), 100);
    Insert(other, MakeDate(2026, 3, 9, 18, 2, 5), 110);
    Insert(other, MakeDate(2026, 3, 5, 7, 0, 0), 120);
    CDiaryData spanned{1, 1};
    ASSERT_EQ(spanned.Initialize(other, &timeBlocks, &workdays, CCommonMeas::kSortDescending), S_OK);
    DATE start = 0, end = 0;
    std::shared_ptr<platform::db::Recordset> rs;
    ASSERT_EQ(spanned.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, rs, CCommonMeas::kSortDescending),
              S_OK);
    EXPECT_NEAR(start, MakeDate(2026, 3, 3, 10, 15, 0), 1e-9);
    EXPECT_NEAR(end, MakeDate(2026, 3, 9, 18, 2, 59), 1e-9);
    EXPECT_EQ(Values(rs), (std::vector<double>{110, 120, 100}));

    CDiaryData empty{1, 1};
    ASSERT_EQ(empty.Initialize(AddPatient("Eve", "Empty"), &timeBlocks, &workdays, 2), S_OK);
    start = end = 7;
    ASSERT_EQ(empty.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, rs, CCommonMeas::kSortDescending),
              S_OK);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 0.0);
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST_F(DiaryDataQueryTest, RecordIndexesFollowTheOrderHandedOut)
{
    struct Case {
        const char* name;
        DATE when;
        HRESULT result;
        std::int32_t index;
    };
    DATE start = 0, end = 0;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(store.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, &unknown), S_OK);
    unknown->Release();
    const Case cases[] = {
        {"Newest", MakeDate(2026, 3, 10, 12, 30, 0), S_OK, 0},
        {"Unsaved", MakeDate(2026, 3, 7, 9, 0, 0), S_OK, 2},
        {"Oldest", MakeDate(2025, 12, 25, 8, 0, 0), S_OK, 6},
        {"OneSecondOff", MakeDate(2026, 3, 10, 12, 30, 1), E_MPT_RECORD_NOT_FOUND, -1},
        {"OtherPatients", MakeDate(2026, 3, 10, 12, 0, 0), E_MPT_RECORD_NOT_FOUND, -1},
    };
    for (const Case& c : cases) {
        std::int32_t index = 99;
        EXPECT_EQ(store.GetRecordIndex(c.when, &index), c.result) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    EXPECT_EQ(store.GetRecordIndex(0, nullptr), E_POINTER);
    // An edit by index reaches the record found for its time.
    _S_DIARY_DATA edit = Entry(MakeDate(2026, 3, 7, 9, 0, 0), 77);
    ASSERT_EQ(store.UpdateRecord(2, &edit), S_OK);
    EXPECT_EQ(AllValues(CCommonMeas::kSortDescending), (std::vector<double>{1, 2, 77, 3, 4, 5, 6}));
}

TEST_F(DiaryDataQueryTest, RefusedRangesAndMissingArguments)
{
    struct Case {
        const char* name;
        std::int32_t range;
        HRESULT result;
    };
    const Case cases[] = {
        {"NoRange", v::DATERANGE_NONE, E_MPT_INVALID_ARG},
        {"RangeNine", 9, E_MPT_INVALID_ARG},
        {"TwoDays", v::DATERANGE_ALL | v::DATERANGE_MONDAY | v::DATERANGE_TUESDAY, E_MPT_INVALID_ARG},
        {"DayAndWorkdays", v::DATERANGE_ALL | v::DATERANGE_MONDAY | v::DATERANGE_WORKDAYS, E_MPT_INVALID_ARG},
        {"WorkdaysAndDaysOff", v::DATERANGE_ALL | v::DATERANGE_WORKDAY_MASK, E_MPT_INVALID_ARG},
    };
    for (const Case& c : cases) {
        DATE start = 0, end = 0;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(store.GetRecordset(_E_DATE_RANGE(c.range), &start, &end, &unknown), c.result) << c.name;
        EXPECT_EQ(unknown, nullptr) << c.name;
    }
    DATE date = 0;
    IUnknown* unknown = nullptr;
    EXPECT_EQ(store.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), nullptr, &date, &unknown), E_POINTER);
    EXPECT_EQ(store.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &date, nullptr, &unknown), E_POINTER);
    EXPECT_EQ(store.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &date, &date, nullptr), E_POINTER);
    // A store without workdays cannot tell workdays.
    CDiaryData alone{1, 1};
    ASSERT_EQ(alone.Initialize(patientId, &timeBlocks, nullptr, CCommonMeas::kSortNone), S_OK);
    EXPECT_EQ(alone.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL | v::DATERANGE_WORKDAYS), &date, &date, &unknown),
              E_POINTER);
}

TEST_F(DiaryDataQueryTest, ADiaryOfFortyThousandRecordsIsReadBackWhole)
{
    constexpr int c_rows = 40000;
    const std::uint32_t longDiary = AddPatient("Lou", "Long");
    // Every 8 hours from 1 January 2000; the day of OLE day d is 1 + (d - 1) % 7.
    Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(c_rows - 1) +
            ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag, MeterRange, "
            "MeterFlags) SELECT " +
            std::to_string(longDiary) + ", 36526.0 + i / 3.0, 1 + (36525 + i / 3) % 7, 100 + i % 3, 1, 1, 0 FROM n");
    CDiaryData whole{1, 1};
    ASSERT_EQ(whole.Initialize(longDiary, &timeBlocks, &workdays, CCommonMeas::kSortAscending), S_OK);
    DATE start = 0, end = 0;
    std::shared_ptr<platform::db::Recordset> rs;
    ASSERT_EQ(whole.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, rs, CCommonMeas::kSortAscending),
              S_OK);
    EXPECT_EQ(rs->recordCount(), c_rows);
    EXPECT_EQ(whole.RecordCount(), c_rows);
    const DATE last = 36526.0 + (c_rows - 1) / 3.0;
    std::int32_t index = 0;
    ASSERT_EQ(whole.GetRecordIndex(last, &index), S_OK);
    EXPECT_EQ(index, c_rows - 1);
    // The day filters see the whole diary too.
    std::shared_ptr<platform::db::Recordset> workdaysOnly;
    ASSERT_EQ(whole.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL | v::DATERANGE_WORKDAYS), &start, &end, workdaysOnly,
                                 CCommonMeas::kSortAscending),
              S_OK);
    EXPECT_EQ(workdaysOnly->recordCount(),
              Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE InternalPatientID=" + std::to_string(longDiary) +
                     " AND DayOfWeek BETWEEN 2 AND 6"));
    EXPECT_GT(workdaysOnly->recordCount(), 28000);
    ASSERT_EQ(whole.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, rs, CCommonMeas::kSortAscending),
              S_OK);
    // Indexes past 32,767 delete the rows they name.
    std::uint32_t indexes[] = {32768, c_rows - 1};
    ASSERT_EQ(whole.DeleteRecords(indexes, 2), S_OK);
    EXPECT_EQ(whole.RecordCount(), c_rows - 2);
    ASSERT_EQ(whole.GetRecordIndex(last, &index), E_MPT_RECORD_NOT_FOUND);
    ASSERT_EQ(SaveStore(whole, longDiary), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE InternalPatientID=" + std::to_string(longDiary)),
              c_rows - 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE DateTime=" + Number(36526.0 + 32768 / 3.0)), 0);
}

} // namespace
