/*
 * Flattens the pies of the base's layout and draws a line between the first two. PrintPageContents
 * takes the line's height from the rectangles Paginate left, so pagination comes first.
 */
#include "reports/graph/src/CReportChartHypo.h"

#include "reports/graph/src/CBlockChart.h"

namespace gdi = platform::gdi;

namespace {

constexpr double kHeightPerWidth = 0.45;

} // namespace

void CReportChartHypo::Paginate(gdi::CDC* dc)
{
    CReportChartTrend::Paginate(dc);
    if (m_chartBlocks.size() < 2) return;
    const gdi::CRect& first = m_chartBlocks[0].rectangle;
    // A first pie 1000 wide and 600 high gets height 450 and moves down 75. Both numbers are fixed
    // before the loop, which changes the rectangle `first` refers to.
    const int height = static_cast<int>(kHeightPerWidth * first.Width());
    if (height >= first.Height()) return;
    const int down = (first.Height() - height) / 2;
    for (auto& placed : m_chartBlocks) {
        placed.rectangle.top += down;
        placed.rectangle.bottom = placed.rectangle.top + height;
    }
}

void CReportChartHypo::PrintPageContents(gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    CReportChartTrend::PrintPageContents(dc, info);
    if (m_chartBlocks.size() < 2) return;
    const gdi::CRect& first = m_chartBlocks[0].rectangle;
    const int y = (first.bottom + m_chartBlocks[1].rectangle.top) / 2;
    DrawLine(dc, {first.left, y}, {first.right, y});
}
