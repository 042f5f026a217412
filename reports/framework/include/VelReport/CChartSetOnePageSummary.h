#pragma once
// The one-page summary's chart set: up to three graphs one above the other,
// each of the type the user chose for its place (trend, average day,
// average week, target range, hypo readings). Every present graph gets a
// horizontal slot of equal height; single-chart graphs fill their slot, the
// target-range graph fills it with three pies, the hypo graph with two. Each
// graph's title is shown on its first chart.
#include "VelGraphReports/VelGraphReports.h"
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/ProfileRecords.h"
#include "VelReport/CChartSet.h"
#include "VelReport/CChartTimeRange.h"
#include "VelReport/CData.h"
#include "VelReport/S_TIME_BLOCK_DATA.h"

#include <array>
#include <cstdint>
#include <string>

class CChartSetOnePageSummary : public CChartSet {
public:
    static constexpr int NUM_PLACES = 3;
    // With two or three graphs the charts are laid out over this many pixels
    // per graph, unless they share the visible height (below).
    static constexpr int GRAPH_HEIGHT = 350;
    // Two or three graphs that do not fit the screen at GRAPH_HEIGHT each but
    // do at this many pixels share the height the screen shows.
    static constexpr int MIN_SHARED_HEIGHT = 250;

    // The description of one graph, as the summary report fills it from its
    // settings and report model.
    struct S_GRAPH_INFO {
        S_GRAPH_INFO();
        VELGRAPHREPORTSLib::_E_GRAPH_TYPE graphType = VELGRAPHREPORTSLib::GT_NONE;
        std::string title;
        // Must stay valid while the set may be rendered.
        S_RAW_DATA records;
        VELMETAPATIENTLib::_S_TARGET_INFO target{};
        std::string* insulinAbbrevs = nullptr; // 24 texts, or null
        CChartTimeRange timeRange;             // the trend graph's time axis
        VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE settingsType = VELGRIDREPORTSLib::SDT_INDIVIDUAL;
        S_TIME_BLOCK_DATA* timeBlocks = nullptr;
        VELMETAPATIENTLib::_S_WORKDAYS workdays{};
        VELGRIDREPORTSLib::_E_COMPARE_TYPE compare = VELGRIDREPORTSLib::CT_BEFOREMEALS_V_AFTERMEALS;
    };

    // The three places in order from the top; a place of GT_NONE (or a
    // type the summary does not know) takes no room.
    explicit CChartSetOnePageSummary(const std::array<S_GRAPH_INFO, NUM_PLACES>& graphs);

    void ChartSetLayout(int cx, int cy) override;

    int GetGraphCount() const { return graphCount_; }
    // The height the screen shows of the set at once (0, as on paper: not
    // known); lays the charts out again when it changes the layout.
    void SetVisibleHeight(int height);
    // Whether the graphs share the visible height instead of GRAPH_HEIGHT each,
    // so that none runs under what lies below the set.
    bool SharesVisibleHeight() const;
    // The graph type of each place, as the set was built.
    const std::array<VELGRAPHREPORTSLib::_E_GRAPH_TYPE, NUM_PLACES>& GetGraphTypes() const { return graphTypes_; }
    // The title shown on the first chart of the k-th present graph (from 0).
    const std::string& GetGraphTitle(int k) const { return graphs_[static_cast<std::size_t>(k)].title; }

protected:
    // Each adds the charts of one graph; `ordinal` is its place among the
    // present graphs (1 to count).
    void ConstructTrend(const S_GRAPH_INFO& info, int ordinal, int count);
    void ConstructAverageDay(const S_GRAPH_INFO& info, int ordinal, int count);
    void ConstructAverageWeek(const S_GRAPH_INFO& info, int ordinal, int count);
    void ConstructTargetRange(const S_GRAPH_INFO& info, int ordinal, int count);
    void ConstructHypomeasurements(const S_GRAPH_INFO& info, int ordinal, int count);

    // The graph's slot as fractions of the set; the last graph reaches the
    // bottom.
    static CQRect<double> CalculateChartPos(int ordinal, int count);
    // Pie 1: the before/after-meal pie in the upper half of the slot; any
    // other: the time-block pie below it.
    static CQRect<double> CalculateHypoChartPos(int ordinal, int count, int pie);
    // Pie 1: all readings over the upper band; pie 2 and any other: the left
    // and right half of the lower band.
    static CQRect<double> CalculateRangeChartPos(int ordinal, int count, int pie);

private:
    // What one present graph added: its title and its charts' indices.
    struct Graph {
        std::string title;
        int firstChart = 0;
        int chartCount = 0;
    };

    // Opens graph `ordinal`'s entry: its title, and its charts start at the
    // next chart added.
    Graph& BeginGraph(int ordinal, std::string title);
    void AddGraphChart(int ordinal, CWndChart* chart, CQRect<double> position);
    void LayOutSingleTargetRange(int cx, int cy);

    std::array<VELGRAPHREPORTSLib::_E_GRAPH_TYPE, NUM_PLACES> graphTypes_{};
    std::array<Graph, NUM_PLACES> graphs_;
    std::int16_t graphCount_ = 0;
    bool firstIsTargetRange_ = false;
    int visibleHeight_ = 0;
};
