/*
 * Draws one constant line into a chart, with the axis, value, width, style and colour given at
 * construction. Render opens the chart's constant-line data, fills one slot and closes it again,
 * and chart errors reach the caller as ExLine.
 */
#include "VelReport/CLine.h"

#include "VelReport/ExLine.h"
#include "platform/chart/ChartError.h"

using platform::chart::DataKind;

CLine::CLine(platform::chart::AxisIndex axis, double value, int width, int style, COLORREF colour,
             _E_LEGEND_OBJECT legend)
    : axis_(axis), value_(value), width_(width), style_(style), colour_(colour), legend_(legend)
{
}

CLine::~CLine() = default;

void CLine::Render(platform::chart::Chart& chart, int index, int count)
{
    try {
        // `count` sizes the set of lines and `index` picks the slot this one fills, so index must
        // stay below count.
        chart.OpenData(DataKind::ConstantLines, count, 0);
        platform::chart::ConstantLine line;
        line.axis = axis_;
        line.value = value_;
        line.widthScreenPixels = width_;
        // Any style other than LINE_DOTTED is drawn undotted.
        line.dotted = style_ == LINE_DOTTED;
        line.color = colour_;
        chart.SetConstantLine(index, line);
        chart.CloseData(DataKind::ConstantLines);
    } catch (const platform::chart::ChartError&) {
        throw ExLine();
    }
}
