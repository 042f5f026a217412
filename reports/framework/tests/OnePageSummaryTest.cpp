// The one-page summary's set over three places: which charts each graph adds
// and where, the layout over 350 pixels per graph (or, for a target-range
// graph alone in the first place, the row of group pies by the width), and
// the graph titles on each graph's first chart.
#include "ChartSetReportData.h"
#include "FakeReportStores.h"

#include "VelReport/CChartBlockPie.h"
#include "VelReport/CChartBlockTimeBlocks.h"
#include "VelReport/CChartSetOnePageSummary.h"
#include "VelReport/VelReport.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace reporttest;
using namespace VELGRIDREPORTSLib;
using namespace VELGRAPHREPORTSLib;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using Info = CChartSetOnePageSummary::S_GRAPH_INFO;

namespace {

constexpr _S_TARGET_INFO kTarget{PARAM_BG, 180, 70, 60};

struct Place {
    _E_GRAPH_TYPE type;
    const char* title;
    _E_SETTINGS_DATA_TYPE settings = SDT_INDIVIDUAL;
};

struct Chart {
    CQRect<double> place;
    QRect geometry;
    // Shown over the chart after sizing: the text, then (after a line break
    // when there is text) the library string textId, if any.
    std::string title;
    std::uint32_t textId = 0;
};

struct SummaryCase {
    const char* name;
    std::array<Place, 3> places;
    int cx, cy;
    int graphCount;
    std::vector<Chart> charts;
};

std::string Text(std::uint32_t id) { return VelReport::LoadString(id); }

std::string Title(const Chart& chart)
{
    if (!chart.textId) return chart.title;
    return chart.title.empty() ? Text(chart.textId) : chart.title + "\r\n" + Text(chart.textId);
}

std::vector<SummaryCase> Cases()
{
    const double third = 0.3333, twoThirds = 0.6666;
    return {
        // Two present graphs: 700 pixels high whatever the window.
        {"trend, none, hypo",
         {{{GT_TREND, "Trend"}, {GT_NONE, "unused"}, {GT_HYPO_MEASUREMENTS, "Hypo"}}},
         600, 300, 2,
         {{{0, 0, 1, 0.5}, {0, 0, 600, 350}, "Trend"},
          {{0, 0.5, 1, 0.75}, {0, 350, 600, 175}, "Hypo", 156},
          {{0, 0.75, 1, 1}, {0, 525, 600, 175}, "", 157}}},
        {"three trends",
         {{{GT_TREND, "A"}, {GT_TREND, "B", SDT_RANGE}, {GT_TREND, "C"}}},
         500, 200, 3,
         {{{0, 0, 1, third}, {0, 0, 500, 349}, "A"},
          {{0, third, 1, twoThirds}, {0, 349, 500, 350}, "B"},
          {{0, twoThirds, 1, 1}, {0, 699, 500, 351}, "C"}}},
        // Alone in the first place: the group pies' row is 0.205 of the width
        // high and every pie keeps its own title.
        {"target range alone first",
         {{{GT_TARGET_RANGE, "Range"}, {GT_NONE, ""}, {GT_NONE, ""}}},
         600, 400, 1,
         {{{0, 0, 1, 0.8}, {0, 0, 600, 277}, "", 153},
          {{0, 0.8, 0.5, 1}, {0, 277, 300, 123}, "", 154},
          {{0.5, 0.8, 1, 1}, {300, 277, 300, 123}, "", 155}}},
        {"target range alone second",
         {{{GT_NONE, ""}, {GT_TARGET_RANGE, "Range"}, {GT_NONE, ""}}},
         600, 400, 1,
         {{{0, 0, 1, 0.8}, {0, 0, 600, 320}, "Range", 153},
          {{0, 0.8, 0.5, 1}, {0, 320, 300, 80}, "", 154},
          {{0.5, 0.8, 1, 1}, {300, 320, 300, 80}, "", 155}}},
        {"target range in a summary of two",
         {{{GT_AVERAGE_WEEK, "Week"}, {GT_TARGET_RANGE, "Range"}, {GT_NONE, ""}}},
         600, 400, 2,
         {{{0, 0, 1, 0.5}, {0, 0, 600, 350}, "Week"},
          {{0, 0.5, 1, 0.81}, {0, 350, 600, 217}, "Range", 153},
          {{0, 0.81, 0.5, 1}, {0, 567, 300, 133}, "", 154},
          {{0.5, 0.81, 1, 1}, {300, 567, 300, 133}, "", 155}}},
        // A trend of another settings type adds no chart; the later graphs'
        // titles stay on their own charts.
        {"trend of another settings type",
         {{{GT_TREND, "Trend", static_cast<_E_SETTINGS_DATA_TYPE>(2)}, {GT_AVERAGE_DAY, "Day"},
           {GT_HYPO_MEASUREMENTS, "Hypo"}}},
         400, 300, 3,
         {{{0, third, 1, twoThirds}, {0, 349, 400, 350}, "Day"},
          {{0, twoThirds, 1, 0.8333}, {0, 699, 400, 175}, "Hypo", 156},
          {{0, 0.8333, 1, 1}, {0, 874, 400, 176}, "", 157}}},
        // A place of a type the summary does not know takes no room.
        {"unknown graph type",
         {{{static_cast<_E_GRAPH_TYPE>(9), "Nine"}, {GT_AVERAGE_DAY, "Day"}, {GT_NONE, ""}}},
         400, 300, 1,
         {{{0, 0, 1, 1}, {0, 0, 400, 300}, "Day"}}},
    };
}

class OnePageSummary : public testing::TestWithParam<SummaryCase> {
protected:
    void SetUp() override { UseFakeStores(); }
    std::array<Info, 3> Graphs(const std::array<Place, 3>& places)
    {
        std::array<Info, 3> graphs;
        for (std::size_t k = 0; k < graphs.size(); ++k) {
            graphs[k].graphType = places[k].type;
            graphs[k].title = places[k].title;
            graphs[k].settingsType = places[k].settings;
            graphs[k].records = data.raw;
            graphs[k].target = kTarget;
            graphs[k].timeRange = data.range;
            graphs[k].timeBlocks = &data.timeBlocks;
        }
        return graphs;
    }
    const bool appReady_ = [] {
        beacon_testing::EnsureWidgetApplication();
        return true;
    }();
    ReportData data;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

TEST_P(OnePageSummary, PlacesItsGraphsAndTitlesTheirFirstCharts)
{
    const SummaryCase& c = GetParam();
    CChartSetOnePageSummary set(Graphs(c.places));
    EXPECT_EQ(set.GetGraphCount(), c.graphCount);
    ASSERT_EQ(set.GetNumCharts(), static_cast<int>(c.charts.size()));
    ASSERT_EQ(set.Create(nullptr), 1);
    ASSERT_EQ(set.Render(), 0);
    set.resize(c.cx, c.cy);
    for (int n = 0; n < set.GetNumCharts(); ++n) {
        SCOPED_TRACE(n);
        const Chart& expected = c.charts[static_cast<std::size_t>(n)];
        const CQRect<double>& place = set.GetChartPos(n);
        EXPECT_NEAR(place.left, expected.place.left, 1e-9);
        EXPECT_NEAR(place.top, expected.place.top, 1e-9);
        EXPECT_NEAR(place.right, expected.place.right, 1e-9);
        EXPECT_NEAR(place.bottom, expected.place.bottom, 1e-9);
        EXPECT_EQ(set.GetChart(n)->geometry(), expected.geometry);
        EXPECT_EQ(set.GetIChart(n)->Title(), Title(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePageSummary, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SummaryCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(OnePageSummary, AverageDayGraphBuildsForEverySettingsType)
{
    CChartSetOnePageSummary set(
        Graphs({{{GT_AVERAGE_DAY, "Day", static_cast<_E_SETTINGS_DATA_TYPE>(2)}, {GT_NONE, ""}, {GT_NONE, ""}}}));
    ASSERT_EQ(set.GetNumCharts(), 1);
    EXPECT_TRUE(dynamic_cast<CChartBlockTimeBlocks&>(*set.GetChart(0)).IsRangeMode());
}

TEST_F(OnePageSummary, TitlesComeBackOnEverySizingAfterARender)
{
    CChartSetOnePageSummary set(Graphs({{{GT_TARGET_RANGE, "Range"}, {GT_TREND, "Trend"}, {GT_NONE, ""}}}));
    ASSERT_EQ(set.Create(nullptr), 1);
    ASSERT_EQ(set.Render(), 0);
    set.resize(600, 700);
    ASSERT_EQ(set.GetIChart(0)->Title(), "Range\r\n" + Text(153));
    // A render puts the pie's own title back; the next sizing the graph's.
    ASSERT_EQ(set.Render(), 0);
    EXPECT_EQ(set.GetIChart(0)->Title(), Text(153));
    set.resize(640, 700);
    EXPECT_EQ(set.GetIChart(0)->Title(), "Range\r\n" + Text(153));
    EXPECT_EQ(set.GetIChart(3)->Title(), "Trend");
}

} // namespace
