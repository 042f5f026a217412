// The average-week report hosted on the fixture patient: the column
// statistics per weekday between the chart and the standard statistics,
// lined up under the chart's plot area.
#include "GraphFixture.h"

#include "reports/statistics/src/CoStatsColumn.h"
#include "reports/statistics/src/CoStatsStandard.h"

#include "VelReport/CChartSet.h"

#include <QApplication>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

using AverageWeekReport = GraphFixture;

TEST_F(AverageWeekReport, At503PixelsTheWeekdayColumnsStartAt63And60Wide)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageWeekReport, DATERANGE_PAST_7_DAYS, 503);
    const auto tables = Tables(site);
    ASSERT_EQ(tables.size(), 2u);
    const auto* columns = Control<CoStatsColumn, VELSTATISTICSLib::IStatsColumn>(tables[0]);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->ColumnTable().GetPlacement(false).start, 63);
    EXPECT_EQ(columns->ColumnTable().GetPlacement(false).width, 60);
}

TEST_F(AverageWeekReport, TheColumnTableLiesBetweenTheChartAndTheStandardTable)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageWeekReport, DATERANGE_PAST_7_DAYS);
    const auto tables = Tables(site);
    ASSERT_EQ(tables.size(), 2u);
    // At 600 pixels high: the standard table 530 to 595, the column table 495 to 525.
    EXPECT_EQ(tables[1]->geometry(), QRect(0, 530, 800, 65));
    EXPECT_EQ(tables[0]->geometry(), QRect(0, 495, 800, 30));
    ASSERT_NE(ChartSet(site), nullptr);
    EXPECT_EQ(ChartSet(site)->geometry(), QRect(0, 0, 800, 495));
    // The past 7 days end on a Monday: one whole fixture week, seven weekday columns of 8 tests each.
    const auto* columns = Control<CoStatsColumn, VELSTATISTICSLib::IStatsColumn>(tables[0]);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->ColumnTable().ValueColumns(), 7u);
    const auto* standard = Control<CoStatsStandard, VELSTATISTICSLib::IStatsStandard>(tables[1]);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->StandardTable().Cell(0, 9).text, "56");
}

} // namespace
