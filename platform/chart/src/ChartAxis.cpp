/*
 * Works out where an axis has ticks, minor ticks and label slots, and keeps the slot labels.
 * Everything starts from DrawnRange, which is never empty or reversed, and from SlotOrigin, the
 * whole step from which ticks and slots are counted. Without a usable step there is no origin, and
 * so no ticks and no slot values.
 */
#include "platform/chart/ChartAxis.h"

#include "platform/chart/ChartError.h"

#include <cmath>

namespace platform::chart {

namespace {
// Values this close to a tick (in steps) count as on it, so rounding in the
// caller's arithmetic neither adds nor drops a tick at the ends.
constexpr double kStepTolerance = 1e-9;
// A minimum up to this part of a step above a whole step still counts from it.
constexpr double kOriginSlack = 0.1;
} // namespace

ChartAxis::ChartAxis(AxisIndex index) : m_index(index) {}

void ChartAxis::SetDecimals(int decimals)
{
    if (decimals < 0 || decimals > 15)
        throw ChartError("axis decimals out of range: " + std::to_string(decimals));
    m_decimals = decimals;
}

void ChartAxis::SetLabel(int slot, std::string text)
{
    // Slot kMaxTicks itself is allowed, since both ends of the range can carry a label.
    if (slot < 0 || slot > kMaxTicks)
        throw ChartError("axis label slot out of range: " + std::to_string(slot));
    if (static_cast<std::size_t>(slot) >= m_labels.size()) m_labels.resize(static_cast<std::size_t>(slot) + 1);
    m_labels[static_cast<std::size_t>(slot)] = std::move(text);
}

std::string ChartAxis::Label(int slot) const
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_labels.size()) return {};
    return m_labels[static_cast<std::size_t>(slot)];
}

std::vector<std::string> ChartAxis::LabelLines(int slot) const
{
    const std::string text = Label(slot);
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        // Only "\r\n" splits a label; a lone "\n" stays in its line.
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

// Falls back to the default range if an end is not finite or the ends are equal or reversed.
AxisRange DrawableRange(AxisRange range)
{
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || range.max <= range.min) return {};
    return range;
}

AxisRange ChartAxis::DrawnRange() const { return DrawableRange({m_min, m_max}); }

double ChartAxis::Midpoint() const
{
    const AxisRange range = DrawnRange();
    return (range.min + range.max) / 2.0;
}

// Counts both ends, so 0 to 100 by 10 gives 11. Refusing too many ticks here keeps the loops below
// short when a step is tiny against its range.
bool ChartAxis::StepUsable(const AxisRange& range) const
{
    if (!std::isfinite(m_step) || m_step <= 0.0) return false;
    const double ticks = (range.max - range.min) / m_step + 1.0;
    return ticks <= kMaxTicks;
}

std::optional<double> ChartAxis::SlotOrigin() const
{
    const AxisRange range = DrawnRange();
    if (!StepUsable(range)) return std::nullopt;
    // With step 1, a minimum of 0.05 gives origin 0 and one of 0.2 gives origin 1. The origin can
    // thus lie slightly below the range.
    return std::ceil(range.min / m_step - kOriginSlack) * m_step;
}

std::vector<double> ChartAxis::TickValues() const
{
    std::vector<double> ticks;
    const std::optional<double> origin = SlotOrigin();
    if (!origin) return ticks;
    const AxisRange range = DrawnRange();
    const double tolerance = m_step * kStepTolerance;
    for (int k = 0; k <= kMaxTicks + 1; ++k) {
        // Multiplying instead of adding up steps keeps rounding errors from growing along the
        // axis.
        const double value = *origin + k * m_step;
        if (value > range.max + tolerance) break;
        // An origin below the minimum gets no tick, though slots still count from it.
        if (value >= range.min - tolerance) ticks.push_back(value);
    }
    return ticks;
}

std::vector<double> ChartAxis::MinorTickValues() const
{
    std::vector<double> ticks;
    const std::optional<double> origin = SlotOrigin();
    const AxisRange range = DrawnRange();
    if (!origin || !std::isfinite(m_minorStep) || m_minorStep <= 0.0 ||
        (range.max - range.min) / m_minorStep + 1.0 > kMaxTicks)
        return ticks;
    const double tolerance = m_minorStep * kStepTolerance;
    // Goes back from the origin by as many minor steps as fit above the minimum: origin 1, minimum
    // 0.2 and minor step 0.25 give three steps back, to 0.25.
    const double first = *origin - std::floor((*origin - range.min) / m_minorStep + kStepTolerance) * m_minorStep;
    for (int k = 0; k <= kMaxTicks + 1; ++k) {
        const double value = first + k * m_minorStep;
        if (value > range.max + tolerance) break;
        const double steps = (value - *origin) / m_step;
        // The distance to the nearest whole step, turned back into axis units to compare with the
        // tolerance.
        if (std::abs(steps - std::round(steps)) * m_step <= tolerance) continue; // a major tick
        if (value >= range.min - tolerance) ticks.push_back(value);
    }
    return ticks;
}

std::optional<double> ChartAxis::SlotValue(int slot) const
{
    const std::optional<double> origin = SlotOrigin();
    if (!origin) return std::nullopt;
    const double onTick = *origin + slot * m_step;
    // Centred labels stand midway between ticks: with origin 0 and step 1, slot 1 is at 0.5.
    return m_centered ? onTick - m_step / 2.0 : onTick;
}

} // namespace platform::chart
