// The graph reports at the edges of what a user can choose: the store's
// window of the past hours, readings on a range's first and last second,
// ranges of more than 32,767 readings and ranges ending in the year 9999.
// The readings these tests add lie years away from the fixture's 2024, so
// no other test of the program sees them.
#include "GraphFixture.h"
#include "UnreadablePatient.h"

#include "reports/statistics/src/CoStatsColumn.h"
#include "reports/statistics/src/CoStatsStandard.h"

#include "VelReport/CChartSet.h"
#include "VelReport/CChartTrend.h"
#include "platform/sys/OleDate.h"

#include <QApplication>

#include <cmath>
#include <string>
#include <vector>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
using platform::sys::MakeDate;

namespace {

constexpr double kSecond = 1.0 / 86400;

// Adds in-range readings (time, mg/dL) to the fixture patient and saves them.
void AddReadings(const std::vector<std::pair<DATE, double>>& readings)
{
    ComPtr<IDiaryData> diary;
    ASSERT_EQ(Installation().Patient()->QueryInterface(IDiaryData::Iid, diary.ReleaseAndGetVoidAddress()), S_OK);
    _S_DIARY_DATA record{};
    ASSERT_EQ(diary->GetDefaultMeas(&record), S_OK);
    std::size_t added = 0;
    for (const auto& [time, value] : readings) {
        record.dtDateTime = time;
        record.bGValue = value;
        record.eMealTag = VELORVIADATALib::TMBLK_NONE;
        record.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
        std::int32_t index = 0, exceeded = 0;
        ASSERT_EQ(diary->AddNewMeas(&record, &index, MERGE_UNKNOWN, &exceeded), S_OK);
        if (++added % 5000 == 0) {
            ASSERT_EQ(Installation().Patient()->Save(), S_OK);
        }
    }
    ASSERT_EQ(Installation().Patient()->Save(), S_OK);
}

class ReportRanges : public GraphFixture {
protected:
    // The report's trend chart; null without one.
    static const CChartTrend* Trend(const platform::ui::ControlSite& site)
    {
        CChartSet* set = ChartSet(site);
        for (int n = 0; set && n < set->GetNumCharts(); ++n)
            if (const auto* trend = dynamic_cast<const CChartTrend*>(set->GetChart(n))) return trend;
        return nullptr;
    }
    static const CoStatsStandard* Standard(const platform::ui::ControlSite& site)
    {
        for (platform::ui::ControlSite* table : Tables(site))
            if (const auto* standard = Control<CoStatsStandard, VELSTATISTICSLib::IStatsStandard>(table))
                return standard;
        return nullptr;
    }
    static std::vector<std::vector<std::string>> Cells(const CoStatsStandard& stats)
    {
        std::vector<std::vector<std::string>> rows(5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 10; ++c) rows[r].push_back(stats.StandardTable().Cell(r, c).text);
        return rows;
    }
    // A report of `clsid` given the patient and `range` before the host's first update.
    platform::ui::ControlSite& Ranged(REFCLSID clsid, VELORVIADATALib::_E_DATE_RANGE range, DATE start = 0,
                                      DATE end = 0)
    {
        platform::ui::ControlSite& site = Host(clsid);
        EXPECT_EQ(As<IOrvReport>(site)->put_MetaPatient(Installation().Patient()), S_OK);
        EXPECT_EQ(As<IOrvReportSettings>(site)->PutDateRange(range, start, end), S_OK);
        EXPECT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
        QApplication::processEvents();
        return site;
    }
};

// The past hours as the store reads them: whole hours up to the last one
// begun, not the selection's whole days.
struct WindowCase {
    const char* name;
    DATE now;
    VELORVIADATALib::_E_DATE_RANGE range;
    DATE from, to;
    int stepKind;
    int days;
    DATE reading; // one inside the window, so that the days are worked out
};

TEST_F(ReportRanges, ThePastHoursAreLaidOutOnTheStoresWindow)
{
    const WindowCase cases[] = {
        {"past 24 hours at 14:37", MakeDate(2027, 2, 14, 14, 37, 20), VELORVIADATALib::DATERANGE_PAST_24_HR,
         MakeDate(2027, 2, 13, 15), MakeDate(2027, 2, 14, 14, 59, 59), 0, 2, MakeDate(2027, 2, 14, 10)},
        {"past 48 hours at 00:00:30", MakeDate(2027, 2, 16, 0, 0, 30), VELORVIADATALib::DATERANGE_PAST_48_HR,
         MakeDate(2027, 2, 14), MakeDate(2027, 2, 15, 23, 59, 59), 1, 2, MakeDate(2027, 2, 15, 10)},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddReadings({{c.reading, 120}});
        platform::sys::ScopedClock now(c.now);
        platform::ui::ControlSite& site = Ranged(CLSID_CoTrendReport, c.range);
        const CChartTrend* trend = Trend(site);
        ASSERT_NE(trend, nullptr);
        const CChartTimeRange& range = trend->GetTimeRange();
        EXPECT_NEAR(DATE(range.GetFrom()), c.from, kSecond / 2);
        EXPECT_NEAR(DATE(range.GetTo()), c.to, kSecond / 2);
        EXPECT_EQ(range.GetStepKind(), c.stepKind);
        EXPECT_EQ(trend->GetData().GetTotalDayStats(), c.days);
    }
}

// The four cases seen: a reading of 104 on a range's first or last second
// with one of 103 on its day; the day's average is 103.5 only when both count.
struct EdgeCase {
    const char* name;
    DATE now;
    VELORVIADATALib::_E_DATE_RANGE range;
    DATE start, end; // of a chosen range
    DATE edge, other;
};

TEST_F(ReportRanges, ReadingsOnTheFirstAndLastSecondAreOnTheChartAndInTheirDay)
{
    const EdgeCase cases[] = {
        {"past 24 hours at 14:37:20, a reading at 15:00:00 the day before", MakeDate(2027, 3, 14, 14, 37, 20),
         VELORVIADATALib::DATERANGE_PAST_24_HR, 0, 0, MakeDate(2027, 3, 13, 15), MakeDate(2027, 3, 13, 20)},
        {"past 24 hours at 14:00:30, a reading at 13:59:59", MakeDate(2027, 4, 14, 14, 0, 30),
         VELORVIADATALib::DATERANGE_PAST_24_HR, 0, 0, MakeDate(2027, 4, 14, 13, 59, 59), MakeDate(2027, 4, 14, 12)},
        {"past 7 days, a reading at 23:59:59 today", MakeDate(2027, 5, 14, 9), VELORVIADATALib::DATERANGE_PAST_7_DAYS,
         0, 0, MakeDate(2027, 5, 14, 23, 59, 59), MakeDate(2027, 5, 14, 12)},
        {"a chosen range, a reading at 23:59:59 of its last day", MakeDate(2027, 7, 1),
         VELORVIADATALib::DATERANGE_RANGE, MakeDate(2027, 6, 10), MakeDate(2027, 6, 12),
         MakeDate(2027, 6, 12, 23, 59, 59), MakeDate(2027, 6, 12, 12)},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddReadings({{c.edge, 104}, {c.other, 103}});
        platform::sys::ScopedClock now(c.now);
        platform::ui::ControlSite& site = Ranged(CLSID_CoTrendReport, c.range, c.start, c.end);
        const CChartTrend* trend = Trend(site);
        ASSERT_NE(trend, nullptr);
        const CDataSequential& data = trend->GetData();
        EXPECT_EQ(data.GetTotalPoints(), 2);
        for (const CDataSequential::S_DATA_POINT& point : data.GetData()) {
            EXPECT_GT(point.x, trend->GetTimeRange().GetMin() - 1e-9);
            EXPECT_LT(point.x, trend->GetTimeRange().GetMax());
        }
        const COleDateTime edgeDay(std::floor(c.edge));
        bool found = false;
        for (const CDataSequential::S_DAY_STAT& day : data.GetDayStats())
            if (day.day == edgeDay) {
                found = true;
                EXPECT_TRUE(day.hasData);
                EXPECT_DOUBLE_EQ(day.average, 103.5);
            }
        EXPECT_TRUE(found);
        const CoStatsStandard* stats = Standard(site);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->StandardTable().Cell(0, 9).text, "2");
        EXPECT_EQ(stats->StandardTable().Cell(2, 6).text, "103.5");
    }
}

