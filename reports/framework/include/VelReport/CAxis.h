#pragma once
// The settings of one chart axis (title, scaling, steps, grids, tick marks)
// that it writes into the chart at every render. A new axis has an empty
// title and everything else 0 or false. Copies copy every setting.
#include "platform/chart/Chart.h"

#include <string>

class CAxis {
public:
    CAxis() = default;
    CAxis(const CAxis&) = default;
    CAxis& operator=(const CAxis&) = default;
    virtual ~CAxis();

    void Initialize(std::string title, bool autoScale, double min, double max, double step, double minorStep,
                    bool majorGrid, bool minorGrid, platform::chart::TickStyle majorTick,
                    platform::chart::TickStyle minorTick);

    // Writes the settings into the chart's axis; the minimum and maximum only
    // without auto scale, the grid colour only with a major grid. A failing
    // chart call ends the render with ExAxis; what was written stays.
    virtual void Render(platform::chart::Chart& chart);
    virtual platform::chart::ChartAxis& GetAxis(platform::chart::Chart& chart);
    virtual platform::chart::AxisIndex GetAxisIndex() const = 0;

    double GetMin() const { return min_; }
    double GetMax() const { return max_; }
    const std::string& GetTitle() const { return title_; }
    bool GetAutoScale() const { return autoScale_; }
    double GetStep() const { return step_; }
    double GetMinorStep() const { return minorStep_; }
    bool GetMajorGrid() const { return majorGrid_; }

protected:
    std::string title_;
    bool autoScale_ = false;
    double min_ = 0.0;
    double max_ = 0.0;
    double step_ = 0.0;
    double minorStep_ = 0.0;
    bool majorGrid_ = false;
    bool minorGrid_ = false;
    platform::chart::TickStyle majorTick_ = platform::chart::TickStyle::None;
    platform::chart::TickStyle minorTick_ = platform::chart::TickStyle::None;
};
