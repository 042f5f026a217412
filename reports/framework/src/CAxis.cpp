/*
 * Holds the settings of one chart axis and writes them to the chart in one go. Initialize only
 * stores values; nothing reaches the chart until Render looks up the axis through GetAxis. Chart
 * errors leave here as ExAxis, so callers need not know the chart library's own error type.
 */
#include "VelReport/CAxis.h"

#include "VelReport/ExAxis.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/chart/ChartError.h"

CAxis::~CAxis() = default;

void CAxis::Initialize(std::string title, bool autoScale, double min, double max, double step, double minorStep,
                       bool majorGrid, bool minorGrid, platform::chart::TickStyle majorTick,
                       platform::chart::TickStyle minorTick)
{
    title_ = std::move(title);
    autoScale_ = autoScale;
    min_ = min;
    max_ = max;
    step_ = step;
    minorStep_ = minorStep;
    majorGrid_ = majorGrid;
    minorGrid_ = minorGrid;
    majorTick_ = majorTick;
    minorTick_ = minorTick;
}

platform::chart::ChartAxis& CAxis::GetAxis(platform::chart::Chart& chart)
{
    try {
        return chart.Axis(GetAxisIndex());
    } catch (const platform::chart::ChartError&) {
        throw ExAxis();
    }
}

void CAxis::Render(platform::chart::Chart& chart)
{
    platform::chart::ChartAxis& axis = GetAxis(chart);
    try {
        axis.SetTitle(title_);
        axis.SetAutoScale(autoScale_);
        // Fixed limits go to the chart only when scaling is manual; with autoscale on, min_ and
        // max_ stay stored and are not sent.
        if (!autoScale_) {
            axis.SetMin(min_);
            axis.SetMax(max_);
        }
        axis.SetStep(step_);
        axis.SetMinorStep(minorStep_);
        axis.SetGrid(majorGrid_);
        axis.SetMinorGrid(minorGrid_);
        axis.SetTickStyle(majorTick_);
        axis.SetMinorTickStyle(minorTick_);
        // The palette colour is set only with the major grid on; otherwise the chart keeps its
        // own.
        if (majorGrid_) axis.SetGridColor(COrvScheme::GetPalRGBColor(COrvScheme::CLR_LINE_MIDNIGHT));
    } catch (const platform::chart::ChartError&) {
        throw ExAxis();
    }
}
