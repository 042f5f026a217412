/*
 * Adds a number of decimals to the common axis settings and applies it once the base Render has
 * written the rest. The integer limits widen to double on their way to CAxis.
 */
#include "VelReport/CAxisY.h"

#include "VelReport/ExAxis.h"
#include "platform/chart/ChartError.h"

void CAxisY::Initialize(std::string title, bool autoScale, int min, int max, double step, double minorStep,
                        bool majorGrid, bool minorGrid, platform::chart::TickStyle majorTick,
                        platform::chart::TickStyle minorTick, int decimals)
{
    CAxis::Initialize(std::move(title), autoScale, min, max, step, minorStep, majorGrid, minorGrid, majorTick,
                      minorTick);
    decimals_ = decimals;
}

void CAxisY::Render(platform::chart::Chart& chart)
{
    CAxis::Render(chart);
    platform::chart::ChartAxis& axis = GetAxis(chart);
    try {
        // The chart is given a 16-bit count, so decimals_ must fit that range.
        axis.SetDecimals(static_cast<std::int16_t>(decimals_));
    } catch (const platform::chart::ChartError&) {
        throw ExAxis();
    }
}
