#pragma once
// One axis of a chart: its title, scale, steps, grids, tick styles, number of
// decimals and text labels. Labels stand either per slot on the ticks or,
// when centred, between two ticks. The axis also answers where its ticks and
// label slots fall in axis values; the scale turns those into pixels.
#include "platform/gdi/GdiTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::chart {

// Where an axis sits: 0 the value (Y) axis, 2 the category (X) axis.
enum class AxisIndex { Y = 0, X = 2 };

enum class TickStyle { None = 0, Outside = 1, Inside = 2, Cross = 3 };

struct AxisRange {
    double min = 0.0;
    double max = 1.0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// The range as drawn: unchanged, or 0 to 1 when max <= min or either end is
// not a finite number, so a careless axis never paints NaN.
AxisRange DrawableRange(AxisRange range);

class ChartAxis {
public:
    // More ticks than this on one axis are taken as a mistake and none are drawn.
    static constexpr int kMaxTicks = 2000;

    explicit ChartAxis(AxisIndex index);

    AxisIndex Index() const { return m_index; }

    void SetTitle(std::string title) { m_title = std::move(title); }
    const std::string& Title() const { return m_title; }

    // Automatic scale: the chart fits the range to the data it holds.
    void SetAutoScale(bool on) { m_autoScale = on; }
    bool AutoScale() const { return m_autoScale; }
    void SetMin(double v) { m_min = v; }
    void SetMax(double v) { m_max = v; }
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    void SetStep(double v) { m_step = v; }
    void SetMinorStep(double v) { m_minorStep = v; }
    double Step() const { return m_step; }
    double MinorStep() const { return m_minorStep; }

    void SetGrid(bool on) { m_grid = on; }
    void SetMinorGrid(bool on) { m_minorGrid = on; }
    bool Grid() const { return m_grid; }
    bool MinorGrid() const { return m_minorGrid; }
    void SetGridColor(COLORREF c) { m_gridColor = c; }
    COLORREF GridColor() const { return m_gridColor; }
    void SetTickStyle(TickStyle s) { m_tick = s; }
    void SetMinorTickStyle(TickStyle s) { m_minorTick = s; }
    TickStyle GetTickStyle() const { return m_tick; }
    TickStyle GetMinorTickStyle() const { return m_minorTick; }
    // Decimals of the numbers written at the ticks when no label is given.
    void SetDecimals(int decimals);
    int Decimals() const { return m_decimals; }

    // Label slot `slot` (0-based); a label may hold several lines joined by "\r\n".
    void SetLabel(int slot, std::string text);
    std::string Label(int slot) const;
    std::vector<std::string> LabelLines(int slot) const;
    int LabelSlots() const { return static_cast<int>(m_labels.size()); }
    void ClearLabels() { m_labels.clear(); }
    // Centred labels stand between the tick before their slot and the slot's tick.
    void SetCenteredLabels(bool on) { m_centered = on; }
    bool CenteredLabels() const { return m_centered; }

    // The range drawn: DrawableRange of min to max.
    AxisRange DrawnRange() const;
    // The middle of the drawn range: where a chart without data says so.
    double Midpoint() const;
    // The major tick values inside the drawn range; none when the step is not
    // positive or would give more than kMaxTicks ticks.
    std::vector<double> TickValues() const;
    // The minor tick values inside the drawn range that are not major ticks,
    // counted from the slot origin; none when either step draws no ticks.
    std::vector<double> MinorTickValues() const;
    // The whole step at or within a tenth of a step below the minimum; label
    // slots count from here. Empty when the step draws no ticks.
    std::optional<double> SlotOrigin() const;
    // The axis value where the label of `slot` stands (on its tick, or centred
    // between two ticks). Empty when the step draws no ticks.
    std::optional<double> SlotValue(int slot) const;

private:
    bool StepUsable(const AxisRange& range) const;

    AxisIndex m_index;
    std::string m_title;
    bool m_autoScale = false;
    double m_min = 0.0;
    double m_max = 0.0;
    double m_step = 0.0;
    double m_minorStep = 0.0;
    bool m_grid = false;
    bool m_minorGrid = false;
    COLORREF m_gridColor = platform::gdi::RGB(128, 128, 128);
    TickStyle m_tick = TickStyle::None;
    TickStyle m_minorTick = TickStyle::None;
    int m_decimals = 0;
    std::vector<std::string> m_labels;
    bool m_centered = false;
};

} // namespace platform::chart
