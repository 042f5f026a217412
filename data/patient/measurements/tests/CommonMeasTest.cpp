// The measurement stores' base on a real database: deletes by record index,
// ordering, record index look-ups past 32,767 rows, and the date helpers.
#include <cmath>
#include <string>
#include <vector>

#include "CCommonMeas.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using MetaPatient::CCommonMeas;
using platform::sys::MakeDate;

namespace {

// Dates here are counted in days, so a second is 1/86400 of a day and, further down, a minute is
// 1/1440.
constexpr double c_second = 1.0 / 86400.0;

// A store over PARAMETER_DATA rows of one patient, ordered by their key.
class TestMeas : public CCommonMeas {
public:
    void Open(std::uint32_t patientId, int cursor)
    {
        MetaPatient::Statement statement =
            MetaPatient::CPatientQueries::SelectByPatient(CCommonDatabase::PARAMETER_DATA, patientId);
        // Record indexes are positions in this order, not keys. The rows are inserted with values
        // 1, 2, 3, so index 0 is the row with value 1 as long as no sort is set.
        statement.sql += " ORDER BY ParamRecordID";
        platform::db::RecordBinding binding;
        // Columns are bound by position in the select, so a change in the selected columns shifts
        // what lands in `key` and `value`. Both are overwritten each time the set moves to a row.
        binding.bind(1, key, platform::db::RecordBinding::ReadOnly).bind(6, value);
        OpenMainRecordset(statement, true, cursor, std::move(binding));
    }
    platform::db::Recordset& Set() { return *mainSet_; }
    // The values of the set's rows in its current order.
    std::vector<double> Values()
    {
        std::vector<double> values;
        // The loop reads the bound member rather than the set: each move refreshes `value`. It
        // ends with the set past its last row, so a caller that needs a current row has to move
        // again.
        for (mainSet_->moveFirst(); !mainSet_->eof(); mainSet_->moveNext()) values.push_back(value);
        return values;
    }
    std::int32_t key = 0;
    double value = 0;
};

class CommonMeasTest : public MetaPatient::testing::PatientDatabase {
protected:
    // Rows with values 1..n at times going back one minute each (so that key
    // order and time order differ).
    void AddRows(std::uint32_t patientId, int n)
    {
        // Row i gets value i at i minutes before 40000.0, so value 1 is the newest row and value n
        // the oldest. The first row comes from the seed SELECT, before n is compared, so even n =
        // 0 would insert one.
        Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
                ") INSERT INTO PARAMETER_DATA (InternalPatientID, MeasCategory, DateTime, DayOfWeek, ParamValue, "
                "MeterRange, MeterFlags) SELECT " +
                std::to_string(patientId) + ", 3, 40000.0 - i / 1440.0, 1, i, 1, 0 FROM n");
    }
    std::vector<double> StoredValues(std::uint32_t patientId)
    {
        // A second store with its own server-side set shows what the database holds, apart from
        // deletes still pending in the store under test.
        TestMeas reader;
        reader.Open(patientId, CCommonDatabase::kServerSide);
        return reader.Values();
    }
};

