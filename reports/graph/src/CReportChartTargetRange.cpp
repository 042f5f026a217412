#include "reports/graph/src/CReportChartTargetRange.h"

#include "reports/graph/src/CBlockChart.h"
#include "reports/graph/src/CBlockTitleNamedRange.h"
#include "reports/graph/src/CReportCommonGraph.h"
#include "reports/graph/src/SummaryPrintShapes.h"

namespace gdi = platform::gdi;

namespace {

constexpr double kComparedHeightPerWidth = 0.33;

} // namespace

CBlock* CReportChartTargetRange::CreateTitle()
{
    return new CBlockTitleNamedRange(this, GraphModel() ? GraphModel()->SettingName() : std::string());
}

void CReportChartTargetRange::Paginate(gdi::CDC* dc)
{
    CReportChartTrend::Paginate(dc);
    if (m_chartBlocks.size() < 3) return;
    summary_print::ShapeTargetRangePies(m_chartBlocks[0].rectangle, m_chartBlocks[1].rectangle,
                                        m_chartBlocks[2].rectangle, kComparedHeightPerWidth);
}

void CReportChartTargetRange::PrintPageContents(gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    CReportChartTrend::PrintPageContents(dc, info);
    if (m_chartBlocks.size() < 3) return;
    const gdi::CRect& first = m_chartBlocks[1].rectangle;
    const gdi::CRect& second = m_chartBlocks[2].rectangle;
    DrawLine(dc, {first.left, first.top}, {second.right, second.top});
    DrawLine(dc, {first.right, first.top}, {first.right, first.bottom});
}
