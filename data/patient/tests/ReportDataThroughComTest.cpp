// The report and logbook arrays through the patient object, read after
// records were stored through IDiaryData and saved: which entries each query
// keeps, oldest first, every date range and day or workday filter with
// readings at the range's edges and an empty diary (a history past a 16-bit
// count: LongHistoryThroughComTest).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RangeReadFixture.h"
#include "data/common/MptErrors.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using MetaPatient::testing::Entry;
using platform::sys::MakeDate;

namespace {

// The low four bits of a range choose its kind and higher bits add a day filter: all Tuesdays is 7
// | 64 = 71, and 71 & 15 gives 7 again.
constexpr std::int32_t c_all = 7, c_range = 6, c_exact = 8, c_past7 = 3;
constexpr std::int32_t c_tuesday = 64, c_workdays = 2048;

using Read = MetaPatient::testing::RangeArray<_S_REPORT_DATA>;
using Query = HRESULT (IReportData::*)(_E_DATE_RANGE, DATE*, DATE*, _S_REPORT_DATA**, std::int32_t*);

// Both queries have one signature, so a member pointer lets the same test body run either of them.
// Each Run opens the patient in a new object and so reads what was saved, not what the storing
// object still holds.
class ReportDataThroughComTest : public MetaPatient::testing::RangeReadFixture {
protected:
    Read Run(Query query, std::int32_t range, DATE start = 0, DATE end = 0)
    {
        return ReadRange(query, range, start, end);
    }
    static std::vector<long long> Times(const Read& read) { return read.Times(); }
};

// Which entries each query keeps.
struct KeepCase {
    // An entry to store, and whether each query should return it. The two answers differ for an
    // entry with insulin but no glucose value and for one whose meter range is 3: the logbook
    // keeps both, the report neither.
    const char* name;
    double bg;
    int control;
    // Put into the entry's event fields from the first one on; a later column is reached through
    // afterSave.
    std::vector<int> events;
    const char* afterSave; // SQL run on the stored row, or null
    bool inLogbook;
    bool inReport;
};

TEST_F(ReportDataThroughComTest, EachQueryKeepsItsEntriesOldestFirst)
{
    const std::vector<KeepCase> cases = {
        {"plain reading", 120, 0, {}, nullptr, true, true},
        {"invalid test", 120, 0, {33}, nullptr, false, false},
        {"invalid test in the last event column", 120, 0, {}, "EventD=33", false, false},
        {"another's result", 120, 0, {34}, nullptr, false, false},
        {"level 1 control event", 120, 0, {41}, nullptr, false, false},
        {"level 2 control event", 120, 0, {43}, nullptr, false, false},
        {"level 3 control event", 120, 0, {42}, nullptr, false, false},
        {"event 35", 120, 0, {35}, nullptr, true, true},
        {"event 35 beside an invalid test", 120, 0, {35, 33}, nullptr, false, false},
        {"control 1", 120, 1, {}, nullptr, false, false},
        {"control 2", 120, 2, {}, nullptr, false, false},
        {"control 3", 120, 3, {}, nullptr, false, false},
        {"insulin only", 0, 0, {}, nullptr, true, false},
        {"no measurement range", 120, 0, {}, "MeterRange=3", true, false},
    };
    std::vector<_S_DIARY_DATA> entries;
    std::vector<DATE> logbook, report;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const KeepCase& c = cases[i];
        // Case i is dated day 1 + i of March, so a date in the result names its case. The logbook
        // should give days 1, 8, 13 and 14, the report days 1 and 8.
        _S_DIARY_DATA e = Entry(MakeDate(2026, 3, 1 + static_cast<int>(i), 8, 0, 0), c.bg);
        e.eControl = static_cast<_E_CONTROL>(c.control);
        // Without a glucose value the entry gets a dose of 4 instead, so that it still records
        // something.
        if (c.bg == 0) {
            e.insDoses[0].eInsulin = static_cast<_E_INSULIN>(1);
            e.insDoses[0].dDose = 4;
        }
        for (std::size_t k = 0; k < c.events.size(); ++k) e.eEvents[k] = static_cast<_E_EVENT>(c.events[k]);
        // The expected lists grow oldest first while the entries are stored the other way round,
        // so a query that returned rows in stored order would fail.
        entries.insert(entries.begin(), e); // newest stored first
        if (c.inLogbook) logbook.push_back(e.dtDateTime);
        if (c.inReport) report.push_back(e.dtDateTime);
    }
    Store(entries);
    // With one entry a day, the row at offset i by date is the one of case i. The updates leave
    // the dates alone, so the offsets stay right from one update to the next.
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].afterSave)
            Execute(std::string("UPDATE DIARY_DATA SET ") + cases[i].afterSave +
                    " WHERE DiaryRecordID=(SELECT DiaryRecordID FROM DIARY_DATA WHERE InternalPatientID=" +
                    std::to_string(id) + " ORDER BY DateTime LIMIT 1 OFFSET " + std::to_string(i) + ")");

    const Read logbookRead = Run(&IReportData::GetLogbookData, c_all);
    ASSERT_EQ(logbookRead.hr, S_OK);
    EXPECT_EQ(Times(logbookRead), MetaPatient::testing::Seconds(logbook));
    const Read reportRead = Run(&IReportData::GetReportData, c_all);
    ASSERT_EQ(reportRead.hr, S_OK);
    EXPECT_EQ(Times(reportRead), MetaPatient::testing::Seconds(report));
    for (const auto& r : logbookRead.records) {
        SCOPED_TRACE(r.dtDateTime);
        EXPECT_EQ(r.eMealTag, 1);
    }
}

