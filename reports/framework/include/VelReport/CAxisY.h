/*
 * Adds a number of decimals to the common axis settings and takes the limits as int, although the
 * base stores them as double.
 */
#pragma once
// A value (Y) axis: whole-number limits and the decimals of its numbers.
#include "VelReport/CAxis.h"

class CAxisY : public CAxis {
public:
    using CAxis::Initialize;
    // The eleventh argument selects this overload; a call with ten reaches the base's, which
    // leaves decimals_ unchanged.
    void Initialize(std::string title, bool autoScale, int min, int max, double step, double minorStep,
                    bool majorGrid, bool minorGrid, platform::chart::TickStyle majorTick,
                    platform::chart::TickStyle minorTick, int decimals);
    void Render(platform::chart::Chart& chart) override;
    platform::chart::AxisIndex GetAxisIndex() const override { return platform::chart::AxisIndex::Y; }
    int GetDecimals() const { return decimals_; }

protected:
    int decimals_ = 0;
};
