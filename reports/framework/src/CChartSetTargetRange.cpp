/*
 * Shows one large pie of all readings over two smaller ones that compare a pair of groups, such as
 * before and after a meal. MakePie chooses each pie's modifier and title from a table indexed by
 * the compare type, and CChartSetOnePageSummary builds its target range graph with it too.
 */
#include "VelReport/CChartSetTargetRange.h"

#include "VelReport/VelReport.h"

#include <cstdint>
#include <iterator>
#include <string>

using namespace VELGRIDREPORTSLib;
using Modifier = CDataBlockTargetRange::E_TARGET_RANGE_COMPARE_MODIFIERS;

namespace {

struct Group {
    Modifier modifier;
    std::uint32_t title; // string id
};

// The two groups of each compare type, in the order of _E_COMPARE_TYPE.
constexpr Group c_groups[][2] = {
    {{CDataBlockTargetRange::TRC_BEFORE_MEALS, 154}, {CDataBlockTargetRange::TRC_AFTER_MEALS, 155}},
    {{CDataBlockTargetRange::TRC_BEFORE_BFAST, 171}, {CDataBlockTargetRange::TRC_AFTER_BFAST, 172}},
    {{CDataBlockTargetRange::TRC_BEFORE_LUNCH, 173}, {CDataBlockTargetRange::TRC_AFTER_LUNCH, 174}},
    {{CDataBlockTargetRange::TRC_BEFORE_DINNER, 175}, {CDataBlockTargetRange::TRC_AFTER_DINNER, 176}},
    {{CDataBlockTargetRange::TRC_EVENING, 177}, {CDataBlockTargetRange::TRC_NIGHT, 178}},
    {{CDataBlockTargetRange::TRC_WORKDAYS, 179}, {CDataBlockTargetRange::TRC_NON_WORKDAYS, 180}},
};
// Bounds the table lookup in MakePie. A new compare type needs a row at the index of its enum
// value.
constexpr int c_compareTypes = static_cast<int>(std::size(c_groups));
constexpr std::uint32_t c_allReadingsTitle = 153;

} // namespace

CChartSetTargetRange::CChartSetTargetRange(S_RAW_DATA* raw, _E_COMPARE_TYPE compare,
                                           VELMETAPATIENTLib::_S_WORKDAYS workdays,
                                           VELMETAPATIENTLib::_S_TARGET_INFO target)
{
    // ChartSetLayout replaces the 0.75 split with a row top of its own; the fraction still counts
    // for PlaceChart.
    AddChart(MakePie(raw, 0, compare, workdays, target).release(), {0, 0, 1, 0.75});
    AddChart(MakePie(raw, 1, compare, workdays, target).release(), {0, 0.75, 0.5, 1});
    AddChart(MakePie(raw, 2, compare, workdays, target).release(), {0.5, 0.75, 1, 1});
}

void CChartSetTargetRange::ChartSetLayout(int cx, int cy)
{
    // The row is 0.32 times as high as one small pie is wide. At 420 by 500 that is 210 * 0.32 =
    // 67.2, cut to 67, so the row starts at 433.
    LayOutOverRow(cx, cy, cy - static_cast<int>((cx / 2) * 0.32));
}

std::unique_ptr<CChartBlockPieTargetRange> CChartSetTargetRange::MakePie(S_RAW_DATA* raw, int pie,
                                                                         _E_COMPARE_TYPE compare,
                                                                         VELMETAPATIENTLib::_S_WORKDAYS workdays,
                                                                         VELMETAPATIENTLib::_S_TARGET_INFO target)
{
    Modifier modifier = CDataBlockTargetRange::TRC_ALL;
    std::string title;
    // The first pie keeps TRC_ALL and ignores the compare type.
    if (pie == 0) {
        title = VelReport::LoadString(c_allReadingsTitle);
    } else if (compare >= 0 && compare < c_compareTypes) {
        // Pie 1 takes the first group of the row, pie 2 the second: compare type 1 with pie 2
        // gives TRC_AFTER_BFAST and string 172.
        const Group& group = c_groups[compare][pie == 1 ? 0 : 1];
        modifier = group.modifier;
        title = VelReport::LoadString(group.title);
    } else {
        // A compare type outside the table must not index it, so it falls back to the before-meals
        // modifier and loads no title.
        modifier = CDataBlockTargetRange::TRC_BEFORE_MEALS;
    }
    auto chart = std::make_unique<CChartBlockPieTargetRange>();
    chart->Initialize(raw, modifier, std::move(title), target, workdays);
    return chart;
}