TEST_F(ReportDataThroughComTest, TheRecordCarriesTheStoredFields)
{
    // The doses and insulins differ from slot to slot (insulins 1 to 4, doses 2 to 5), so fields
    // copied to the wrong slot would be noticed.
    _S_DIARY_DATA e = Entry(MakeDate(2026, 3, 10, 8, 0, 0), 145.5);
    e.eMealTag = static_cast<_E_TIME_BLOCK>(3);
    e.dCarbValue = 42;
    for (int k = 0; k < 4; ++k) {
        e.insDoses[k].eInsulin = static_cast<_E_INSULIN>(1 + k);
        e.insDoses[k].dDose = 2 + k;
    }
    e.eEvents[0] = static_cast<_E_EVENT>(35);
    Store({e});
    const Read read = Run(&IReportData::GetReportData, c_all);
    ASSERT_EQ(read.hr, S_OK);
    ASSERT_EQ(read.records.size(), 1u);
    const _S_REPORT_DATA& r = read.records[0];
    // Compared exactly rather than to the second: the time is a whole minute, and no other record
    // competes for its first second.
    EXPECT_EQ(r.dtDateTime, e.dtDateTime);
    EXPECT_EQ(r.dValue, 145.5);
    EXPECT_EQ(r.eMealTag, 3);
    // The test sets no meter range, so this 1 is supplied by the program.
    EXPECT_EQ(r.eMeterRange, 1);
    EXPECT_EQ(r.dCarb, 42);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.insDoses[k].eInsulin, 1 + k);
        EXPECT_EQ(r.insDoses[k].dDose, 2 + k);
    }
    EXPECT_EQ(r.eEvents[0], 35);
    EXPECT_EQ(r.eControl, 0);
}

TEST_F(ReportDataThroughComTest, EveryRangeAndFilterReturnsExactlyItsReadings)
{
    const auto table = MetaPatient::testing::EdgeReadings();
    std::vector<_S_DIARY_DATA> entries;
    // A plain reading of 100 is kept by both queries, so one expected list serves the logbook and
    // the report.
    for (DATE when : table.stored) entries.push_back(Entry(when, 100));
    Store(entries);
    for (const auto& c : table.cases) {
        SCOPED_TRACE(c.name);
        for (Query query : {&IReportData::GetLogbookData, &IReportData::GetReportData}) {
            const Read read = Run(query, c.range, c.start, c.end);
            ASSERT_EQ(read.hr, S_OK);
            EXPECT_EQ(Times(read), MetaPatient::testing::Seconds(c.expected));
            // An empty selection must give a null pointer, not an array of length zero.
            EXPECT_EQ(read.nullArray, c.expected.empty());
            // The mask removes any day filter before the kind of range is compared. Only exact
            // ranges are held to their given times: "one whole day" passes 12:00 to 6:00 and still
            // selects the entire day.
            if ((c.range & 15) == c_exact) {
                EXPECT_EQ(read.start, c.start); // kept as given
                EXPECT_EQ(read.end, c.end);
            }
        }
    }
}

