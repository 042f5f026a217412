/*
 * Puts several graphs of different kinds on one page, stacked from top to bottom. The constructor
 * first counts the graphs, because each position depends on the count, and then builds them in
 * slot order under ordinals that start at 1. BeginGraph and AddGraphChart record which run of
 * charts belongs to which graph, and ChartSetLayout uses those records to set the titles.
 * SetVisibleHeight may make two or three graphs share the visible height in place of their full
 * one.
 */
#include "VelReport/CChartSetOnePageSummary.h"

#include "VelReport/CChartSetAverageDay.h"
#include "VelReport/CChartSetAverageWeek.h"
#include "VelReport/CChartSetHypoMeasurements.h"
#include "VelReport/CChartSetTargetRange.h"
#include "VelReport/CChartSetTrend.h"
#include "VelReport/VelReport.h"

#include <algorithm>

using namespace VELGRAPHREPORTSLib;

namespace {

constexpr std::uint32_t c_allReadingsTitle = 153;
constexpr std::uint32_t c_hypoMealsTitle = 156;

// Relies on the graph types being consecutive enum values. The range must cover the same types as
// the switch in the constructor, or the ordinals would not match graphCount_.
bool IsGraph(_E_GRAPH_TYPE type) { return type >= GT_TREND && type <= GT_HYPO_MEASUREMENTS; }

// The top and bottom of a graph's two bands (upper, lower) by graph count
// (1 to 3) and ordinal; an ordinal past the count takes the last slot.
struct Bands {
    double top;
    double split;
    double bottom;
};

// A count other than 2 or 3 reads the one-graph row. Ordinal 2 of 3 reads table[2][1], which is
// 0.3333, 0.5, 0.6666 in c_hypoBands.
Bands BandsOf(const Bands (&table)[3][3], int ordinal, int count)
{
    const int c = count == 3 || count == 2 ? count : 1;
    const int o = ordinal >= 1 && ordinal < c ? ordinal : c;
    return table[c - 1][o - 1];
}

// Row c - 1 holds the slots of c graphs.
constexpr Bands c_hypoBands[3][3] = {{{0, 0.5, 1}, {}, {}},
                                     {{0, 0.25, 0.5}, {0.5, 0.75, 1}, {}},
                                     {{0, 0.1667, 0.3333}, {0.3333, 0.5, 0.6666}, {0.6666, 0.8333, 1}}};
// A slot's bottom equals the next slot's top, so the graphs meet without a gap. The split lies
// below the middle to give the large pie more height than the two beneath it.
constexpr Bands c_rangeBands[3][3] = {{{0, 0.8, 1}, {}, {}},
                                      {{0, 0.31, 0.5}, {0.5, 0.81, 1}, {}},
                                      {{0, 0.21, 0.3333}, {0.3333, 0.5433, 0.6666}, {0.6666, 0.8766, 1}}};

} // namespace

// With DATERANGE_NONE the CChartTimeRange constructor lays out no axis, so an unused slot costs no
// label work.
CChartSetOnePageSummary::S_GRAPH_INFO::S_GRAPH_INFO()
    : timeRange(1033, VELORVIADATALib::DATERANGE_NONE, COleDateTime(), COleDateTime())
{
}

CChartSetOnePageSummary::CChartSetOnePageSummary(const std::array<S_GRAPH_INFO, NUM_PLACES>& graphs)
{
    for (std::size_t k = 0; k < graphs.size(); ++k) {
        graphTypes_[k] = graphs[k].graphType;
        if (IsGraph(graphTypes_[k])) ++graphCount_;
    }
    firstIsTargetRange_ = graphTypes_[0] == GT_TARGET_RANGE;
    // Only graphs advance the ordinal, so a slot without one leaves no hole: graphs in the first
    // and third slots become 1 of 2 and 2 of 2.
    int ordinal = 0;
    for (const S_GRAPH_INFO& graph : graphs) {
        switch (graph.graphType) {
        case GT_TREND: ConstructTrend(graph, ++ordinal, graphCount_); break;
        case GT_AVERAGE_DAY: ConstructAverageDay(graph, ++ordinal, graphCount_); break;
        case GT_AVERAGE_WEEK: ConstructAverageWeek(graph, ++ordinal, graphCount_); break;
        case GT_TARGET_RANGE: ConstructTargetRange(graph, ++ordinal, graphCount_); break;
        case GT_HYPO_MEASUREMENTS: ConstructHypomeasurements(graph, ++ordinal, graphCount_); break;
        default: break;
        }
    }
}

