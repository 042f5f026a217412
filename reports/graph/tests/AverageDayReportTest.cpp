// The average-day report hosted on the fixture patient: its time-block
// columns and its day filter.
#include "GraphFixture.h"

#include "reports/statistics/src/CoStatsColumn.h"
#include "reports/statistics/src/CoStatsStandard.h"

#include "VelReport/CChartSet.h"

#include <QApplication>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

using AverageDayReport = GraphFixture;

TEST_F(AverageDayReport, At503PixelsTheTimeBlockColumnsStartAt63And52Wide)
{
    // The last argument fixes the report's width, to which the expected start and width belong.
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageDayReport, DATERANGE_PAST_7_DAYS, 503);
    const auto tables = Tables(site);
    // An assertion, as tables[0] is indexed below and a wrong count has to end the test first.
    ASSERT_EQ(tables.size(), 2u);
    const auto* columns = Control<CoStatsColumn, VELSTATISTICSLib::IStatsColumn>(tables[0]);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->ColumnTable().GetPlacement(false).start, 63);
    EXPECT_EQ(columns->ColumnTable().GetPlacement(false).width, 52);
}

TEST_F(AverageDayReport, TheMondayFilterKeepsMondaysReadingsAndCountsOnlyMondays)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageDayReport, DATERANGE_PAST_30_DAYS);
    auto settings = As<IOrvReportSettings>(site);
    ASSERT_EQ(settings->put_DateRangeSubset(DATERANGE_MONDAY), S_OK);
    _E_DATE_RANGE filter{};
    ASSERT_EQ(settings->get_DateRangeSubset(&filter), S_OK);
    EXPECT_EQ(filter, DATERANGE_MONDAY);
    // Fetched after the filter is set, because a new filter can rebuild the report and leave
    // earlier pointers stale.
    const auto tables = Tables(site);
    ASSERT_EQ(tables.size(), 2u);
    // The standard statistics are the second table; the first holds the time-block columns checked
    // in the test above.
    const auto* standard = Control<CoStatsStandard, VELSTATISTICSLib::IStatsStandard>(tables[1]);
    ASSERT_NE(standard, nullptr);
    // Five Mondays of 8 readings in the 30 days to Monday 30 December; 8 a Monday.
    EXPECT_EQ(standard->StandardTable().Cell(0, 9).text, "40");
    // The average divides by the days that pass the filter: 40 / 5 = 8.0. Dividing by all 30 days
    // would give 1.3.
    EXPECT_EQ(standard->StandardTable().Cell(1, 9).text, "8.0");
    // The Monday's highest and lowest: 181 and 49.
    EXPECT_EQ(standard->StandardTable().Cell(0, 6).text, "181");
    EXPECT_EQ(standard->StandardTable().Cell(1, 6).text, "49");
}

TEST_F(AverageDayReport, TheSameFilterAgainRebuildsNothingButStillNotifiesAdornmentsThenLegend)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageDayReport, DATERANGE_PAST_7_DAYS);
    auto settings = As<IOrvReportSettings>(site);
    ASSERT_EQ(settings->put_DateRangeSubset(DATERANGE_MONDAY), S_OK);
    // Taken after the first put, which may rebuild the charts; only the repeated put is under
    // test.
    const CChartSet* before = ChartSet(site);
    // Attached after the first put as well, so the sink hears the notices of the second one alone.
    auto sink = Listen(site);
    ASSERT_EQ(settings->put_DateRangeSubset(DATERANGE_MONDAY), S_OK);
    EXPECT_EQ(ChartSet(site), before);
    // Comparing whole vectors checks the order too, and an extra or missing notice fails the test.
    EXPECT_EQ(sink->heard, (std::vector<DISPID>{4, 16}));
}

TEST_F(AverageDayReport, AValueThatIsNoDayFilterIsRefused)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageDayReport, DATERANGE_PAST_7_DAYS);
    auto settings = As<IOrvReportSettings>(site);
    // Monday and Sunday are each a valid filter, but joined they are no single day. The cast is
    // needed because | on the enum values gives an integer.
    EXPECT_EQ(settings->put_DateRangeSubset(static_cast<_E_DATE_RANGE>(DATERANGE_MONDAY | DATERANGE_SUNDAY)),
              E_INVALIDARG);
    _E_DATE_RANGE filter{};
    ASSERT_EQ(settings->get_DateRangeSubset(&filter), S_OK);
    // The refused value must leave the filter as it was; none was set before in this test, so it
    // is still DATERANGE_ALL.
    EXPECT_EQ(filter, DATERANGE_ALL);
}

} // namespace
