/*
 * Reshapes the three pies of the target-range page after the base has placed them, then draws a
 * line above the two compared pies and one between them. Block 0 is the pie of all readings,
 * blocks 1 and 2 the compared ones; with fewer than three blocks the base's layout stands.
 */
#include "reports/graph/src/CReportChartTargetRange.h"

#include "reports/graph/src/CBlockChart.h"
#include "reports/graph/src/CBlockTitleNamedRange.h"
#include "reports/graph/src/CReportCommonGraph.h"

namespace gdi = platform::gdi;

namespace {

constexpr double kComparedHeightPerWidth = 0.33;
constexpr double kAllHeightPerWidth = 0.55;

} // namespace

CBlock* CReportChartTargetRange::CreateTitle()
{
    return new CBlockTitleNamedRange(this, GraphModel() ? GraphModel()->SettingName() : std::string());
}

void CReportChartTargetRange::Paginate(gdi::CDC* dc)
{
    CReportChartTrend::Paginate(dc);
    if (m_chartBlocks.size() < 3) return;
    // The compared pies go first because the fallback below reads their new top.
    for (std::size_t i : {1u, 2u}) {
        gdi::CRect& compared = m_chartBlocks[i].rectangle;
        compared.top = compared.bottom - static_cast<int>(kComparedHeightPerWidth * compared.Width());
    }
    gdi::CRect& all = m_chartBlocks[0].rectangle;
    const int height = static_cast<int>(kAllHeightPerWidth * all.Width());
    // A place 1000 wide and 800 high gives a height of 550 and moves the top down by 125, half of
    // the 250 left over.
    if (height < all.Height()) {
        all.top += (all.Height() - height) / 2;
        all.bottom = all.top + height;
    } else {
        all.bottom = m_chartBlocks[1].rectangle.top;
    }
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
