#pragma once
// The one-page summary on the screen: the standard statistics across the
// bottom, the scroll bar at the right edge above them and the chart set
// beside it. Two or three graphs take 350 pixels each, more than the window
// shows: the chart set reaches above the window by the scroll position, the
// scroll bar runs from 0 to what does not fit, a page is the visible chart
// height and a line a tenth of it. The scroll commands move the bar, whose
// Scroll event moves the chart set.
#include "reports/graph/src/CReportOnScreenGraph.h"

#include "VelUtilities/CPelScroll.h"

#include <QPointer>

class CReportCommonOnePageSummary;

class CReportOnScreenOnePageSummary : public CReportOnScreenGraph {
public:
    // Each graph's height when the chart set is laid out.
    static constexpr int kGraphHeight = 350;

    // The base's, keeping the one-page summary's model (else an error).
    void Initialize(HWND screen, CReportCommon* model) override;
    void Uninitialize() override;
    // The four scroll commands, else the base's answer.
    bool CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    // Moves the scroll position a page or a line up or down within the
    // bar's range; other commands leave it. Answers 0.
    long SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    void LayoutReport(const platform::gdi::CSize& size) override;

    // The scroll bar, once made (owned by the control's window); its button
    // width becomes the bar's width.
    void SetScrollBar(CPelScroll* bar);
    // The Scroll event: the chart set moves up by `position`.
    void OnScroll(long position);
    // Lays the report out again for the last size.
    void LayoutAgain() { LayoutReport(lastSize_); }

private:
    void PlaceChartSet(long position);

    CReportCommonOnePageSummary* model_ = nullptr;
    QPointer<CPelScroll> scrollBar_;
    int scrollWidth_ = 0;
    int visibleHeight_ = 0;
    long pageStep_ = 0;
    long lineStep_ = 0;
    int chartWidth_ = 0;
    platform::gdi::CSize lastSize_{0, 0};
};
