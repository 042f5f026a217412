#pragma once
// The printed trend report, and what every printed report of the graph
// family starts from: when a job begins, the report's full title, range and
// dates, the chart set the screen shows and its standard statistics control
// come from the report's model.
#include "reports/graph/src/CReportChart.h"

class CReportCommonGraph;

class CReportChartTrend : public CReportChart {
public:
    // Keeps the model as a graph report's model (another model: E_INVALIDARG).
    void Initialize(CReportCommon* model) override;
    void CreatePrintedReport() override;

protected:
    CReportCommonGraph* GraphModel() const { return m_graphModel; }

private:
    CReportCommonGraph* m_graphModel = nullptr; // not owned
};