// Must run before the graph's first AddGraphChart, because firstChart is the number of charts
// added so far. One graph has to be finished before the next begins, or their runs of charts would
// mix.
CChartSetOnePageSummary::Graph& CChartSetOnePageSummary::BeginGraph(int ordinal, std::string title)
{
    Graph& graph = graphs_[static_cast<std::size_t>(ordinal - 1)];
    graph.title = std::move(title);
    graph.firstChart = GetNumCharts();
    graph.chartCount = 0;
    return graph;
}

void CChartSetOnePageSummary::AddGraphChart(int ordinal, CWndChart* chart, CQRect<double> position)
{
    // The trend and average-week makers return null for a settings type they don't draw. The graph
    // then keeps chartCount 0 and its place on the page stays empty.
    if (!chart) return;
    AddChart(chart, position);
    ++graphs_[static_cast<std::size_t>(ordinal - 1)].chartCount;
}

void CChartSetOnePageSummary::ConstructTrend(const S_GRAPH_INFO& info, int ordinal, int count)
{
    BeginGraph(ordinal, info.title);
    // The maker wants a non-const pointer and info is const, hence the local copy.
    S_RAW_DATA records = info.records;
    AddGraphChart(ordinal,
                  CChartSetTrend::MakeChart(&records, info.insulinAbbrevs, info.target.dLowLevel,
                                            info.target.dHighLevel, info.target.dHypoLevel, info.timeRange,
                                            info.settingsType)
                      .release(),
                  CalculateChartPos(ordinal, count));
}

void CChartSetOnePageSummary::ConstructAverageDay(const S_GRAPH_INFO& info, int ordinal, int count)
{
    BeginGraph(ordinal, info.title);
    S_RAW_DATA records = info.records;
    AddGraphChart(ordinal,
                  CChartSetAverageDay::MakeChart(&records, info.timeBlocks, info.target, info.insulinAbbrevs,
                                                 info.settingsType)
                      .release(),
                  CalculateChartPos(ordinal, count));
}

void CChartSetOnePageSummary::ConstructAverageWeek(const S_GRAPH_INFO& info, int ordinal, int count)
{
    BeginGraph(ordinal, info.title);
    S_RAW_DATA records = info.records;
    AddGraphChart(ordinal,
                  CChartSetAverageWeek::MakeChart(&records, info.insulinAbbrevs, info.target, info.settingsType)
                      .release(),
                  CalculateChartPos(ordinal, count));
}

void CChartSetOnePageSummary::ConstructTargetRange(const S_GRAPH_INFO& info, int ordinal, int count)
{
    // The layout puts this title on the graph's first pie, so the second line repeats the string
    // that MakePie gives pie 0.
    BeginGraph(ordinal, info.title + "\r\n" + VelReport::LoadString(c_allReadingsTitle));
    S_RAW_DATA records = info.records;
    // Positions count the pies from 1, MakePie counts them from 0.
    for (int pie = 1; pie <= 3; ++pie)
        AddGraphChart(ordinal,
                      CChartSetTargetRange::MakePie(&records, pie - 1, info.compare, info.workdays, info.target)
                          .release(),
                      CalculateRangeChartPos(ordinal, count, pie));
}

void CChartSetOnePageSummary::ConstructHypomeasurements(const S_GRAPH_INFO& info, int ordinal, int count)
{
    BeginGraph(ordinal, info.title + "\r\n" + VelReport::LoadString(c_hypoMealsTitle));
    S_RAW_DATA records = info.records;
    AddGraphChart(ordinal, CChartSetHypoMeasurements::MakeMealsPie(&records, info.target).release(),
                  CalculateHypoChartPos(ordinal, count, 1));
    AddGraphChart(ordinal,
                  CChartSetHypoMeasurements::MakeTimeBlockPie(&records, info.timeBlocks, info.target).release(),
                  CalculateHypoChartPos(ordinal, count, 2));
}