TEST_F(CommonMeasTest, DeletesTheRowsAtTheIndexesGivenOrRefusesAndDeletesNothing)
{
    // `arrayAfter` is the caller's array after the call, because DeleteRecords sorts it in place,
    // highest index first. Working downwards keeps the remaining indexes valid: with {0, 2},
    // removing row 2 leaves row 0 where it was.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> indexes;
        std::int16_t count;
        HRESULT result;
        std::vector<double> left;
        std::vector<std::uint32_t> arrayAfter;
    };
    // The refused cases also show the order of the checks. A bad count returns before the sort, so
    // {0, 1, 2, 0} stays as it was, while a bad or repeated index is found after it, so {0, 3}
    // comes back as {3, 0}.
    const Case cases[] = {
        {"FirstAndThird", {0, 2}, 2, S_OK, {2}, {2, 0}},
        {"ThirdAndFirst", {2, 0}, 2, S_OK, {2}, {2, 0}},
        {"Middle", {1}, 1, S_OK, {1, 3}, {1}},
        {"All", {1, 0, 2}, 3, S_OK, {}, {2, 1, 0}},
        {"CountZero", {0}, 0, E_MPT_INVALID_ARG, {1, 2, 3}, {0}},
        {"CountNegative", {0}, -1, E_MPT_INVALID_ARG, {1, 2, 3}, {0}},
        {"CountAboveRows", {0, 1, 2, 0}, 4, E_MPT_INVALID_ARG, {1, 2, 3}, {0, 1, 2, 0}},
        {"IndexPastTheRows", {0, 3}, 2, E_MPT_INVALID_ARG, {1, 2, 3}, {3, 0}},
        {"IndexFarPastTheRows", {4000000000u}, 1, E_MPT_INVALID_ARG, {1, 2, 3}, {4000000000u}},
        {"SameIndexTwice", {1, 1}, 2, E_MPT_INVALID_ARG, {1, 2, 3}, {1, 1}},
        {"SameIndexTwiceAmongOthers", {0, 2, 0}, 3, E_MPT_INVALID_ARG, {1, 2, 3}, {2, 0, 0}},
    };
    // Each case takes a new patient number, so its three rows are not mixed with what earlier
    // cases left.
    std::uint32_t patientId = 100;
    for (const Case& c : cases) {
        ++patientId;
        AddRows(patientId, 3);
        // The client-side pass has to come first: it leaves the stored rows alone, so the
        // server-side pass still starts from all three.
        for (int cursor : {CCommonDatabase::kClientSide, CCommonDatabase::kServerSide}) {
            TestMeas store;
            store.Open(patientId, cursor);
            // A copy, since the call reorders the array and both passes need the case's original
            // order.
            std::vector<std::uint32_t> indexes = c.indexes;
            EXPECT_EQ(store.DeleteRecords(indexes.data(), c.count), c.result) << c.name << " cursor " << cursor;
            EXPECT_EQ(store.Values(), c.left) << c.name << " cursor " << cursor;
            EXPECT_EQ(indexes, c.arrayAfter) << c.name;
            if (cursor == CCommonDatabase::kClientSide) {
                EXPECT_EQ(StoredValues(patientId).size(), 3u) << c.name;
            }
        }
        // The server-side store wrote through; the client-side one kept its deletes pending.
        EXPECT_EQ(StoredValues(patientId), c.left) << c.name;
    }
}

TEST_F(CommonMeasTest, DeleteWithoutAMainSetOrIndexesIsRefused)
{
    TestMeas store;
    std::uint32_t index = 0;
    EXPECT_EQ(store.DeleteRecords(&index, 1), E_POINTER);
    AddRows(7, 1);
    store.Open(7, CCommonDatabase::kServerSide);
    EXPECT_EQ(store.DeleteRecords(nullptr, 1), E_POINTER);
    EXPECT_EQ(StoredValues(7).size(), 1u);
}

TEST_F(CommonMeasTest, RecordIndexesPastThirtyTwoThousandRowsAreServedInFull)
{
    // 40000 rows exceed 32,767, the largest signed 16-bit number, so a count or index narrowed to
    // that size would show up here.
    AddRows(9, 40000);
    TestMeas store;
    store.Open(9, CCommonDatabase::kClientSide);
    EXPECT_EQ(store.RecordCount(), 40000);
    // Row i + 1 holds the value i + 1 at 40000 - (i + 1) minutes.
    EXPECT_EQ(store.FindRecordIndex(40000.0 - 35001 / 1440.0), 35000);
    // A successful look-up leaves the set on the row it found, so the bound value is that row's.
    EXPECT_EQ(store.value, 35001);
    // These indexes hold the values 40000 and 35001. With both gone, index 34999 still holds
    // 35000, index 35000 moves on to 35002, and the last value is 39999.
    std::uint32_t indexes[] = {39999, 35000};
    ASSERT_EQ(store.DeleteRecords(indexes, 2), S_OK);
    EXPECT_EQ(store.RecordCount(), 39998);
    const std::vector<double> values = store.Values();
    EXPECT_EQ(values[34999], 35000);
    EXPECT_EQ(values[35000], 35002);
    EXPECT_EQ(values.back(), 39999);
}

