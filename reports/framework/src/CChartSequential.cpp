/*
 * Draws data as a line chart over a time range: Initialize stores the range, and ProcessData later
 * hands it to the data object.
 */
#include "VelReport/CChartSequential.h"

#include "VelReport/CDataSequential.h"

CChartSequential::CChartSequential() : timeRange_(1024, VELORVIADATALib::DATERANGE_NONE, COleDateTime(), COleDateTime())
{
}

void CChartSequential::Initialize(const CChartTimeRange& range, CAxis* xAxis, CAxis* yAxis,
                                  std::vector<CStripe*>* stripes, std::vector<CLine*>* lines, CData* data, double min,
                                  double max, S_UNIT_PARAMS unitParams)
{
    CWndChart::Initialize(xAxis, yAxis, stripes, lines, data, min, max, std::move(unitParams), 0);
    timeRange_ = range;
}

void CChartSequential::ProcessData()
{
    // Data of another class, or no data at all, makes the cast null and is left unprocessed.
    if (auto* sequential = dynamic_cast<CDataSequential*>(data_)) sequential->ProcessData(timeRange_);
}

void CChartSequential::InitControl()
{
    CWndChart::InitControl();
    Chart().SetGallery(platform::chart::Gallery::Lines);
}
