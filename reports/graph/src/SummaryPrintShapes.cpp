/*
 * Divides the summary's chart blocks among its graphs, then adjusts and decorates them by
 * rectangle arithmetic alone. WalkGraphs comes first, because its list of types and block indices
 * is what the other two functions read. ReshapeGraphs changes the rectangles in place, so Lines
 * has to be called after it for the lines to meet the moved edges. No state is kept between calls.
 */
#include "reports/graph/src/SummaryPrintShapes.h"

#include <algorithm>

using namespace VELGRAPHREPORTSLib;
namespace gdi = platform::gdi;

namespace summary_print {

namespace {

constexpr double kAllHeightPerWidth = 0.55;
constexpr double kLoneComparedHeightPerWidth = 0.45;
constexpr double kSplitOfTwo = 0.68;
constexpr double kSplitOfThree = 0.52;

// Zero makes WalkGraphs leave the place out altogether.
std::size_t BlocksOf(_E_GRAPH_TYPE type)
{
    switch (type) {
    case GT_TREND:
    case GT_AVERAGE_DAY:
    case GT_AVERAGE_WEEK: return 1;
    case GT_HYPO_MEASUREMENTS: return 2;
    case GT_TARGET_RANGE: return 3;
    default: return 0;
    }
}

// With top set, both ends lie at the first rectangle's top, so the line is level; otherwise each
// end takes its own rectangle's bottom.
void Along(std::vector<Line>& lines, const gdi::CRect& from, const gdi::CRect& to, bool top)
{
    const int y = top ? from.top : to.bottom;
    lines.push_back({{from.left, top ? from.top : from.bottom}, {to.right, y}});
}

} // namespace

std::vector<GraphBlocks> WalkGraphs(const std::array<_E_GRAPH_TYPE, 3>& types, std::size_t blockCount)
{
    std::vector<GraphBlocks> graphs;
    std::size_t next = 0;
    for (_E_GRAPH_TYPE type : types) {
        const std::size_t wanted = BlocksOf(type);
        if (wanted == 0) continue;
        // The inner min keeps the unsigned subtraction from wrapping. With 4 blocks, a
        // target-range graph takes 3 and a hypo graph after it gets 1 of its 2; a further graph
        // would be listed with 0, so users of the list must check the count.
        const std::size_t count = std::min(wanted, blockCount - std::min(next, blockCount));
        graphs.push_back({type, next, count});
        next += count;
    }
    return graphs;
}

void ShapeTargetRangePies(gdi::CRect& all, gdi::CRect& left, gdi::CRect& right, double comparedHeightPerWidth)
{
    // The compared pies come first because the last branch below needs their new top.
    for (gdi::CRect* compared : {&left, &right})
        compared->top = compared->bottom - static_cast<int>(comparedHeightPerWidth * compared->Width());
    const int height = static_cast<int>(kAllHeightPerWidth * all.Width());
    if (height < all.Height()) {
        // Half of the spare height goes above the pie: at 200 wide and 150 high, the height
        // becomes 110 and the top moves down by 20. The top must move before the bottom is derived
        // from it.
        all.top += (all.Height() - height) / 2;
        all.bottom = all.top + height;
    } else {
        all.bottom = left.top;
    }
}

void ReshapeGraphs(std::vector<gdi::CRect>& blocks, const std::vector<GraphBlocks>& graphs)
{
    for (const GraphBlocks& graph : graphs) {
        // A graph cut short by the block count is skipped, as the indices below need all three
        // blocks.
        if (graph.type != GT_TARGET_RANGE || graph.count < 3) continue;
        gdi::CRect& all = blocks[graph.first];
        gdi::CRect& left = blocks[graph.first + 1];
        gdi::CRect& right = blocks[graph.first + 2];
        if (graphs.size() == 1) {
            ShapeTargetRangePies(all, left, right, kLoneComparedHeightPerWidth);
            continue;
        }
        const double f = graphs.size() == 2 ? kSplitOfTwo : kSplitOfThree;
        // For two graphs, with the top at 100 and the compared pies' bottom at 600, the split is
        // 100 + 0.68 * 500 = 440.
        const int split = all.top + static_cast<int>(f * (left.bottom - all.top));
        all.bottom = split;
        left.top = split;
        right.top = split;
    }
}

std::vector<Line> Lines(const std::vector<gdi::CRect>& blocks, const std::vector<GraphBlocks>& graphs)
{
    std::vector<Line> lines;
    const bool several = graphs.size() > 1;
    for (const GraphBlocks& graph : graphs) {
        if (graph.type == GT_TARGET_RANGE && graph.count == 3) {
            const gdi::CRect& all = blocks[graph.first];
            const gdi::CRect& left = blocks[graph.first + 1];
            const gdi::CRect& right = blocks[graph.first + 2];
            // The outer lines separate neighbouring graphs, so a lone graph goes without them.
            if (several) Along(lines, all, all, true);
            Along(lines, left, right, true);
            lines.push_back({{left.right, left.top}, {left.right, left.bottom}});
            if (several) Along(lines, left, right, false);
        } else if (graph.type == GT_HYPO_MEASUREMENTS && graph.count == 2) {
            const gdi::CRect& meals = blocks[graph.first];
            const gdi::CRect& blocksPie = blocks[graph.first + 1];
            Along(lines, meals, meals, true);
            Along(lines, meals, meals, false);
            Along(lines, blocksPie, blocksPie, false);
        }
    }
    return lines;
}

} // namespace summary_print