// 3,700 days from 1 January 2001 of eleven readings each: 40, 60, 60, six
// of 100 and two of 200 mg/dL. n = 40,700, sum 1,160 a day (mean 105.45),
// squares 148,800 a day, so the deviation is sqrt(3,700 x (148,800 -
// 1,160^2 / 11) / 40,699) = 49.06; bands 7,400 above, 22,200 within, 7,400
// below and 3,700 hypo (18.2, 54.5, 18.2 and 9.1 %).
constexpr int kLongDays = 3700;
const DATE kLongFirst = MakeDate(2001, 1, 1);

void AddTenYears()
{
    static bool added = false;
    if (added) return;
    const double values[] = {40, 60, 60, 100, 100, 100, 100, 100, 100, 200, 200};
    std::vector<std::pair<DATE, double>> readings;
    for (int day = 0; day < kLongDays; ++day)
        for (int i = 0; i < 11; ++i) readings.emplace_back(kLongFirst + day + (7 + i) / 24.0, values[i]);
    AddReadings(readings);
    added = true;
}

const std::vector<std::vector<std::string>> kTenYears = {
    {"Blood Glucose Statistics", "", "Number", "Percent", "", "Highest (mg/dL)", "200", "", "Number of Tests", "40700"},
    {"Above Target", "Above 180 mg/dL", "7400", "18.2%", "", "Lowest (mg/dL)", "40", "", "Tests per Day", "11.0"},
    {"Within Target", "70 - 180 mg/dL", "22200", "54.5%", "", "Average (mg/dL)", "105.5", "", "Standard Deviation",
     "49.1"},
    {"Below Target", "50 - 69 mg/dL", "7400", "18.2%", "", "HI Readings", "0", "", "", ""},
    {"Hypo", "Below 50 mg/dL", "3700", "9.1%", "", "LO Readings", "0", "", "", ""},
};

