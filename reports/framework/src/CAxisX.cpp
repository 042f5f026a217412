/*
 * Adds label texts, their placement and centring to the common axis settings. Initialize leaves
 * labels_ alone, so derived classes fill it themselves, and Render writes the labels after the
 * base settings.
 */
#include "VelReport/CAxisX.h"

#include "VelReport/ExAxis.h"
#include "platform/chart/ChartError.h"

void CAxisX::Initialize(std::string title, bool autoScale, double min, double max, double step, double minorStep,
                        bool majorGrid, bool minorGrid, platform::chart::TickStyle majorTick,
                        platform::chart::TickStyle minorTick, bool shiftLabels, bool centred)
{
    CAxis::Initialize(std::move(title), autoScale, min, max, step, minorStep, majorGrid, minorGrid, majorTick,
                      minorTick);
    shiftLabels_ = shiftLabels;
    centred_ = centred;
}

void CAxisX::Render(platform::chart::Chart& chart)
{
    CAxis::Render(chart);
    platform::chart::ChartAxis& axis = GetAxis(chart);
    try {
        // Shifted labels start at slot 1 rather than 0: three labels then take slots 1 to 3
        // instead of 0 to 2.
        const int first = shiftLabels_ ? 1 : 0;
        for (std::size_t i = 0; i < labels_.size(); ++i) axis.SetLabel(first + static_cast<int>(i), labels_[i]);
        // A clear flag leaves the chart's setting as it was.
        if (centred_) axis.SetCenteredLabels(true);
    } catch (const platform::chart::ChartError&) {
        throw ExAxis();
    }
}
