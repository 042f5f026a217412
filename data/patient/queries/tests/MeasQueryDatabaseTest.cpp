// The measurement query run against a real database: the readings each range
// and day filter selects, down to the last second of a range's last day.
#include <gtest/gtest.h>

#include "CPatientQueries.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "data/common/CCommonDatabase.h"
#include "platform/sys/Clock.h"
#include "testing/TempBeaconDatabase.h"

namespace {

using namespace VELORVIADATALib;
using MetaPatient::CPatientQueries;
using MetaPatient::Statement;
using platform::sys::MakeDate;
using Table = CCommonDatabase::TableIndex;

// Monday to Friday are workdays; the flags start with Sunday, so the two zeros are Sunday and
// Saturday.
class WeekdaysOnly : public MetaPatient::WorkdaysSource {
public:
    HRESULT GetWorkdayFlags(MetaPatient::WorkdayFlags& flags) override
    {
        flags = {0, 1, 1, 1, 1, 1, 0};
        return S_OK;
    }
};

// Gives each test a temporary database of its own with a small set of readings around the ends of
// days, where a range that is off by a second would show.
class MeasQueryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp, and the test body is then not run against a database
        // that could not be opened.
        ASSERT_EQ(CCommonDatabase::SetAccessKey(install.OpenBroker()), S_OK);
        ASSERT_EQ(CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide), S_OK);
        // Patient 1's readings (id = day of March * 100 + second of the day's last minute), and one of patient 2.
        for (int day : {2, 3, 8, 9, 10})
            for (int second : {0, 58, 59}) Add(1, day * 100 + second, MakeDate(2026, 3, day, 23, 59, second));
        // This id breaks the pattern above: 301 is the first second of 3 March, not 23:59:01. It
        // checks that whole-day ranges include midnight itself.
        Add(1, 301, MakeDate(2026, 3, 3, 0, 0, 0));
        // Noon on 9 March lies inside several of the ranges tested below, so 999 would turn up
        // there if the patient condition were lost.
        Add(2, 999, MakeDate(2026, 3, 9, 12, 0, 0));
    }
    // Runs before the fixture's members are destroyed, so the connections are released while the
    // temporary database still exists.
    void TearDown() override { CCommonDatabase::ReleaseConnections(); }

    void Add(int patient, int id, DATE when)
    {
        SYSTEMTIME t{};
        platform::sys::DateToSystemTime(when, t);
        // SYSTEMTIME counts the days of the week from Sunday as 0, while the day filters compare
        // with 1 for Sunday to 7 for Saturday, hence the + 1.
        CCommonDatabase::Connection(CCommonDatabase::kServerSide)
            ->execute("INSERT INTO DIARY_DATA (DiaryRecordID, InternalPatientID, DateTime, DayOfWeek) VALUES (?, ?, "
                      "?, ?)",
                      {id, patient, platform::db::Value::date(when), t.wDayOfWeek + 1});
    }

    // The dates are taken by value, so what BuildMeasQuery writes back for the past ranges stays
    // in here and each call starts from the dates it names.
    std::vector<std::int64_t> Selected(std::int32_t range, DATE start, DATE end)
    {
        Statement s;
        WeekdaysOnly workdays;
        EXPECT_EQ(CPatientQueries::BuildMeasQuery(s, 1, Table::DIARY_DATA, range, &start, &end, &workdays), S_OK);
        // The built statement ends in its WHERE conditions, so an ordering can simply be appended;
        // without it the lists of ids could not be compared element by element.
        s.sql += " ORDER BY DiaryRecordID";
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set, s.sql, true, false, CCommonDatabase::kServerSide, s.parameters);
        std::vector<std::int64_t> ids;
        // The statement selects every column, so this relies on DiaryRecordID being the first
        // column of the table.
        for (; !set->eof(); set->moveNext()) ids.push_back(set->value(0).toInt64());
        CCommonDatabase::CloseRecordset(set);
        return ids;
    }

    beacon::testing::TempBeaconDatabase install;
};