struct LongCase {
    const char* name;
    CLSID clsid;
};

TEST_F(ReportRanges, MoreThan32767ReadingsAreCountedInFullAfterAnotherRange)
{
    AddTenYears();
    const LongCase cases[] = {
        {"trend", CLSID_CoTrendReport},
        {"average week", CLSID_CoAverageWeekReport},
        {"one-page summary", CLSID_CoOnePageSummaryReport},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        // First the fixture's past 30 days (240 readings), then the ten years.
        platform::ui::ControlSite& site = Shown(c.clsid, VELORVIADATALib::DATERANGE_PAST_30_DAYS);
        const CoStatsStandard* stats = Standard(site);
        ASSERT_NE(stats, nullptr);
        ASSERT_EQ(stats->StandardTable().Cell(0, 9).text, "240");
        ASSERT_EQ(As<IOrvReportSettings>(site)->PutDateRange(VELORVIADATALib::DATERANGE_RANGE, kLongFirst,
                                                             kLongFirst + kLongDays - 1),
                  S_OK);
        EXPECT_EQ(Cells(*stats), kTenYears);
    }
}

TEST_F(ReportRanges, TheAverageWeeksColumnsCountTheirWeekdaysOfTheTenYearsInFull)
{
    AddTenYears();
    platform::ui::ControlSite& site =
        Ranged(CLSID_CoAverageWeekReport, VELORVIADATALib::DATERANGE_RANGE, kLongFirst, kLongFirst + kLongDays - 1);
    const auto tables = Tables(site);
    ASSERT_EQ(tables.size(), 2u);
    const auto* columns = Control<CoStatsColumn, VELSTATISTICSLib::IStatsColumn>(tables[0]);
    ASSERT_NE(columns, nullptr);
    // 3,700 days are 528 weeks and 4 days, from a Monday: Monday to Thursday have 529 days.
    std::vector<std::string> tests, averages;
    for (int c = 1; c <= 7; ++c) {
        tests.push_back(columns->ColumnTable().Cell(0, c).text);
        averages.push_back(columns->ColumnTable().Cell(1, c).text);
    }
    EXPECT_EQ(tests, (std::vector<std::string>{"5819", "5819", "5819", "5819", "5808", "5808", "5808"}));
    EXPECT_EQ(averages, std::vector<std::string>(7, "105.5"));
}

