#pragma once
// The on-screen part every graph report shares: it rebuilds the report on
// an update, lays the chart set out over the statistics tables and answers
// the legend with the bits the chart set drew. No settings or legend pages
// are named yet.
#include "VelReport/CReportOnScreen.h"

class CReportCommonGraph;

class CReportOnScreenGraph : public CReportOnScreen {
public:
    // Keeps the model (a graph report's, else an error), gives it the
    // control's window and runs the first build.
    void Initialize(HWND screen, CReportCommon* model) override;
    void Uninitialize() override;
    // One record per bit the chart set drew, ascending, only the kind filled;
    // nothing without a model.
    void GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count) override;
    // The standard table across the bottom, the column table above it when
    // the report has one, the chart set over the rest.
    void LayoutReport(const platform::gdi::CSize& size) override;
    // Rebuilds the report and lays it out for the window's size.
    void Update(const VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;

private:
    CReportCommonGraph* model_ = nullptr;
};
