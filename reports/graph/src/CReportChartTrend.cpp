/*
 * Connects a printed report to its graph model: Initialize keeps the typed model, and
 * CreatePrintedReport copies title, range and dates from it when a job begins. Initialize must
 * come first, or the job fails with E_POINTER.
 */
#include "reports/graph/src/CReportChartTrend.h"

#include "reports/graph/src/CReportCommonGraph.h"

#include "platform/com/ComError.h"

void CReportChartTrend::Initialize(CReportCommon* model)
{
    auto* graphModel = dynamic_cast<CReportCommonGraph*>(model);
    // A null model passes; only a non-null model of another type is refused.
    if (model && !graphModel) platform::com::ThrowComError(E_INVALIDARG, "the model is no graph report's model");
    m_graphModel = graphModel;
    CReportChart::Initialize(model);
}

void CReportChartTrend::CreatePrintedReport()
{
    if (!m_graphModel) platform::com::ThrowComError(E_POINTER, "the printed report has no report model");
    m_reportName = m_graphModel->GetTitle().value_or(std::string());
    VELORVIADATALib::_E_DATE_RANGE range{};
    m_graphModel->CTimeRangeSelection::GetDateRange(range, m_startDate, m_endDate);
    m_dateRange = static_cast<VELGRIDREPORTSLib::_E_DATE_RANGE>(range);
    // The base builds its blocks from these two, so both are set before its call.
    SetChartSet(m_graphModel->GetChartSet());
    SetStandardStats(m_graphModel->GetStandardStats());
    CReportChart::CreatePrintedReport();
}
