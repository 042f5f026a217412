// The measurement query: which readings each date range selects at a fixed
// "now", the dates written back, and the day and workday filters.
#include <gtest/gtest.h>

#include <cmath>

#include "CPatientQueries.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/sys/Clock.h"

namespace {

using namespace VELORVIADATALib;
using MetaPatient::CPatientQueries;
using MetaPatient::Statement;
using MetaPatient::WorkdayFlags;
using platform::sys::MakeDate;
using Table = CCommonDatabase::TableIndex;

// Taken from the class, so the expected bounds follow if the margin is changed.
constexpr double c_tolerance = CPatientQueries::c_dateTolerance;
const char* const c_diary = "SELECT * FROM DIARY_DATA WHERE InternalPatientID=?";
const std::string c_between = std::string(c_diary) + " AND (DateTime BETWEEN ? AND ?)";

// Whole seconds since the date epoch, so that dates compare exactly.
long long Seconds(DATE d) { return std::llround(d * 86400.0); }

// Hands out preset flags, or a preset failure. On failure the caller's flags are left alone, so a
// filter that ignored the result would work with whatever it had before.
class FixedWorkdays : public MetaPatient::WorkdaysSource {
public:
    explicit FixedWorkdays(WorkdayFlags flags, HRESULT result = S_OK) : flags_(flags), result_(result) {}
    HRESULT GetWorkdayFlags(WorkdayFlags& flags) override
    {
        if (SUCCEEDED(result_)) flags = flags_;
        return result_;
    }

private:
    WorkdayFlags flags_;
    HRESULT result_;
};

// The selected range and the caller's dates afterwards are kept apart because they differ for a
// range between two dates: the query takes whole days, but the caller's own times of day stay as
// given. The past ranges write their choice back, so there both pairs agree.
struct RangeCase {
    const char* name;
    DATE now;
    std::int32_t range;
    DATE start, end;           // given
    DATE selectFrom, selectTo; // the range selected (before the half-second margins)
    DATE startAfter, endAfter; // the caller's dates afterwards
};

TEST(MeasQueryTest, DateRangesSelectTheirReadings)
{
    // Both carry a time of day that the range must drop: 10:00 on the first day and 8:00 on the
    // last, whose readings after 8:00 still have to be selected.
    const DATE given1 = MakeDate(2026, 3, 3, 10, 0, 0), given2 = MakeDate(2026, 3, 9, 8, 0, 0);
    // The end of an hour range depends on the minute. At 14:37:20 it is 14:59:59, and 86399
    // seconds earlier gives 15:00:00 the day before; at 14:00:30 the minute is 0, so the end falls
    // back to 13:59:59 and the start to 14:00:00. Day ranges count today: 14 days up to 9 March go
    // back 13 days, to 24 February.
    const RangeCase cases[] = {
        {"past 24 hours during an hour", MakeDate(2026, 3, 9, 14, 37, 20), DATERANGE_PAST_24_HR, 0, 0,
         MakeDate(2026, 3, 8, 15, 0, 0), MakeDate(2026, 3, 9, 14, 59, 59), MakeDate(2026, 3, 8, 15, 0, 0),
         MakeDate(2026, 3, 9, 14, 59, 59)},
        {"past 24 hours in an hour's first minute", MakeDate(2026, 3, 9, 14, 0, 30), DATERANGE_PAST_24_HR, 0, 0,
         MakeDate(2026, 3, 8, 14, 0, 0), MakeDate(2026, 3, 9, 13, 59, 59), MakeDate(2026, 3, 8, 14, 0, 0),
         MakeDate(2026, 3, 9, 13, 59, 59)},
        {"past 24 hours just after midnight", MakeDate(2026, 3, 1, 0, 0, 10), DATERANGE_PAST_24_HR, 0, 0,
         MakeDate(2026, 2, 28, 0, 0, 0), MakeDate(2026, 2, 28, 23, 59, 59), MakeDate(2026, 2, 28, 0, 0, 0),
         MakeDate(2026, 2, 28, 23, 59, 59)},
        {"past 48 hours", MakeDate(2026, 3, 9, 14, 37, 20), DATERANGE_PAST_48_HR, 0, 0, MakeDate(2026, 3, 7, 15, 0, 0),
         MakeDate(2026, 3, 9, 14, 59, 59), MakeDate(2026, 3, 7, 15, 0, 0), MakeDate(2026, 3, 9, 14, 59, 59)},
        {"past 7 days", MakeDate(2026, 3, 9, 0, 0, 1), DATERANGE_PAST_7_DAYS, 0, 0, MakeDate(2026, 3, 3),
         MakeDate(2026, 3, 9, 23, 59, 59), MakeDate(2026, 3, 3), MakeDate(2026, 3, 9, 23, 59, 59)},
        {"past 14 days across a month", MakeDate(2026, 3, 9, 23, 59, 59), DATERANGE_PAST_14_DAYS, 0, 0,
         MakeDate(2026, 2, 24), MakeDate(2026, 3, 9, 23, 59, 59), MakeDate(2026, 2, 24),
         MakeDate(2026, 3, 9, 23, 59, 59)},
        {"past 30 days across a year", MakeDate(2026, 1, 10, 12), DATERANGE_PAST_30_DAYS, 0, 0, MakeDate(2025, 12, 12),
         MakeDate(2026, 1, 10, 23, 59, 59), MakeDate(2025, 12, 12), MakeDate(2026, 1, 10, 23, 59, 59)},
        {"between two dates, the last day whole", MakeDate(2026, 6, 1), DATERANGE_RANGE, given1, given2,
         MakeDate(2026, 3, 3), MakeDate(2026, 3, 9, 23, 59, 59), given1, given2},
        {"between one day and itself", MakeDate(2026, 6, 1), DATERANGE_RANGE, given2, given2, MakeDate(2026, 3, 9),
         MakeDate(2026, 3, 9, 23, 59, 59), given2, given2},
        {"exact", MakeDate(2026, 6, 1), DATERANGE_EXACT, MakeDate(2026, 3, 9, 10, 15, 0),
         MakeDate(2026, 3, 9, 10, 15, 59), MakeDate(2026, 3, 9, 10, 15, 0), MakeDate(2026, 3, 9, 10, 15, 59),
         MakeDate(2026, 3, 9, 10, 15, 0), MakeDate(2026, 3, 9, 10, 15, 59)},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock must be set before the query is built, because the past ranges read the local
        // time; it lasts for one case only.
        platform::sys::ScopedClock clock(c.now);
        Statement s;
        DATE start = c.start, end = c.end;
        ASSERT_EQ(CPatientQueries::BuildMeasQuery(s, 42, Table::DIARY_DATA, c.range, &start, &end, nullptr), S_OK);
        EXPECT_EQ(s.sql, c_between);
        // An ASSERT, because the lines below index the parameters: the patient first, then the two
        // bounds in the order of their placeholders.
        ASSERT_EQ(s.parameters.size(), 3u);
        EXPECT_EQ(s.parameters[0].toInt64(), 42);
        // The allowed error of 1e-9 days is under a tenth of a millisecond, far below the
        // half-second margin, so a missing margin or one with the wrong sign fails.
        EXPECT_NEAR(s.parameters[1].toDouble(), c.selectFrom - c_tolerance, 1e-9);
        EXPECT_NEAR(s.parameters[2].toDouble(), c.selectTo + c_tolerance, 1e-9);
        // The dates written back are sums of fractions of a day and may differ from MakeDate's in
        // the last bits, so they are compared as whole seconds.
        EXPECT_EQ(Seconds(start), Seconds(c.startAfter));
        EXPECT_EQ(Seconds(end), Seconds(c.endAfter));
    }
}

TEST(MeasQueryTest, EachMeasurementTableAndNoOther)
{
    DATE start = 0, end = 0;
    for (int table : {Table::DIARY_DATA, Table::PARAMETER_DATA, Table::PUMP_DATA}) {
        Statement s;
        EXPECT_EQ(CPatientQueries::BuildMeasQuery(s, 1, table, DATERANGE_ALL, &start, &end, nullptr), S_OK);
        // A range of all dates without day bits adds no condition, which leaves exactly the plain
        // selection by patient.
        EXPECT_EQ(s.sql, CPatientQueries::SelectByPatient(table, 1).sql);
    }
    // The first two are real tables that hold no measurements, the last two are no table indexes
    // at all. The list's type is written out because enumerators and plain integers together give
    // the compiler no single type to deduce.
    for (int table : std::initializer_list<int>{Table::PATIENT, Table::WORKDAYS, -1, 28}) {
        // The table is checked before the statement is first assigned, so this failure, unlike the
        // later ones, leaves the old text in place.
        Statement s{"untouched", {}};
        EXPECT_EQ(CPatientQueries::BuildMeasQuery(s, 1, table, DATERANGE_ALL, &start, &end, nullptr),
                  E_MPT_INVALID_ARG);
        EXPECT_EQ(s.sql, "untouched");
    }
}

TEST(MeasQueryTest, DayAndWorkdayFilters)
{
    FixedWorkdays mondayToFriday({0, 1, 1, 1, 1, 1, 0}), none({0, 0, 0, 0, 0, 0, 0});
    // The flags would make every day a workday, but the failing result keeps them from being
    // handed over.
    FixedWorkdays unreadable({1, 1, 1, 1, 1, 1, 1}, E_MPT_DATABASE_ERR);
    // Day numbers in the SQL are the flag's index plus 1, so Monday, at index 1, becomes
    // DayOfWeek=2. With no workday at all the condition is DayOfWeek=0, which matches no day,
    // rather than no condition, which would match every day. Both workday bits together are
    // refused, as are two day bits or a day bit beside a workday bit.
    struct Case {
        std::int32_t range;
        MetaPatient::WorkdaysSource* workdays;
        HRESULT result;
        std::string sql; // empty: the statement is emptied
    } cases[] = {
        {DATERANGE_ALL | DATERANGE_MONDAY, nullptr, S_OK, std::string(c_diary) + " AND (DayOfWeek=2)"},
        {DATERANGE_ALL | DATERANGE_SUNDAY, nullptr, S_OK, std::string(c_diary) + " AND (DayOfWeek=1)"},
        {DATERANGE_ALL | DATERANGE_SATURDAY, nullptr, S_OK, std::string(c_diary) + " AND (DayOfWeek=7)"},
        {DATERANGE_PAST_7_DAYS | DATERANGE_MONDAY | DATERANGE_FRIDAY, nullptr, E_MPT_INVALID_ARG, ""},
        {DATERANGE_ALL | DATERANGE_WORKDAYS, &mondayToFriday, S_OK,
         std::string(c_diary) + " AND ((DayOfWeek=2)OR(DayOfWeek=3)OR(DayOfWeek=4)OR(DayOfWeek=5)OR(DayOfWeek=6))"},
        {DATERANGE_ALL | DATERANGE_NONWORKDAYS, &mondayToFriday, S_OK,
         std::string(c_diary) + " AND ((DayOfWeek=1)OR(DayOfWeek=7))"},
        {DATERANGE_ALL | DATERANGE_WORKDAYS, &none, S_OK, std::string(c_diary) + " AND ((DayOfWeek=0))"},
        {DATERANGE_ALL | DATERANGE_WORKDAY_MASK, &mondayToFriday, E_MPT_INVALID_ARG, ""},
        {DATERANGE_ALL | DATERANGE_MONDAY | DATERANGE_WORKDAYS, &mondayToFriday, E_MPT_INVALID_ARG, ""},
        // Asked for workdays without any: an error and no statement, never every day.
        {DATERANGE_ALL | DATERANGE_WORKDAYS, nullptr, E_POINTER, ""},
        {DATERANGE_ALL | DATERANGE_NONWORKDAYS, nullptr, E_POINTER, ""},
        {DATERANGE_ALL | DATERANGE_WORKDAYS, &unreadable, E_MPT_DATABASE_ERR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Statement s;
        DATE start = 0, end = 0;
        EXPECT_EQ(CPatientQueries::BuildMeasQuery(s, 1, Table::DIARY_DATA, c.range, &start, &end, c.workdays),
                  c.result);
        EXPECT_EQ(s.sql, c.sql);
        // Values must go with the text: the patient is already bound when a filter is refused, and
        // for the past 7 days both dates as well.
        if (c.sql.empty()) {
            EXPECT_TRUE(s.parameters.empty());
        }
    }
}

TEST(MeasQueryTest, UnsupportedRangesEmptyTheStatement)
{
    // The last value has a day bit but no range, which is refused too: a day filter needs a range
    // to go with it, if only the one for all dates.
    for (std::int32_t range : {0, 9, 15, 0 | DATERANGE_MONDAY}) {
        Statement s;
        DATE start = 1, end = 2;
        EXPECT_EQ(CPatientQueries::BuildMeasQuery(s, 1, Table::DIARY_DATA, range, &start, &end, nullptr),
                  E_MPT_INVALID_ARG)
            << range;
        EXPECT_EQ(s.sql, "");
        // The range is checked before any date is written back, so the caller's dates survive a
        // refusal.
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 2);
    }
}

TEST(MeasQueryTest, RangesThatNeedDatesRefuseMissingOnes)
{
    Statement s;
    DATE day = MakeDate(2026, 3, 9);
    // The selection by patient is already in the statement when the missing start is noticed; it
    // must be emptied, or it would select the readings of every date.
    EXPECT_EQ(CPatientQueries::BuildMeasQuery(s, 1, Table::DIARY_DATA, DATERANGE_RANGE, nullptr, &day, nullptr),
              E_POINTER);
    EXPECT_EQ(s.sql, "");
    // Without a date range the pointers are not read, so null is accepted for both.
    EXPECT_EQ(CPatientQueries::BuildMeasQuery(s, 1, Table::DIARY_DATA, DATERANGE_ALL, nullptr, nullptr, nullptr), S_OK);
}

// Called directly, the filters read the flags before they touch the statement, so a failure leaves
// "S" as it was. Emptying it is left to BuildMeasQuery, which does so for either failure.
TEST(MeasQueryTest, WorkdayFiltersAloneLeaveTheStatementOnFailure)
{
    FixedWorkdays unreadable({1, 1, 1, 1, 1, 1, 1}, E_MPT_DATABASE_ERR);
    Statement s{"S", {}};
    EXPECT_EQ(CPatientQueries::AppendWorkdaysFilter(s, nullptr), E_POINTER);
    EXPECT_EQ(CPatientQueries::AppendNonWorkdaysFilter(s, &unreadable), E_MPT_DATABASE_ERR);
    EXPECT_EQ(s.sql, "S");
}

} // namespace
