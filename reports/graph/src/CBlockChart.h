#pragma once
// One chart of the printed report's chart set, painted by the chart layer
// into the block's rectangle of the printer's device context. Its rectangle
// comes from the chart set, so it has no height of its own.
#include "VelReport/CBlock.h"

#include <QPointer>

class CWndChart;

class CBlockChart : public CBlock {
public:
    // Chart `index` of the report's chart set, clamped to the set's charts;
    // no chart when the report is no chart report or has no chart set.
    CBlockChart(CReportPrinted* report, int index);

    // White, then the chart; a no-data label placed in pixels is sized to
    // its text on this device and centred. The screen's label comes back
    // after. Without a chart nothing is drawn and the top is returned.
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC*) override { return 0; }

    CWndChart* GetChart() const { return m_chart.data(); }

private:
    void SizeNoDataLabel(platform::gdi::CDC& dc);

    QPointer<CWndChart> m_chart; // belongs to the chart set
};
