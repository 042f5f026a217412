#pragma once
// A chart set of at most one chart, which fills the whole set. The trend,
// average-day and average-week sets are of this kind; a set whose report
// settings gave no chart lays out nothing.
#include "VelReport/CChartSet.h"

#include <memory>

class CChartSetSingle : public CChartSet {
public:
    // Chart 0, when there is one with a window, takes the whole cx by cy.
    void ChartSetLayout(int cx, int cy) override;

protected:
    // Adds `chart` over the whole set; a null chart adds nothing.
    void AddWholeChart(std::unique_ptr<CWndChart> chart);
};