TEST_F(MeasQueryDatabaseTest, RangesSelectTheirReadings)
{
    // With the clock at 14:37:20 on 9 March, the past 24 hours run from 15:00:00 on 8 March to
    // 14:59:59 on 9 March. The readings at 23:59 on the 8th are inside, those at 23:59 on the 9th
    // are not.
    platform::sys::ScopedClock clock(MakeDate(2026, 3, 9, 14, 37, 20));
    using Ids = std::vector<std::int64_t>;
    // 2 March 2026 is a Monday.
    EXPECT_EQ(Selected(DATERANGE_RANGE, MakeDate(2026, 3, 3, 10), MakeDate(2026, 3, 9, 8)),
              (Ids{300, 301, 358, 359, 800, 858, 859, 900, 958, 959}));
    // The margin stretches the end only to 23:59:58.5, so the reading at second 58 is kept and the
    // one at 59 is left out.
    EXPECT_EQ(Selected(DATERANGE_EXACT, MakeDate(2026, 3, 9, 23, 59, 0), MakeDate(2026, 3, 9, 23, 59, 58)),
              (Ids{900, 958}));
    EXPECT_EQ(Selected(DATERANGE_PAST_24_HR, 0, 0), (Ids{800, 858, 859}));
    EXPECT_EQ(Selected(DATERANGE_PAST_7_DAYS, 0, 0), (Ids{300, 301, 358, 359, 800, 858, 859, 900, 958, 959}));
    EXPECT_EQ(Selected(DATERANGE_ALL | DATERANGE_TUESDAY, 0, 0), (Ids{300, 301, 358, 359, 1000, 1058, 1059}));
    EXPECT_EQ(Selected(DATERANGE_ALL | DATERANGE_NONWORKDAYS, 0, 0), (Ids{800, 858, 859}));
    EXPECT_EQ(Selected(DATERANGE_PAST_7_DAYS | DATERANGE_WORKDAYS, 0, 0), (Ids{300, 301, 358, 359, 900, 958, 959}));
}

// The report filter keeps the rows that an exclusion test per event and
// column keeps: every event in every column, unset (NULL), none (0), kept
// and excluded events side by side.
TEST_F(MeasQueryDatabaseTest, ReportFilterKeepsTheRowsEachExclusionKeeps)
{
    auto& db = *CCommonDatabase::Connection(CCommonDatabase::kServerSide);
    db.execute("DELETE FROM DIARY_DATA");
    // Besides NULL, 0 and the five excluded numbers, the list has their neighbours 32, 35, 40 and
    // 44 and the negative -33. With 4 columns and 4 values for the remaining columns, the 13
    // events give 208 rows.
    const std::vector<platform::db::Value> events = {platform::db::Value(), 0, 1, 32, 33, 34, 35, 40, 41, 42, 43, 44, -33};
    std::int64_t id = 0;
    for (const char* column : {"EventA", "EventB", "EventC", "EventD"})
        for (const platform::db::Value& event : events)
            for (const platform::db::Value& other : {platform::db::Value(), platform::db::Value(0), platform::db::Value(7), platform::db::Value(41)})
                db.execute("INSERT INTO DIARY_DATA (DiaryRecordID, InternalPatientID, DateTime, Control, EventA, "
                           "EventB, EventC, EventD) VALUES (?, 1, 0, 0, ?, ?, ?, ?)",
                           {++id, column == std::string("EventA") ? event : other,
                            column == std::string("EventB") ? event : other,
                            column == std::string("EventC") ? event : other,
                            column == std::string("EventD") ? event : other});
    // The "WHERE 1" is true for every row and lets both filters follow as they are, since each
    // begins with " AND".
    auto ids = [&](const std::string& where) {
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set, "SELECT DiaryRecordID FROM DIARY_DATA WHERE 1" + where + " ORDER BY DiaryRecordID",
                                       true, false, CCommonDatabase::kServerSide, {});
        std::vector<std::int64_t> read;
        for (; !set->eof(); set->moveNext()) read.push_back(set->value(0).toInt64());
        CCommonDatabase::CloseRecordset(set);
        return read;
    };
    // The reference filter: one "<>" test for each of the 5 events in each of the 4 columns. A
    // NULL event makes its test NULL, which drops the row.
    std::string plain = " AND (Control=0)";
    for (int event : {33, 34, 41, 43, 42})
        for (const char* column : {"EventA", "EventB", "EventC", "EventD"})
            plain += std::string(" AND (") + column + "<>" + std::to_string(event) + ")";
    Statement filtered{"", {}};
    ASSERT_EQ(CPatientQueries::AppendValidRecordFilter(filtered), S_OK);
    const std::vector<std::int64_t> kept = ids(plain);
    EXPECT_FALSE(kept.empty());
    // Rows must be both kept and dropped, or the equality below would prove nothing. Here 7 events
    // pass beside 2 of the other values (0 and 7) in 4 columns, so 56 of the 208 rows remain.
    EXPECT_LT(kept.size(), static_cast<std::size_t>(id));
    EXPECT_EQ(ids(filtered.sql), kept);
}

} // namespace