CQRect<double> CChartSetOnePageSummary::CalculateChartPos(int ordinal, int count)
{
    // The integer division cuts a third to 0.3333, so graph 2 of 3 runs from 0.3333 to 0.6666. The
    // last graph ends at exactly 1.0 to take up the remainder. The count must not be zero.
    const double step = (10000 / count) * 0.0001;
    return {0, (ordinal - 1) * step, 1, ordinal == count ? 1.0 : ordinal * step};
}

CQRect<double> CChartSetOnePageSummary::CalculateHypoChartPos(int ordinal, int count, int pie)
{
    const Bands bands = BandsOf(c_hypoBands, ordinal, count);
    return pie == 1 ? CQRect<double>{0, bands.top, 1, bands.split} : CQRect<double>{0, bands.split, 1, bands.bottom};
}

// Pie 1 spans the full width of the upper band; pies 2 and 3 halve the lower band between them.
CQRect<double> CChartSetOnePageSummary::CalculateRangeChartPos(int ordinal, int count, int pie)
{
    const Bands bands = BandsOf(c_rangeBands, ordinal, count);
    if (pie == 1) return {0, bands.top, 1, bands.split};
    if (pie == 2) return {0, bands.split, 0.5, bands.bottom};
    return {0.5, bands.split, 1, bands.bottom};
}

void CChartSetOnePageSummary::SetVisibleHeight(int height)
{
    // Read before visibleHeight_ changes, so that the test below can tell whether the graphs start
    // or stop sharing. While they don't share, a new visible height moves nothing and needs no
    // layout.
    const bool shared = SharesVisibleHeight();
    const int before = visibleHeight_;
    visibleHeight_ = std::max(height, 0);
    if (shared != SharesVisibleHeight() || (shared && before != visibleHeight_)) ChartSetLayout(width(), this->height());
}

bool CChartSetOnePageSummary::SharesVisibleHeight() const
{
    // Below the minimum the graphs would be too low to share the visible height, and from the full
    // height on they have no need to. In both cases ChartSetLayout uses GRAPH_HEIGHT for each
    // graph.
    return (graphCount_ == 2 || graphCount_ == 3) && visibleHeight_ >= MIN_SHARED_HEIGHT * graphCount_ &&
           visibleHeight_ < GRAPH_HEIGHT * graphCount_;
}

void CChartSetOnePageSummary::ChartSetLayout(int cx, int cy)
{
    if (graphCount_ == 1 && firstIsTargetRange_) {
        LayOutSingleTargetRange(cx, cy);
        return;
    }
    int height = cy;
    // With two or three graphs the page height comes from the graphs or the visible area, not from
    // the widget's height cy.
    if (graphCount_ == 2 || graphCount_ == 3) height = SharesVisibleHeight() ? visibleHeight_ : GRAPH_HEIGHT * graphCount_;
    for (int n = 0; n < GetNumCharts(); ++n) {
        const CQRect<double>& place = GetChartPos(n);
        const int left = static_cast<int>(cx * place.left);
        const int top = static_cast<int>(height * place.top);
        // Width and height are differences of cut edges, so neighbours touch: at height 1000 the
        // first of three graphs ends at 333, where the second begins.
        if (MoveChart(n, left, top, static_cast<int>(cx * place.right) - left,
                      static_cast<int>(height * place.bottom) - top))
            GetChart(n)->UpdateAnnotations();
    }
    // Each graph's title goes on the first chart the graph actually added.
    for (int k = 0; k < graphCount_; ++k) {
        const Graph& graph = graphs_[static_cast<std::size_t>(k)];
        // For a graph without charts, firstChart is the next graph's first chart or one past the
        // end, so it must not be used.
        if (graph.chartCount > 0) GetChart(graph.firstChart)->SetControlTitle(graph.title);
    }
}

// The row's top is cut downward, which rounds the row's height up: at 1010 by 800 the top is
// 592.95, cut to 592, and the row gets 208 pixels.
void CChartSetOnePageSummary::LayOutSingleTargetRange(int cx, int cy)
{
    // The group pies' row is 0.205 times the width high; the pies keep their
    // own titles.
    LayOutOverRow(cx, cy, static_cast<int>(cy - cx * 0.205));
}
