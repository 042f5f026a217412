/*
 * Stores a chart's numbers in three tables of the same shape: values, X values and initial values.
 * A table is filled between OpenData and CloseData, and writes outside that pair throw. Reading
 * needs no open table and gives an empty optional for a hidden, unset or out-of-range cell. The
 * tables share one pair of counts, so opening any of them with new counts reshapes all three.
 */
#include "platform/chart/SeriesData.h"

#include "platform/chart/ChartError.h"

#include <cmath>
#include <limits>
#include <string>

namespace platform::chart {

namespace {
// NaN is not finite, so IsHiddenValue makes an unset cell read as empty.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

std::string KindName(DataKind kind) { return "chart data kind " + std::to_string(static_cast<int>(kind)); }
} // namespace

// Anything at or above kHiddenValue is hidden, not just that exact number.
bool IsHiddenValue(double value) { return !std::isfinite(value) || value >= kHiddenValue; }

SeriesData::Table& SeriesData::TableOf(DataKind kind)
{
    // The const overload holds the only switch. Casting const away is sound because this object is
    // not const here.
    return const_cast<Table&>(static_cast<const SeriesData*>(this)->TableOf(kind));
}

const SeriesData::Table& SeriesData::TableOf(DataKind kind) const
{
    switch (kind) {
    case DataKind::Values: return m_values;
    case DataKind::XValues: return m_xValues;
    case DataKind::InitialValues: return m_initialValues;
    default: throw ChartError(KindName(kind) + " holds no series values");
    }
}

// Cells that fit both the old and the new counts keep their values. New cells start as hidden
// values or, in the other two tables, as unset.
void SeriesData::Resize(int seriesCount, int pointCount)
{
    if (seriesCount == m_seriesCount && pointCount == m_pointCount) return;
    for (Table* table : {&m_values, &m_xValues, &m_initialValues}) {
        const double fill = table == &m_values ? kHiddenValue : kUnset;
        std::vector<double> cells(static_cast<std::size_t>(seriesCount) * static_cast<std::size_t>(pointCount), fill);
        // Rows lie one after another, so a new point count moves them: going from 3 to 4 points,
        // series 1's first cell moves from index 3 to 4.
        for (int s = 0; s < std::min(seriesCount, m_seriesCount); ++s)
            for (int p = 0; p < std::min(pointCount, m_pointCount); ++p)
                cells[static_cast<std::size_t>(s) * pointCount + p] =
                    table->cells[static_cast<std::size_t>(s) * m_pointCount + p];
        table->cells = std::move(cells);
    }
    // The counts change only after the loop, because copying each table needs the old row length.
    m_seriesCount = seriesCount;
    m_pointCount = pointCount;
}

// All checks come before the first change, so a refused call leaves data and counts as they were.
// Different kinds may be open at once, but each open call sets the counts for all of them.
void SeriesData::OpenData(DataKind kind, int seriesCount, int pointCount)
{
    Table& table = TableOf(kind);
    if (table.open) throw ChartError(KindName(kind) + " is already open");
    if (seriesCount < 0 || seriesCount > kMaxSeries || pointCount < 0 || pointCount > kMaxPoints)
        throw ChartError("chart data counts out of range: " + std::to_string(seriesCount) + " series of " +
                         std::to_string(pointCount) + " points");
    Resize(seriesCount, pointCount);
    table.open = true;
    // CloseData leaves this flag set.
    if (kind == DataKind::XValues) m_hasX = true;
}

void SeriesData::CloseData(DataKind kind)
{
    Table& table = TableOf(kind);
    if (!table.open) throw ChartError(KindName(kind) + " is not open");
    table.open = false;
}

bool SeriesData::IsOpen(DataKind kind) const { return TableOf(kind).open; }

void SeriesData::Write(DataKind kind, int series, int point, double value)
{
    Table& table = TableOf(kind);
    if (!table.open) throw ChartError(KindName(kind) + " written outside its open and close calls");
    if (series < 0 || series >= m_seriesCount || point < 0 || point >= m_pointCount)
        throw ChartError(KindName(kind) + " written outside its counts: series " + std::to_string(series) +
                         ", point " + std::to_string(point));
    // The value is stored unchecked: a hidden or non-finite one is accepted and later reads as
    // empty.
    table.cells[static_cast<std::size_t>(series) * m_pointCount + point] = value;
}

void SeriesData::SetValue(int series, int point, double y) { Write(DataKind::Values, series, point, y); }
void SeriesData::SetXValue(int series, int point, double x) { Write(DataKind::XValues, series, point, x); }
void SeriesData::SetInitialValue(int series, int point, double initial)
{
    Write(DataKind::InitialValues, series, point, initial);
}

// Unlike Write, this does not throw for an index outside the counts, so callers handle it like a
// hidden point.
std::optional<double> SeriesData::Read(const Table& table, int series, int point) const
{
    if (series < 0 || series >= m_seriesCount || point < 0 || point >= m_pointCount) return std::nullopt;
    const double value = table.cells[static_cast<std::size_t>(series) * m_pointCount + point];
    if (IsHiddenValue(value)) return std::nullopt;
    return value;
}

std::optional<double> SeriesData::Value(int series, int point) const { return Read(m_values, series, point); }
std::optional<double> SeriesData::XValue(int series, int point) const { return Read(m_xValues, series, point); }
std::optional<double> SeriesData::InitialValue(int series, int point) const
{
    return Read(m_initialValues, series, point);
}

// Replacing the whole object also drops the open marks, so a table must be opened again before
// writing.
void SeriesData::Clear() { *this = SeriesData(); }

} // namespace platform::chart
