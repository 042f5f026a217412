#pragma once
// A category (X) axis with one text label per slot: label i goes into slot
// i, or slot i + 1 when the labels are shifted; centred labels stand between
// two ticks.
#include "VelReport/CAxis.h"

#include <vector>

class CAxisX : public CAxis {
public:
    using CAxis::Initialize;
    void Initialize(std::string title, bool autoScale, double min, double max, double step, double minorStep,
                    bool majorGrid, bool minorGrid, platform::chart::TickStyle majorTick,
                    platform::chart::TickStyle minorTick, bool shiftLabels, bool centred);
    // Replaces the axis' labels with a copy of `labels`.
    virtual void GetLabels(const std::vector<std::string>& labels) { labels_ = labels; }
    void Render(platform::chart::Chart& chart) override;
    platform::chart::AxisIndex GetAxisIndex() const override { return platform::chart::AxisIndex::X; }

    const std::vector<std::string>& Labels() const { return labels_; }
    bool GetShiftLabels() const { return shiftLabels_; }
    bool GetCentered() const { return centred_; }

protected:
    std::vector<std::string> labels_;
    bool shiftLabels_ = false;
    bool centred_ = false;
};
