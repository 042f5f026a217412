#pragma once
// Where the one-page summary's printed graphs lie among its chart blocks,
// how its target-range graphs are reshaped for paper and which lines set
// its pies apart. Pure geometry on the blocks' rectangles, in the order the
// chart set holds the charts.
#include "VelGraphReports/VelGraphReports.h"
#include "platform/gdi/GdiTypes.h"

#include <array>
#include <cstddef>
#include <vector>

namespace summary_print {

// One shown graph and the chart blocks it owns.
struct GraphBlocks {
    VELGRAPHREPORTSLib::_E_GRAPH_TYPE type;
    std::size_t first;
    std::size_t count;
};

// The shown graphs from the top, places of GT_NONE (or an unknown type)
// left out: a trend, average-day or average-week graph owns one block, a
// hypo graph two, a target-range graph three; none reaches past
// `blockCount` blocks.
std::vector<GraphBlocks> WalkGraphs(const std::array<VELGRAPHREPORTSLib::_E_GRAPH_TYPE, 3>& types,
                                    std::size_t blockCount);

// The target-range pies as the target-range report prints them: the two
// compared pies keep their bottom and are `comparedHeightPerWidth` of their
// width high; the pie of all readings is 0.55 of its width high, centred
// in its place, or where that is too little, reaches down to the compared
// pies.
void ShapeTargetRangePies(platform::gdi::CRect& all, platform::gdi::CRect& left, platform::gdi::CRect& right,
                          double comparedHeightPerWidth);

// Reshapes the target-range graphs: a lone one as the target-range report
// with compared pies 0.45 of their width high; among two or three graphs
// its pie of all readings ends, and the compared pies begin, at 0.68 (two
// graphs) or 0.52 (three) of the way from its top to their bottom.
void ReshapeGraphs(std::vector<platform::gdi::CRect>& blocks, const std::vector<GraphBlocks>& graphs);

struct Line {
    platform::gdi::POINT from;
    platform::gdi::POINT to;
};

// The lines over the blocks: for a target-range graph one over its compared
// pies and one between them, and among other graphs one along its top and
// one under the compared pies; for a hypo graph along the top and the
// bottom of its first pie and the bottom of its second.
std::vector<Line> Lines(const std::vector<platform::gdi::CRect>& blocks, const std::vector<GraphBlocks>& graphs);

} // namespace summary_print
