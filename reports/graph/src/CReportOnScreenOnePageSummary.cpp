/*
 * Lays out the one-page summary and scrolls its charts. LayoutReport divides the window between
 * the statistics, the bar and the charts, and from that derives the bar's range and steps.
 * SendCommand uses those steps but only moves the bar; the bar's event returns through OnScroll to
 * PlaceChartSet, the one place here that sets the chart set's geometry. A bar is optional: without
 * one the layout still places the charts, and commands do nothing.
 */
#include "reports/graph/src/CReportOnScreenOnePageSummary.h"

#include "reports/graph/src/CReportCommonOnePageSummary.h"

#include "VelReport/CChartSetOnePageSummary.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"

#include <QWidget>

#include <algorithm>

namespace com = platform::com;
using namespace VELGRIDREPORTSLib;

void CReportOnScreenOnePageSummary::Initialize(HWND screen, CReportCommon* model)
{
    // Kept before the base's Initialize, which runs the first build: a LayoutReport reached from
    // there returns at once while model_ is null. A model of the wrong kind throws before the base
    // has started.
    model_ = dynamic_cast<CReportCommonOnePageSummary*>(model);
    if (!model_) com::ThrowComError(E_POINTER, "the report's model is no one-page summary's");
    CReportOnScreenGraph::Initialize(screen, model);
}

void CReportOnScreenOnePageSummary::Uninitialize()
{
    CReportOnScreenGraph::Uninitialize();
    model_ = nullptr;
}

bool CReportOnScreenOnePageSummary::CommandSupported(_E_REPORT_COMMAND command)
{
    // The comparison relies on the scroll commands' values lying together, from RC_SCROLL_PAGE_UP
    // to RC_SCROLL_LINE_DOWN.
    if (command >= RC_SCROLL_PAGE_UP && command <= RC_SCROLL_LINE_DOWN) return true;
    return CReportOnScreenGraph::CommandSupported(command);
}

long CReportOnScreenOnePageSummary::SendCommand(_E_REPORT_COMMAND command)
{
    if (!scrollBar_) return 0;
    long position = scrollBar_->GetScrollPosition();
    // Each step is clamped to the bar's range. With a bottom of 650 and a page of 400, a page down
    // from 300 stops at 650 rather than 700, and a page up from 300 stops at 0.
    switch (command) {
    case RC_SCROLL_PAGE_UP: position = std::max<long>(scrollBar_->GetTopPosition(), position - pageStep_); break;
    case RC_SCROLL_PAGE_DOWN: position = std::min<long>(scrollBar_->GetBottomPosition(), position + pageStep_); break;
    case RC_SCROLL_LINE_UP: position = std::max<long>(scrollBar_->GetTopPosition(), position - lineStep_); break;
    case RC_SCROLL_LINE_DOWN: position = std::min<long>(scrollBar_->GetBottomPosition(), position + lineStep_); break;
    default: break;
    }
    // The bar tells of a new position by its Scroll event, which moves the charts.
    scrollBar_->SetScrollPosition(static_cast<LONG>(position));
    return 0;
}

void CReportOnScreenOnePageSummary::SetScrollBar(CPelScroll* bar)
{
    scrollBar_ = bar;
    // Without a bar the width is 0, so the next layout gives the charts the whole window width.
    scrollWidth_ = bar ? bar->GetButtonWidth() : 0;
}

void CReportOnScreenOnePageSummary::PlaceChartSet(long position)
{
    // The height grows by as much as the top rises, so the lower edge stays at visibleHeight_.
    // With 400 visible and position 650, the top is -650 and the height 1050, which is three
    // graphs of 350.
    if (CChartSet* set = model_ ? model_->GetChartSet() : nullptr)
        set->setGeometry(0, static_cast<int>(-position), std::max(chartWidth_, 0),
                         std::max(visibleHeight_ + static_cast<int>(position), 0));
}

void CReportOnScreenOnePageSummary::OnScroll(long position) { PlaceChartSet(position); }

void CReportOnScreenOnePageSummary::LayoutReport(const platform::gdi::CSize& size)
{
    if (!model_) return;
    lastSize_ = size;
    // What the bar held before; a bar that cannot tell counts as at 0.
    long top = 0, bottom = 0, position = 0;
    if (scrollBar_) {
        try {
            top = scrollBar_->GetTopPosition();
            bottom = scrollBar_->GetBottomPosition();
            position = scrollBar_->GetScrollPosition();
        } catch (const com::ComError&) {
        }
    }
    int visible = size.cy;
    if (QWidget* stats = model_->GetStandardStatsWindow()) {
        platform::gdi::CRect place;
        LayoutStandardStatsControl(size, &place);
        stats->setGeometry(place.left, place.top, place.Width(), place.Height());
        // The charts end where the statistics begin; without statistics they have the full window
        // height.
        visible = place.top;
    }
    visibleHeight_ = std::max(visible, 0);
    if (scrollBar_) scrollBar_->setGeometry(size.cx - scrollWidth_, 0, scrollWidth_, visibleHeight_);
    chartWidth_ = size.cx - scrollWidth_;
    // Graphs that share the visible height leave nothing to scroll.
    auto* set = dynamic_cast<CChartSetOnePageSummary*>(model_->GetChartSet());
    if (set) set->SetVisibleHeight(visibleHeight_);
    // Graphs that share the height give a range of 0. Otherwise two graphs need 700, so with 500
    // visible the bottom is 200, and an old position of 650 is drawn back to 200.
    const long graphs = set && set->SharesVisibleHeight() ? visibleHeight_ : long(model_->GetGraphCount()) * kGraphHeight;
    const long newBottom = std::max<long>(0, graphs - visibleHeight_);
    const long newPosition = std::min(position, newBottom);
    // Placed directly rather than through the Scroll event, so the charts are right even without a
    // bar or when the bar fails below. It needs visibleHeight_ and chartWidth_, both set above.
    PlaceChartSet(newPosition);
    pageStep_ = visibleHeight_;
    lineStep_ = visibleHeight_ / 10;
    if (!scrollBar_) return;
    try {
        if (top != 0) scrollBar_->SetTopPosition(0);
        if (newBottom != bottom) scrollBar_->SetBottomPosition(static_cast<LONG>(newBottom));
        if (newPosition != position) scrollBar_->SetScrollPosition(static_cast<LONG>(newPosition));
        scrollBar_->SetScrollPageChange(static_cast<LONG>(pageStep_));
        scrollBar_->SetScrollLineChange(static_cast<LONG>(lineStep_));
    } catch (const com::ComError& error) {
        LogError(error.Code(), "CReportOnScreenOnePageSummary::LayoutReport", nullptr);
    }
}
