#pragma once
// A coloured band across a chart between two values of an axis (the target
// range), with the legend type it reports.
#include "VelReport/ChartLegend.h"
#include "platform/chart/Chart.h"

class CStripe {
public:
    // Axis Y, 0 to 0, the scheme's stripe colour, no legend.
    CStripe();
    virtual ~CStripe();

    // Writes itself as stripe `index` of `count`; a failing chart call ends
    // the render with ExStripe.
    virtual void Render(platform::chart::Chart& chart, int index, int count);
    virtual void SetColor(COLORREF colour) { colour_ = colour; }
    virtual _E_LEGEND_OBJECT GetStripeType() const { return legend_; }

    void Initialize(platform::chart::AxisIndex axis, double from, double to, COLORREF colour, _E_LEGEND_OBJECT legend);
    COLORREF GetColor() const { return colour_; }
    double GetFrom() const { return from_; }
    double GetTo() const { return to_; }

private:
    platform::chart::AxisIndex axis_ = platform::chart::AxisIndex::Y;
    double from_ = 0.0;
    double to_ = 0.0;
    COLORREF colour_;
    _E_LEGEND_OBJECT legend_ = VELGRIDREPORTSLib::LO_NONE;
};