// A long range is read in parts at once, cut by date. Readings on each cut,
// beside it by a fraction of a second or a minute, two with one date, a row
// without a date and the history's first and last: each comes back once, in
// the order one ordered query of the table gives, however the range is cut.
TEST_F(ReportDataThroughComTest, ALongRangeGivesEveryReadingOnceInTheTablesOrder)
{
    // A DATE counts days, so 400 days cut in four gives cuts at 100, 200 and 300. Near these dates
    // a double has steps of about 7e-12 day, so the 1e-9 used below, some 86 microseconds, still
    // makes a different date.
    const DATE first = MakeDate(2025, 1, 1, 0, 0, 0), last = first + 400;
    // The dates set straight in the table, each reading known by its value.
    std::vector<std::pair<int, DATE>> dated;
    // Values run on from 40 in the order of the list: three here and fifteen around the cuts take
    // 40 to 57.
    for (DATE when : {first, last, first + 97.5})
        dated.push_back({static_cast<int>(dated.size()) + 40, when});
    // The history from its first to its last reading cut in four: on, just
    // before and just after each cut, a minute before it, twice on it.
    for (double cut : {first + 100, first + 200, first + 300})
        for (DATE when : {cut, cut - 1e-9, cut + 1e-9, cut - 1.0 / 1440, cut})
            dated.push_back({static_cast<int>(dated.size()) + 40, when});
    // One entry more than there are dates, so value 58 is left for the row without a date. They
    // are stored an hour apart because the diary chooses the second within a minute itself; the
    // close and equal dates can only be set in the table afterwards.
    std::vector<_S_DIARY_DATA> entries;
    for (std::size_t i = 0; i <= dated.size(); ++i)
        entries.push_back(Entry(MakeDate(2024, 6, 1, 0, 0, 0) + static_cast<double>(i) / 24, 40.0 + i));
    Store(entries);
    const int undated = 40 + static_cast<int>(dated.size());
    char sql[160];
    // Seventeen significant digits bring a double back unchanged, so dates that differ by 1e-9
    // stay apart in the table.
    for (const auto& [bg, when] : dated) {
        std::snprintf(sql, sizeof sql, "UPDATE DIARY_DATA SET DateTime=%.17g WHERE BgValue=%d", when, bg);
        Execute(sql);
    }
    // SQLite sorts NULL before every date, so this row comes first when all is read, and a
    // comparison with NULL is never true, so the dated ranges leave it out.
    Execute("UPDATE DIARY_DATA SET DateTime=NULL WHERE BgValue=" + std::to_string(undated));

    // The readings' values one ordered query of the table gives, in the
    // dates [from, to) (or all), as "v;v;...".
    const auto ordered = [&](std::optional<std::pair<DATE, DATE>> dates) {
        // The order of readings with equal dates is taken from the table's own query instead of
        // being assumed here.
        std::string where = "InternalPatientID=" + std::to_string(id);
        if (dates) {
            std::snprintf(sql, sizeof sql, " AND DateTime >= %.17g AND DateTime < %.17g", dates->first, dates->second);
            where += sql;
        }
        return Scalar("SELECT group_concat(v, ';') FROM (SELECT CAST(BgValue AS INTEGER) AS v FROM DIARY_DATA WHERE " +
                      where + " ORDER BY DateTime)");
    };
    // The end is exclusive in `dates`, so a range by days adds one day to its last day. The exact
    // case adds 1e-6 day, under a tenth of a second, which takes in the readings on the last cut
    // and the one 1e-9 after it. The four cases expect 19, 18, 11 and 16 readings.
    const struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        std::optional<std::pair<DATE, DATE>> dates; // what the range takes
    } cases[] = {
        {"all, cut at the readings", c_all, 0, 0, std::nullopt},
        {"all the days", c_range, first, last, std::pair{first, last + 1}},
        {"half of them", c_range, first + 50, first + 250, std::pair{first + 50, first + 251}},
        {"exact", c_exact, first + 97.5, first + 300, std::pair{first + 97.5, first + 300 + 1e-6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = ordered(c.dates);
        // At least two values must be expected, or an empty result could match an empty
        // expectation.
        ASSERT_NE(expected.find(';'), std::string::npos);
        for (Query query : {&IReportData::GetLogbookData, &IReportData::GetReportData}) {
            const Read read = Run(query, c.range, c.start, c.end);
            ASSERT_EQ(read.hr, S_OK);
            std::string values;
            for (const _S_REPORT_DATA& r : read.records) {
                const int v = static_cast<int>(r.dValue);
                values += (values.empty() ? "" : ";") + std::to_string(v);
                // A value not found among the dated ones belongs to the row without a date, which
                // is returned with the date 0.
                const auto date = std::find_if(dated.begin(), dated.end(), [&](const auto& d) { return d.first == v; });
                EXPECT_EQ(r.dtDateTime, date == dated.end() ? 0.0 : date->second) << v;
            }
            EXPECT_EQ(values, expected);
        }
    }
}

TEST_F(ReportDataThroughComTest, AllSetsTheFirstAndLastMinuteOfTheReadings)
{
    // The start is rounded down and the end up within their minutes: 8:05:30 gives 8:05:00 and
    // 9:15:20 gives 9:15:59. The range written back therefore covers the first and last reading
    // wherever in the minute they are stored.
    Store({Entry(MakeDate(2026, 3, 12, 9, 15, 20), 100), Entry(MakeDate(2026, 3, 10, 8, 5, 30), 110)});
    const Read read = Run(&IReportData::GetReportData, c_all);
    ASSERT_EQ(read.hr, S_OK);
    EXPECT_EQ(read.start, MakeDate(2026, 3, 10, 8, 5, 0));
    EXPECT_EQ(read.end, MakeDate(2026, 3, 12, 9, 15, 59));
}

TEST_F(ReportDataThroughComTest, PastDaysWriteTheRangeUsed)
{
    // The result depends on the clock, so the bounds are loose: the start must lie more than 5.9
    // days back and the end after the reading of an hour ago.
    const DATE now = platform::sys::Now();
    Store({Entry(now - 1.0 / 24, 100)});
    const Read read = Run(&IReportData::GetLogbookData, c_past7);
    ASSERT_EQ(read.hr, S_OK);
    EXPECT_EQ(read.records.size(), 1u);
    EXPECT_LT(read.start, now - 5.9);
    EXPECT_GT(read.end, now - 1.0 / 24);
}

TEST_F(ReportDataThroughComTest, AnEmptyDiaryGivesSuccessWithoutAnArray)
{
    // Nothing is stored first. Each kind of range must treat the lack of readings as success, and
    // ReadRange also checks that the count written is 0.
    for (std::int32_t range : {c_all, c_range, c_past7, c_all | c_workdays, c_all | c_tuesday}) {
        SCOPED_TRACE(range);
        for (Query query : {&IReportData::GetLogbookData, &IReportData::GetReportData}) {
            const Read read = Run(query, range, MakeDate(2026, 3, 1, 0, 0, 0), MakeDate(2026, 3, 2, 0, 0, 0));
            EXPECT_EQ(read.hr, S_OK);
            EXPECT_TRUE(read.nullArray);
        }
    }
}

TEST_F(ReportDataThroughComTest, ADatabaseFailureIsReportedWithoutAnArray)
{
    Store({Entry(MakeDate(2026, 3, 10, 8, 0, 0), 100)});
    // The table is renamed only after the patient has opened, so the failure strikes the query and
    // not the opening.
    afterOpen = [&] { Execute("ALTER TABLE DIARY_DATA RENAME TO DIARY_DATA_AWAY"); };
    const Read read = Run(&IReportData::GetReportData, c_all);
    Execute("ALTER TABLE DIARY_DATA_AWAY RENAME TO DIARY_DATA");
    // The null array alone would look like an empty diary; the result code tells the two apart.
    EXPECT_EQ(read.hr, E_MPT_DATABASE_ERR);
    EXPECT_TRUE(read.nullArray);
    EXPECT_NE(ErrorLog().find("Error in CReportData::GetReportData()."), std::string::npos);
}

} // namespace
