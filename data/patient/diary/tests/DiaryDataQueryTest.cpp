// The diary's queries: the date ranges, day filters, write-back dates, sort
// modes and refusals every measurement store answers alike, then the span a
// query of every record writes back, record indexes, and a diary longer than
// a 16-bit count.
#include "DiaryStoreFixture.h"
#include "MeasStoreQueryTables.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/tests/RowTexts.h"
#include "platform/sys/Clock.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using MetaPatient::CDiaryData;
using platform::sys::MakeDate;
namespace v = VELORVIADATALib;

namespace {

// The diary store through the shared query tables: readings tagged by their
// value, handed out newest first.
class DiaryQueries : public DiaryStoreFixture {
public:
    static constexpr bool c_newestFirst = true;
    static std::vector<double> Tags(const std::shared_ptr<platform::db::Recordset>& rs) { return Values(rs); }

protected:
    void InsertTagged(std::uint32_t patient, DATE when, double tag) { Insert(patient, when, tag); }
    // Leaves out SaveStore(), so the reading is in the store but not yet in the table. The index
    // and the full flag are dropped here. A repeat or a full minute also answers S_OK, so the
    // result alone does not prove that a row was added.
    HRESULT AddUnsaved(DATE when, double tag)
    {
        _S_DIARY_DATA added = Entry(when, tag);
        std::int32_t index = 0, full = 0;
        return store.AddNewMeas(&added, &index, MERGE_UNKNOWN, &full);
    }
    // Goes through the COM form of the query: on success the caller holds a reference and has to
    // release it.
    HRESULT Query(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
    {
        return store.GetRecordset(_E_DATE_RANGE(range), start, end, rs);
    }
    HRESULT Query(std::int32_t range, DATE* start, DATE* end, std::shared_ptr<platform::db::Recordset>& rs,
                  int sortMode)
    {
        return store.GetRecordset(_E_DATE_RANGE(range), start, end, rs, sortMode);
    }
    // Asks a second store on the same patient, so `store` keeps its own workdays and rows.
    // Readings added to `store` but not saved are unknown to this one. EXPECT_EQ is used because
    // the ASSERT macros return void and cannot stand in a function that returns an HRESULT.
    HRESULT QueryWithoutWorkdays(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
    {
        CDiaryData alone{1, 1};
        EXPECT_EQ(alone.Initialize(patientId, &timeBlocks, nullptr, CCommonMeas::kSortNone), S_OK);
        return alone.GetRecordset(_E_DATE_RANGE(range), start, end, rs);
    }
    // The time given has to be that of the record at the index: UpdateRecord() answers any other
    // time with E_MPT_RECORD_MISMATCH.
    HRESULT Edit(std::int32_t index, DATE when, double tag)
    {
        _S_DIARY_DATA edit = Entry(when, tag);
        return store.UpdateRecord(index, &edit);
    }
};

// Stands on the same fixture as the shared tables, so the tests below can count on its stored
// rows, such as the values 1 to 6 that the index test expects.
class DiaryDataQueryTest : public MeasStoreQueryFixture<DiaryQueries> {};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(DiaryData, MeasStoreQueryTest, DiaryQueries);

namespace {

TEST_F(DiaryDataQueryTest, TheSpanOfAllRecordsRunsFromTheFirstMinuteToTheEndOfTheLast)
{
    // A patient of its own keeps the fixture's readings from widening the span.
    const std::uint32_t other = AddPatient("Sid", "Span");
    // Stored out of time order: the latest reading goes in second. A span taken from the first and
    // last row inserted would end on 5 March instead of 9 March.
    Insert(other, MakeDate(2026, 3, 3, 10, 15, 42), 100);
    Insert(other, MakeDate(2026, 3, 9, 18, 2, 5), 110);
    Insert(other, MakeDate(2026, 3, 5, 7, 0, 0), 120);
    CDiaryData spanned{1, 1};
    ASSERT_EQ(spanned.Initialize(other, &timeBlocks, &workdays, CCommonMeas::kSortDescending), S_OK);
    DATE start = 0, end = 0;
    std::shared_ptr<platform::db::Recordset> rs;
    ASSERT_EQ(spanned.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, rs, CCommonMeas::kSortDescending),
              S_OK);
    // The span is widened to whole minutes: 10:15:42 goes back to 10:15:00, and 18:02:05 goes on
    // to 18:02:59. The tolerance of 1e-9 days is less than a tenth of a millisecond.
    EXPECT_NEAR(start, MakeDate(2026, 3, 3, 10, 15, 0), 1e-9);
    EXPECT_NEAR(end, MakeDate(2026, 3, 9, 18, 2, 59), 1e-9);
    EXPECT_EQ(Values(rs), (std::vector<double>{110, 120, 100}));

    CDiaryData empty{1, 1};
    ASSERT_EQ(empty.Initialize(AddPatient("Eve", "Empty"), &timeBlocks, &workdays, 2), S_OK);
    // Any value but 0 will do here: it shows that the query itself writes the zeros for a diary
    // without records.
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
    // The query comes first because the indexes below are places in the order it hands out. Its
    // recordset is not read, so the reference is released at once.
    ASSERT_EQ(store.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, &unknown), S_OK);
    unknown->Release();
    // Newest first, so the latest reading has index 0 and the oldest of the seven has 6. The
    // unsaved reading of 7 March counts like a stored one and takes place 2. A time has to match
    // to the second: 12:30:01 does not find the record of 12:30:00.
    const Case cases[] = {
        {"Newest", MakeDate(2026, 3, 10, 12, 30, 0), S_OK, 0},
        {"Unsaved", MakeDate(2026, 3, 7, 9, 0, 0), S_OK, 2},
        {"Oldest", MakeDate(2025, 12, 25, 8, 0, 0), S_OK, 6},
        {"OneSecondOff", MakeDate(2026, 3, 10, 12, 30, 1), E_MPT_RECORD_NOT_FOUND, -1},
        {"OtherPatients", MakeDate(2026, 3, 10, 12, 0, 0), E_MPT_RECORD_NOT_FOUND, -1},
    };
    for (const Case& c : cases) {
        // Starts at 99 so that the -1 of a refused lookup is seen to be written by the call.
        std::int32_t index = 99;
        EXPECT_EQ(store.GetRecordIndex(c.when, &index), c.result) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    EXPECT_EQ(store.GetRecordIndex(0, nullptr), E_POINTER);
    // An edit by index reaches the record found for its time.
    _S_DIARY_DATA edit = Entry(MakeDate(2026, 3, 7, 9, 0, 0), 77);
    // Index 2 is the place the table above found for 7 March, 9:00, and the edit carries that same
    // time.
    ASSERT_EQ(store.UpdateRecord(2, &edit), S_OK);
    EXPECT_EQ(AllValues(CCommonMeas::kSortDescending), (std::vector<double>{1, 2, 77, 3, 4, 5, 6}));
}

TEST_F(DiaryDataQueryTest, ADiaryOfFortyThousandRecordsIsReadBackWhole)
{
    // More than a signed 16-bit number holds: 40,000 would come out as -25,536.
    constexpr int c_rows = 40000;
    // In the insert below, `i / 3.0` sets the time, while `i / 3` is SQLite's integer division,
    // which gives the three rows of a date the same day of the week. Row 0 gets 1 + 36525 % 7 = 7,
    // and 1 January 2000 was a Saturday, so days 2 to 6 are Monday to Friday.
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
    // The same expression as in the insert, so the lookup can match exactly: 39,999 / 3.0 is
    // 13,333, which makes the last time 49859.0.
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
    // Five days in seven of 40,000 rows are about 28,571. The fixed bound keeps the comparison
    // above from passing on two counts that are both too small.
    EXPECT_GT(workdaysOnly->recordCount(), 28000);
    // Makes the unfiltered list the last one handed out before rows are deleted by index. Among
    // the roughly 28,571 workday rows, index 39,999 would name none.
    ASSERT_EQ(whole.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, rs, CCommonMeas::kSortAscending),
              S_OK);
    // Indexes past 32,767 delete the rows they name.
    std::uint32_t indexes[] = {32768, c_rows - 1};
    // Both indexes count in the list as it stands before the call. Were 32,768 removed first and
    // the list renumbered, 39,999 would lie past its end.
    ASSERT_EQ(whole.DeleteRecords(indexes, 2), S_OK);
    EXPECT_EQ(whole.RecordCount(), c_rows - 2);
    ASSERT_EQ(whole.GetRecordIndex(last, &index), E_MPT_RECORD_NOT_FOUND);
    ASSERT_EQ(SaveStore(whole, longDiary), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE InternalPatientID=" + std::to_string(longDiary)),
              c_rows - 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE DateTime=" + Number(36526.0 + 32768 / 3.0)), 0);
}

} // namespace

namespace {

using platform::db::testing::RowTexts;

TEST_F(DiaryDataQueryTest, RecordsNewestFirstAreTheTablesRowsInTheirOrder)
{
    // 200 readings over 10 days, three at each time, every fourth without a
    // value and every sixth a NULL dose; a reading at the first minute of
    // day 3 and one at the first minute of day 8.
    const std::uint32_t patient = AddPatient("Tia", "Ties");
    // In the insert below, rows i, i + 67 and i + 134 get the same time, since (i * 37) % 67
    // repeats after 67 rows. The times spread over just under ten days, and the added 0.01 keeps
    // them off midnight, where the two single readings go.
    const DATE day1 = MakeDate(2026, 1, 1, 0, 0, 0);
    Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
            "INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, Insulin1, Dose1, MealTag, "
            "MeterRange, MeterFlags) SELECT " +
            std::to_string(patient) + ", " + Number(day1) +
            " + ((i * 37) % 67) / 6.7 + 0.01, 1, CASE WHEN i % 4 = 0 THEN 0 ELSE 60 + i END, 1, "
            "CASE WHEN i % 6 = 0 THEN NULL ELSE i / 10.0 END, 1 + i % 8, 1, 0 FROM n");
    Insert(patient, day1 + 2, 333);
    Insert(patient, day1 + 7, 888);
    struct Case {
        const char* name;
        std::int32_t range;
        DATE from, to;        // days given to the store
        DATE lowest, beyond;  // the rows they select: lowest <= DateTime < beyond
        int sortMode;
        const char* order;
    };
    // The last day given counts in full. Days day1 + 2 to day1 + 6 therefore select up to, but not
    // including, day1 + 7: the reading 333 at the start of day 3 is in, and 888 at the start of
    // day 8 is out.
    const Case cases[] = {
        {"AllNewestFirst", v::DATERANGE_ALL, 0, 0, -1e9, 1e9, CCommonMeas::kSortDescending, "DateTime DESC"},
        {"AllOldestFirst", v::DATERANGE_ALL, 0, 0, -1e9, 1e9, CCommonMeas::kSortAscending, "DateTime ASC"},
        {"DaysThreeToSeven", v::DATERANGE_RANGE, day1 + 2, day1 + 6, day1 + 2, day1 + 7, CCommonMeas::kSortDescending,
         "DateTime DESC"},
        {"NoRecordsInRange", v::DATERANGE_RANGE, day1 + 40, day1 + 41, day1 + 40, day1 + 42,
         CCommonMeas::kSortDescending, "DateTime DESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDiaryData diary{1, 1};
        ASSERT_EQ(diary.Initialize(patient, &timeBlocks, &workdays, c.sortMode), S_OK);
        DATE start = c.from, end = c.to;
        std::shared_ptr<platform::db::Recordset> rs;
        ASSERT_EQ(diary.GetRecordset(_E_DATE_RANGE(c.range), &start, &end, rs, c.sortMode), S_OK);
        std::shared_ptr<platform::db::Recordset> expected;
        // Rows of the same time follow their DiaryRecordID upwards in both sort modes, so the
        // descending list is not simply the ascending one reversed.
        CCommonDatabase::OpenRecordset(expected,
                                       "SELECT * FROM DIARY_DATA WHERE InternalPatientID=? AND DateTime >= ? AND "
                                       "DateTime < ? ORDER BY " +
                                           std::string(c.order) + ", DiaryRecordID",
                                       true, false, CCommonDatabase::kServerSide, {patient, c.lowest, c.beyond});
        const std::vector<std::string> rows = RowTexts(*expected);
        EXPECT_EQ(RowTexts(*rs), rows);
        // A record's index is the place of the first record of its time.
        for (long place : {0L, 1L, 2L, 100L, 150L, static_cast<long>(rows.size()) - 1}) {
            // Skips places the list does not have. The range case has 99 rows, so 100 and 150 fall
            // away. The empty case skips them all, its last place being -1.
            if (place < 0 || place >= static_cast<long>(rows.size())) continue;
            expected->moveFirst();
            expected->move(place);
            const DATE when = expected->value("DateTime").toDouble();
            // Walks from the top to the first row of that time. The loop ends at `place` at the
            // latest. In the three lists that have rows, places 0, 1 and 2 share one time, so the
            // index expected for all three is 0.
            expected->moveFirst();
            long first = 0;
            while (expected->value("DateTime").toDouble() != when) ++first, expected->moveNext();
            std::int32_t index = -1;
            EXPECT_EQ(diary.GetRecordIndex(when, &index), S_OK);
            EXPECT_EQ(index, first) << place;
        }
    }
    // A record far down the list is edited and deleted by its index and
    // saved as any other.
    CDiaryData diary{1, 1};
    ASSERT_EQ(diary.Initialize(patient, &timeBlocks, &workdays, CCommonMeas::kSortDescending), S_OK);
    DATE start = 0, end = 0;
    std::shared_ptr<platform::db::Recordset> rs;
    ASSERT_EQ(diary.GetRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &start, &end, rs, CCommonMeas::kSortDescending),
              S_OK);
    // Places 150 and 151 hold readings of the same time, so the time cannot tell them apart: the
    // edit and the delete have to reach the right row by index alone. The key of the second is
    // kept to look for it in the table afterwards.
    rs->move(150);
    const DATE edited = rs->value("DateTime").toDouble();
    rs->moveNext();
    const double deletedKey = rs->value("DiaryRecordID").toDouble();
    _S_DIARY_DATA edit = Entry(edited, 444);
    ASSERT_EQ(diary.UpdateRecord(150, &edit), S_OK);
    std::uint32_t gone[] = {151};
    ASSERT_EQ(diary.DeleteRecords(gone, 1), S_OK);
    ASSERT_EQ(SaveStore(diary, patient), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE DiaryRecordID=" + Number(deletedKey)), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE BgValue=444 AND DateTime=" + Number(edited)), 1);
    // The 200 generated rows and the two single ones, less the one deleted.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE InternalPatientID=" + std::to_string(patient)), 201);
}

} // namespace
