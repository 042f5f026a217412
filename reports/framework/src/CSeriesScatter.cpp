/*
 * Makes a series draw as separate markers by setting the Markers gallery after the base
 * attributes, with chart errors rethrown as ExSeries.
 */
#include "VelReport/CSeriesScatter.h"

#include "VelReport/ExSeries.h"
#include "platform/chart/ChartError.h"

CSeriesScatter::~CSeriesScatter() = default;

void CSeriesScatter::RenderAttributes(platform::chart::Chart& chart, int seriesCount)
{
    CSeries::RenderAttributes(chart, seriesCount);
    try {
        chart.SetSeriesGallery(index_, platform::chart::Gallery::Markers);
    } catch (const platform::chart::ChartError&) {
        throw ExSeries();
    }
}