TEST_F(ReportRanges, AReportWhoseReadingsCannotBeReadShowsNoOtherRangesNumbersAndSaysSo)
{
    for (CLSID clsid : {CLSID_CoTrendReport, CLSID_CoAverageWeekReport, CLSID_CoOnePageSummaryReport}) {
        SCOPED_TRACE(platform::com::GuidToString(clsid));
        platform::ui::ControlSite& site = Shown(clsid, VELORVIADATALib::DATERANGE_PAST_30_DAYS);
        const CoStatsStandard* stats = Standard(site);
        ASSERT_NE(stats, nullptr);
        ASSERT_EQ(stats->StandardTable().Cell(0, 9).text, "240");
        ComPtr<IUnknown> unreadable(new graph_testing::UnreadablePatient(Installation().Patient()));
        EXPECT_EQ(As<IOrvReport>(site)->put_MetaPatient(unreadable.Get()), S_OK);
        QApplication::processEvents();
        // Neither the chart nor a table shows the numbers of before; the tables say why.
        ASSERT_NE(ChartSet(site), nullptr);
        EXPECT_TRUE(ChartSet(site)->isHidden());
        for (platform::ui::ControlSite* table : Tables(site)) {
            const CStatsControl* control = Control<CoStatsStandard, VELSTATISTICSLib::IStatsStandard>(table);
            if (!control) control = Control<CoStatsColumn, VELSTATISTICSLib::IStatsColumn>(table);
            if (!control) continue; // the summary's scroll bar
            EXPECT_TRUE(control->Table().Unavailable());
        }
        EXPECT_EQ(stats->StandardTable().Cell(0, 9).text, "");
        // The patient readable again: chart and numbers are back.
        EXPECT_EQ(As<IOrvReport>(site)->put_MetaPatient(Installation().Patient()), S_OK);
        QApplication::processEvents();
        EXPECT_FALSE(ChartSet(site)->isHidden());
        EXPECT_FALSE(stats->StandardTable().Unavailable());
        EXPECT_EQ(stats->StandardTable().Cell(0, 9).text, "240");
    }
}

// A chosen range of more than two years that ends on 31 December 9999.
TEST_F(ReportRanges, TrendsEndingInTheYear9999AreLaidOut)
{
    for (CLSID clsid : {CLSID_CoTrendReport, CLSID_CoOnePageSummaryReport}) {
        SCOPED_TRACE(platform::com::GuidToString(clsid));
        platform::ui::ControlSite& site =
            Ranged(clsid, VELORVIADATALib::DATERANGE_RANGE, MakeDate(9990, 1, 1), MakeDate(9999, 12, 31));
        const CChartTrend* trend = Trend(site);
        ASSERT_NE(trend, nullptr);
        const CChartTimeRange& range = trend->GetTimeRange();
        EXPECT_TRUE(range.IsValid());
        EXPECT_EQ(range.GetStepKind(), 8);
        ASSERT_EQ(range.GetLabels().size(), 11u);
        EXPECT_EQ(range.GetLabels().front(), "9990");
        EXPECT_EQ(range.GetLabels()[9], "9999");
        const CoStatsStandard* stats = Standard(site);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->StandardTable().Cell(0, 9).text, "0");
    }
}

} // namespace
