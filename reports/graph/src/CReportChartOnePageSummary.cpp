/*
 * Reshapes the base's chart rectangles for the summary and draws separating lines, leaving the
 * geometry to the summary_print functions. Both steps pair the block rectangles with the graphs
 * walked from the printed chart set, so the lines fit only after Paginate has stored the new
 * shapes.
 */
#include "reports/graph/src/CReportChartOnePageSummary.h"

#include "VelReport/CChartSetOnePageSummary.h"

namespace gdi = platform::gdi;

std::vector<summary_print::GraphBlocks> CReportChartOnePageSummary::Graphs() const
{
    // The set's own graph types: the settings may have changed since it was built.
    const auto* set = dynamic_cast<const CChartSetOnePageSummary*>(GetChartSet());
    // A missing set or one of another type gives no graphs.
    if (!set) return {};
    return summary_print::WalkGraphs(set->GetGraphTypes(), m_chartBlocks.size());
}

std::vector<gdi::CRect> CReportChartOnePageSummary::BlockRectangles() const
{
    std::vector<gdi::CRect> rectangles;
    for (const auto& placed : m_chartBlocks) rectangles.push_back(placed.rectangle);
    return rectangles;
}

void CReportChartOnePageSummary::Paginate(gdi::CDC* dc)
{
    CReportChartTrend::Paginate(dc);
    std::vector<gdi::CRect> rectangles = BlockRectangles();
    summary_print::ReshapeGraphs(rectangles, Graphs());
    // The reshaping works on copies, so the results are written back by index; the list must keep
    // its length and order.
    for (std::size_t i = 0; i < rectangles.size(); ++i) m_chartBlocks[i].rectangle = rectangles[i];
}

void CReportChartOnePageSummary::PrintPageContents(gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    CReportChartTrend::PrintPageContents(dc, info);
    for (const summary_print::Line& line : summary_print::Lines(BlockRectangles(), Graphs()))
        DrawLine(dc, line.from, line.to);
}
