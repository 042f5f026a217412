#pragma once
// A constant line across a chart at one value of an axis (the hypo limit, a
// midnight), with its width, style (0 solid, 1 dotted), colour and legend type.
#include "VelReport/ChartLegend.h"
#include "platform/chart/Chart.h"

class CLine {
public:
    static constexpr int LINE_SOLID = 0;
    static constexpr int LINE_DOTTED = 1;

    CLine(platform::chart::AxisIndex axis, double value, int width, int style, COLORREF colour,
          _E_LEGEND_OBJECT legend);
    virtual ~CLine();

    // Writes itself as constant line `index` of `count`; a failing chart call
    // ends the render with ExLine.
    virtual void Render(platform::chart::Chart& chart, int index, int count);
    virtual _E_LEGEND_OBJECT GetLineType() const { return legend_; }

    platform::chart::AxisIndex GetAxis() const { return axis_; }
    double GetValue() const { return value_; }

private:
    platform::chart::AxisIndex axis_;
    double value_;
    int width_;
    int style_;
    COLORREF colour_;
    _E_LEGEND_OBJECT legend_;
};
