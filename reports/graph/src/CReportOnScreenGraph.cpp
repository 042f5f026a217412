/*
 * Connects a graph report's model to its window: it rebuilds the model on each update, then stacks
 * chart and statistics tables to fit the window. Initialize must come first; until then, and after
 * Uninitialize, the other methods return without doing anything.
 */
#include "reports/graph/src/CReportOnScreenGraph.h"

#include "reports/graph/src/CReportCommonGraph.h"

#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

#include <algorithm>

namespace com = platform::com;
using namespace VELGRIDREPORTSLib;

namespace {
// Where the column statistics' value columns lie on the screen, in pixels.
constexpr int kColumnsLeft = 63;
constexpr int kColumnsRightGap = 20;
} // namespace

void CReportOnScreenGraph::Initialize(HWND screen, CReportCommon* model)
{
    CReportOnScreen::Initialize(screen, model);
    // The cast gives null for a null model as well as for one of another kind, so both end in
    // E_POINTER.
    model_ = dynamic_cast<CReportCommonGraph*>(model);
    if (!model_) com::ThrowComError(E_POINTER, "the report's model is no graph report's");
    // The window must be set before Update, because a build without a control window shows
    // nothing.
    model_->SetControlWindow(platform::ui::WindowFromHandle(screen));
    Update(nullptr);
}

void CReportOnScreenGraph::Uninitialize()
{
    CReportOnScreen::Uninitialize();
    model_ = nullptr;
}

void CReportOnScreenGraph::GetLegendElements(_S_LEGEND_OBJECT** elements, std::int16_t* count)
{
    if (!model_) return;
    const long mask = model_->GetLegendMask();
    std::int16_t n = 0;
    // Counts the flags from 1 to 1024, eleven in all. The filling loop below must use the same
    // bounds, or it would write past the array. A mask of 5 gives two elements, 1 and 4.
    for (long bit = 1; bit <= 1024; bit <<= 1)
        if (mask & bit) ++n;
    *elements = nullptr;
    *count = 0;
    if (n == 0) return;
    // The array comes from the task allocator, and the caller takes it over and frees it.
    auto* records = static_cast<_S_LEGEND_OBJECT*>(CoTaskMemAlloc(sizeof(_S_LEGEND_OBJECT) * n));
    if (!records) com::ThrowComError(E_OUTOFMEMORY);
    std::int16_t i = 0;
    for (long bit = 1; bit <= 1024; bit <<= 1)
        if (mask & bit) records[i++] = _S_LEGEND_OBJECT{static_cast<_E_LEGEND_OBJECT>(bit), nullptr, nullptr};
    *elements = records;
    *count = n;
}

void CReportOnScreenGraph::LayoutReport(const platform::gdi::CSize& size)
{
    if (!model_ || (model_->Kind().laidOutOnlyWithChart && !model_->GetChartSet())) return;
    // Without tables the chart gets the full height. Each table present then sets the chart's
    // bottom to its own top, and the column table, handled last, decides when both exist.
    int chartBottom = size.cy;
    if (QWidget* stats = model_->GetStandardStatsWindow()) {
        platform::gdi::CRect place;
        LayoutStandardStatsControl(size, &place);
        stats->setGeometry(place.left, place.top, place.Width(), place.Height());
        chartBottom = place.top;
    }
    if (QWidget* columns = model_->GetColumnStatsWindow()) {
        platform::gdi::CRect place;
        LayoutColumnStatsControl(size, &place);
        columns->setGeometry(place.left, place.top, place.Width(), place.Height());
        chartBottom = place.top;
        // The value columns under the chart's plot area: from 63 pixels to 20 before the right edge.
        if (const int n = model_->Kind().statsColumns; n > 0 && model_->GetColumnStats())
            model_->GetColumnStats()->SetColumnWidth(kColumnsLeft, (size.cx - kColumnsLeft - kColumnsRightGap) / n, 0);
    }
    // The clamp keeps the chart's height from going negative when a table's top lies above the
    // window.
    if (CChartSet* set = model_->GetChartSet()) set->setGeometry(0, 0, size.cx, std::max(chartBottom, 0));
}

void CReportOnScreenGraph::Update(const _S_REPORT_HINT*)
{
    if (!model_) return;
    // If the model passes a build error on, it leaves from here and the layout below is not run.
    model_->Rebuild();
    // A first chart set has no place yet: the report is laid out for the
    // window's present size, not left empty until the window is next sized.
    if (QWidget* window = platform::ui::WindowFromHandle(GetScreenWnd()))
        LayoutReport(platform::gdi::CSize{window->width(), window->height()});
}
