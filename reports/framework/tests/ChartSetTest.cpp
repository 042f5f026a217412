// The chart set base: places as fractions of an area, creating and rendering
// its charts together with legend bits that only accumulate, and layout on
// every resize, with a set whose layout places every chart at its fractions.
#include "FakeReportStores.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CChartBlockPieTargetRange.h"
#include "VelReport/CChartSet.h"
#include "VelReport/CChartTrendAllAvg.h"
#include "platform/sys/OleDate.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <vector>

using namespace reporttest;
using namespace VELGRIDREPORTSLib;
using VELMETAPATIENTLib::_S_REPORT_DATA;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using platform::gdi::CRect;

namespace {

// Places each chart at its own fractions.
class FractionSet : public CChartSet {
public:
    using CChartSet::AddChart;
    void ChartSetLayout(int cx, int cy) override
    {
        ++layouts;
        for (int n = 0; n < GetNumCharts(); ++n) PlaceChart(n, cx, cy);
    }
    int layouts = 0;
};

class ChartSetTest : public testing::Test {
protected:
    void SetUp() override { UseFakeStores(); }
    const bool appReady_ = [] {
        beacon_testing::EnsureWidgetApplication();
        return true;
    }();
};

TEST_F(ChartSetTest, CalcPositionTruncatesTheFractionsOfTheArea)
{
    FractionSet set;
    S_RAW_DATA raw{};
    for (CQRect<double> place : {CQRect<double>{0, 0.75, 0.5, 1}, CQRect<double>{0, 0, 1, 1}}) {
        auto* pie = new CChartBlockPieTargetRange;
        pie->Initialize(&raw, CDataBlockTargetRange::TRC_ALL, "", _S_TARGET_INFO{PARAM_BG, 180, 70, 60},
                        VELMETAPATIENTLib::_S_WORKDAYS{});
        set.AddChart(pie, place);
    }
    const struct {
        CRect area;
        int chart;
        CRect place;
    } cases[] = {{{0, 0, 301, 401}, 0, {0, 300, 150, 401}},
                 {{10, 20, 311, 421}, 0, {10, 320, 160, 421}},
                 {{0, 0, 301, 401}, 1, {0, 0, 301, 401}}};
    for (const auto& c : cases) EXPECT_EQ(set.CalcPosition(c.area, c.chart), c.place) << c.chart;
}

TEST_F(ChartSetTest, WithoutChartsCreatesRendersAndMovesNothing)
{
    FractionSet set;
    EXPECT_EQ(set.Create(nullptr), 1);
    EXPECT_EQ(set.Render(), 0);
    EXPECT_EQ(set.GetLegendElements(), 0);
    set.resize(300, 200);
    EXPECT_EQ(set.GetNumCharts(), 0);
}

TEST_F(ChartSetTest, ASecondRenderKeepsTheFirstRendersLegendBits)
{
    FractionSet set;
    std::vector<_S_REPORT_DATA> readings(1);
    readings[0].dtDateTime = platform::sys::MakeDate(2026, 5, 4, 12, 0, 0);
    readings[0].dValue = 120;
    readings[0].eMeterRange = MTRANGE_IN_RANGE;
    S_RAW_DATA raw{readings.data(), 1};
    auto* trend = new CChartTrendAllAvg;
    trend->Initialize(&raw, nullptr,
                      CChartTimeRange(2057, DATERANGE_RANGE, platform::sys::MakeDate(2026, 5, 4, 7, 30, 0),
                                      platform::sys::MakeDate(2026, 5, 5, 7, 30, 0)),
                      70, 180, 60);
    set.AddChart(trend, {0, 0, 0.5, 1});
    ASSERT_EQ(set.Create(nullptr), 1);
    ASSERT_EQ(set.Render(), 0);
    const long first = set.GetLegendElements();
    EXPECT_EQ(first & LO_BG_MEAS_PLOT, LO_BG_MEAS_PLOT);
    // The only reading turns HI: the second render draws no trend line.
    readings[0].eMeterRange = MTRANGE_HIGH_RANGE;
    ASSERT_EQ(set.Render(), 0);
    EXPECT_EQ(set.GetLegendElements(), first | LO_HI_BG_PLOT);
    // Sizing places the chart at its fractions.
    set.resize(400, 300);
    EXPECT_EQ(trend->geometry(), QRect(0, 0, 200, 300));
}

} // namespace
