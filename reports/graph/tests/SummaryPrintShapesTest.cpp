// The one-page summary's printed shapes on hand-made block rectangles: which
// blocks each shown graph owns, how its target-range pies are reshaped and
// which lines set its pies apart.
#include "reports/graph/src/SummaryPrintShapes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace VELGRAPHREPORTSLib;
using platform::gdi::CRect;
using summary_print::Line;

namespace {

struct ShapeCase {
    const char* name;
    std::array<_E_GRAPH_TYPE, 3> types;
    std::vector<CRect> blocks;   // as the page's pagination placed them
    std::vector<CRect> reshaped; // afterwards
    std::vector<std::pair<int, int>> lines; // each line's two ends (x, y), line after line
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

const ShapeCase kCases[] = {
    // Alone: compared pies 0.45 of their 500 width high (225), the pie of
    // all readings 0.55 of its 1000 (550) centred in its 800; no top or
    // bottom line.
    {"lone_target_range",
     {GT_TARGET_RANGE, GT_NONE, GT_NONE},
     {{0, 0, 1000, 800}, {0, 800, 500, 1000}, {500, 800, 1000, 1000}},
     {{0, 125, 1000, 675}, {0, 775, 500, 1000}, {500, 775, 1000, 1000}},
     {{0, 775}, {1000, 775}, {500, 775}, {500, 1000}}},
    // Two shown graphs: the split at 500 + 0.68 x 500, a line along the
    // graph's top and one under its compared pies.
    {"trend_none_target_range",
     {GT_TREND, GT_NONE, GT_TARGET_RANGE},
     {{0, 0, 1000, 500}, {0, 500, 1000, 810}, {0, 810, 500, 1000}, {500, 810, 1000, 1000}},
     {{0, 0, 1000, 500}, {0, 500, 1000, 840}, {0, 840, 500, 1000}, {500, 840, 1000, 1000}},
     {{0, 500}, {1000, 500}, {0, 840}, {1000, 840}, {500, 840}, {500, 1000}, {0, 1000}, {1000, 1000}}},
    // Three: the split at 666 + 0.52 x 334.
    {"three_graphs",
     {GT_TREND, GT_AVERAGE_DAY, GT_TARGET_RANGE},
     {{0, 0, 1000, 333}, {0, 333, 1000, 666}, {0, 666, 1000, 876}, {0, 876, 500, 1000}, {500, 876, 1000, 1000}},
     {{0, 0, 1000, 333}, {0, 333, 1000, 666}, {0, 666, 1000, 839}, {0, 839, 500, 1000}, {500, 839, 1000, 1000}},
     {{0, 666}, {1000, 666}, {0, 839}, {1000, 839}, {500, 839}, {500, 1000}, {0, 1000}, {1000, 1000}}},
    // A hypo graph keeps its pies and is lined along the top and bottom of
    // the first and the bottom of the second.
    {"hypo_then_trend",
     {GT_HYPO_MEASUREMENTS, GT_TREND, GT_NONE},
     {{0, 0, 1000, 250}, {0, 250, 1000, 500}, {0, 500, 1000, 1000}},
     {{0, 0, 1000, 250}, {0, 250, 1000, 500}, {0, 500, 1000, 1000}},
     {{0, 0}, {1000, 0}, {0, 250}, {1000, 250}, {0, 500}, {1000, 500}}},
    // Fewer blocks than the graphs would own: nothing reshaped or lined.
    {"blocks_missing",
     {GT_TARGET_RANGE, GT_TREND, GT_NONE},
     {{0, 0, 1000, 500}, {0, 500, 1000, 1000}},
     {{0, 0, 1000, 500}, {0, 500, 1000, 1000}},
     {}},
};

class SummaryPrintShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SummaryPrintShapes, ReshapeTheTargetRangeGraphsAndLineThePies)
{
    const ShapeCase& c = GetParam();
    const auto graphs = summary_print::WalkGraphs(c.types, c.blocks.size());
    std::vector<CRect> blocks = c.blocks;
    summary_print::ReshapeGraphs(blocks, graphs);
    EXPECT_EQ(blocks, c.reshaped);
    std::vector<std::pair<int, int>> ends;
    for (const Line& line : summary_print::Lines(blocks, graphs)) {
        ends.emplace_back(line.from.x, line.from.y);
        ends.emplace_back(line.to.x, line.to.y);
    }
    EXPECT_EQ(ends, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryPrintShapes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SummaryPrintGraphs, ShownGraphsOwnOneTwoOrThreeBlocksAndNoneOwnsNothing)
{
    const auto graphs = summary_print::WalkGraphs({GT_HYPO_MEASUREMENTS, GT_NONE, GT_TARGET_RANGE}, 5);
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(graphs[0].type, GT_HYPO_MEASUREMENTS);
    EXPECT_EQ(graphs[0].first, 0u);
    EXPECT_EQ(graphs[0].count, 2u);
    EXPECT_EQ(graphs[1].type, GT_TARGET_RANGE);
    EXPECT_EQ(graphs[1].first, 2u);
    EXPECT_EQ(graphs[1].count, 3u);
}

} // namespace
