#pragma once
// The point values of a chart's series: Y values, optional X values and
// optional initial values (the lower ends of floating bars), one table each of
// series count x point count. Values are written only between the open and
// close calls of their kind, inside the counts given at the open; any other
// write is a caller's fault and throws ChartError, changing nothing.
// A Y value of 1e308 or more, or one that is not a finite number, hides its
// point: it paints nothing and breaks its series' line.
#include <optional>
#include <vector>

namespace platform::chart {

// The kinds of data a chart takes between an open and a close call.
enum class DataKind { Values = 1, ConstantLines = 2, Colors = 3, Stripes = 4, InitialValues = 5, XValues = 6 };

inline constexpr double kHiddenValue = 1e308;
bool IsHiddenValue(double value);

class SeriesData {
public:
    // Larger tables are taken as a caller's mistake rather than allocated.
    // A block chart of ten years' readings holds one series per eight of
    // them (about 3,750); series are numbered in 16 bits by the report charts.
    static constexpr int kMaxSeries = 32767;
    static constexpr int kMaxPoints = 1'000'000;

    // Opens the values of `kind` (Values, XValues or InitialValues) for
    // `seriesCount` series of `pointCount` points. The tables keep what they
    // hold; new Y cells start hidden, new X and initial cells unset.
    void OpenData(DataKind kind, int seriesCount, int pointCount);
    void CloseData(DataKind kind);
    bool IsOpen(DataKind kind) const;

    void SetValue(int series, int point, double y);
    void SetXValue(int series, int point, double x);
    void SetInitialValue(int series, int point, double initial);

    int SeriesCount() const { return m_seriesCount; }
    int PointCount() const { return m_pointCount; }
    // Empty for a hidden point.
    std::optional<double> Value(int series, int point) const;
    // Empty when no X value was written for the point.
    std::optional<double> XValue(int series, int point) const;
    std::optional<double> InitialValue(int series, int point) const;
    bool HasXValues() const { return m_hasX; }

    // Removes every value and closes every open kind.
    void Clear();

private:
    struct Table {
        std::vector<double> cells; // series-major; NaN where unset
        bool open = false;
    };
    Table& TableOf(DataKind kind);
    const Table& TableOf(DataKind kind) const;
    void Resize(int seriesCount, int pointCount);
    void Write(DataKind kind, int series, int point, double value);
    std::optional<double> Read(const Table& table, int series, int point) const;

    int m_seriesCount = 0;
    int m_pointCount = 0;
    bool m_hasX = false;
    Table m_values;
    Table m_xValues;
    Table m_initialValues;
};

} // namespace platform::chart
