/*
 * Makes a series draw as a line by setting the Lines gallery after the base attributes, with chart
 * errors rethrown as ExSeries.
 */
#include "VelReport/CSeriesLine.h"

#include "VelReport/ExSeries.h"
#include "platform/chart/ChartError.h"

CSeriesLine::~CSeriesLine() = default;

void CSeriesLine::RenderAttributes(platform::chart::Chart& chart, int seriesCount)
{
    CSeries::RenderAttributes(chart, seriesCount);
    try {
        chart.SetSeriesGallery(index_, platform::chart::Gallery::Lines);
    } catch (const platform::chart::ChartError&) {
        throw ExSeries();
    }
}