TEST_F(CommonMeasTest, ATimeNoRowHasGivesMinusOne)
{
    AddRows(11, 3);
    TestMeas store;
    EXPECT_EQ(store.FindRecordIndex(40000.0), -1); // no set yet
    store.Open(11, CCommonDatabase::kServerSide);
    EXPECT_EQ(store.FindRecordIndex(40000.0 - 2 / 1440.0), 1);
    EXPECT_EQ(store.FindRecordIndex(40000.0), -1);
    // One second off the second row's time is already no match.
    EXPECT_EQ(store.FindRecordIndex(40000.0 - 2 / 1440.0 + c_second), -1);
    store.Open(12, CCommonDatabase::kServerSide); // no rows
    EXPECT_EQ(store.FindRecordIndex(40000.0), -1);
}

TEST_F(CommonMeasTest, SortOrdersByDateAndTimeAndModeZeroRemovesIt)
{
    AddRows(13, 4);
    TestMeas store;
    store.Open(13, CCommonDatabase::kClientSide);
    struct Case {
        int mode;
        std::vector<double> values;
    };
    // The cases run in turn on one set, each starting from the order the last one left. Mode 7
    // follows an ascending sort and must not keep it.
    const Case cases[] = {
        {CCommonMeas::kSortAscending, {4, 3, 2, 1}},
        {CCommonMeas::kSortDescending, {1, 2, 3, 4}},
        {CCommonMeas::kSortNone, {1, 2, 3, 4}},
        {CCommonMeas::kSortAscending, {4, 3, 2, 1}},
        {7, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        CCommonMeas::SetSortOrder(c.mode, store.Set());
        EXPECT_EQ(store.Values(), c.values) << c.mode;
    }
    // A delete by record index follows the set's current order.
    CCommonMeas::SetSortOrder(CCommonMeas::kSortAscending, store.Set());
    // In ascending order index 0 is the oldest row, value 4. In key order the same index would
    // have removed value 1.
    std::uint32_t first = 0;
    ASSERT_EQ(store.DeleteRecords(&first, 1), S_OK);
    EXPECT_EQ(store.Values(), (std::vector<double>{3, 2, 1}));
}

TEST(CommonMeasDatesTest, DayOfWeekOfTheCalendarDay)
{
    struct Case {
        const char* name;
        DATE date;
        _E_DAY_OF_WEEK day;
    };
    const DATE tuesday = MakeDate(2001, 3, 13);
    // The day is cut from the time, not rounded: a tenth of a second before midnight is still
    // Tuesday. Dates past 9999 and values that are not finite give DAY_UNKNOWN.
    const Case cases[] = {
        {"Tuesday", tuesday, TUESDAY},
        {"TuesdayMidday", tuesday + 0.5, TUESDAY},
        {"TuesdayLastSecond", tuesday + 86399 * c_second, TUESDAY},
        {"TuesdayLastInstant", tuesday + 86399.9 * c_second, TUESDAY},
        {"WednesdayMidnight", tuesday + 1, WEDNESDAY},
        {"Zero", 0.0, SATURDAY},
        {"SundayAfterZero", 1.0, SUNDAY},
        {"BeforeZero", -1.25, FRIDAY}, // 1899-12-29 06:00
        {"FirstOf1800", MakeDate(1800, 1, 1), WEDNESDAY},
        {"LastYear", MakeDate(9999, 12, 31), FRIDAY},
        {"PastYear9999", MakeDate(9999, 12, 31) + 1, DAY_UNKNOWN},
        {"NotANumber", std::nan(""), DAY_UNKNOWN},
        {"Infinite", HUGE_VAL, DAY_UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(CCommonMeas::GetDayOfWeek(c.date), c.day) << c.name;
}

TEST(CommonMeasDatesTest, MinuteWindowStaysOnItsDay)
{
    struct Case {
        const char* name;
        DATE date;
        DATE start;
        DATE end;
    };
    const DATE day = MakeDate(2001, 3, 13);
    // A window runs from second 0 to second 59 of the minute, after rounding to the nearest
    // second. 1e-10 of a day is about 9 microseconds, so a time that far below 10:15:00 belongs to
    // 10:15, not 10:14. Before day zero the fraction counts away from zero, so the later end is
    // the smaller number.
    const Case cases[] = {
        {"MidMinute", MakeDate(2001, 3, 13, 10, 15, 42), MakeDate(2001, 3, 13, 10, 15, 0),
         MakeDate(2001, 3, 13, 10, 15, 59)},
        {"SecondZero", MakeDate(2001, 3, 13, 10, 15, 0), MakeDate(2001, 3, 13, 10, 15, 0),
         MakeDate(2001, 3, 13, 10, 15, 59)},
        {"SecondFiftyNine", MakeDate(2001, 3, 13, 10, 15, 59), MakeDate(2001, 3, 13, 10, 15, 0),
         MakeDate(2001, 3, 13, 10, 15, 59)},
        {"Midnight", day, day, day + 59 * c_second},
        {"LastMinuteOfTheDay", MakeDate(2001, 3, 13, 23, 59, 30), MakeDate(2001, 3, 13, 23, 59, 0),
         day + 86399 * c_second},
        // Rounded to the nearest second as at any other hour: into the next day.
        {"LastInstantOfTheDay", day + 86399.9 * c_second, day + 1, day + 1 + 59 * c_second},
        {"JustBelowASecond", MakeDate(2001, 3, 13, 10, 15, 0) - 1e-10, MakeDate(2001, 3, 13, 10, 15, 0),
         MakeDate(2001, 3, 13, 10, 15, 59)},
        {"BeforeZero", -1.25, -1.25, -1.25 - 59 * c_second},
    };
    for (const Case& c : cases) {
        // Starting values no case expects, so an output left unwritten fails.
        DATE start = -99, end = -99;
        CCommonMeas::GetMinuteRange(c.date, &start, &end);
        EXPECT_NEAR(start, c.start, 1e-9) << c.name;
        EXPECT_NEAR(end, c.end, 1e-9) << c.name;
        EXPECT_EQ(std::trunc(start), std::trunc(c.end)) << c.name;
    }
}

TEST(CommonMeasDatesTest, SortIndexesBothWays)
{
    // 70000 does not fit in 16 bits; narrowed, it would come back as 4464.
    std::uint32_t indexes[] = {3, 70000, 0, 5};
    CCommonMeas::SortIndexes(indexes, 4, CCommonMeas::kSortDescending);
    EXPECT_EQ(std::vector<std::uint32_t>(indexes, indexes + 4), (std::vector<std::uint32_t>{70000, 5, 3, 0}));
    CCommonMeas::SortIndexes(indexes, 4, CCommonMeas::kSortAscending);
    EXPECT_EQ(std::vector<std::uint32_t>(indexes, indexes + 4), (std::vector<std::uint32_t>{0, 3, 5, 70000}));
    // Order 0 leaves the array alone; a descending sort of the first two would give 3, 0.
    CCommonMeas::SortIndexes(indexes, 2, 0);
    EXPECT_EQ(std::vector<std::uint32_t>(indexes, indexes + 4), (std::vector<std::uint32_t>{0, 3, 5, 70000}));
}

} // namespace
