/*
 * Builds the parts of a trend chart and the series that derived charts draw on it. Initialize
 * reads the units first, because the axis, the scale and the value bounds of the readings follow
 * from them, and then hands pointers to its own members to CChartSequential. The line list holds
 * plain pointers into hypoLine_ and midnightLines_, so it is refilled whenever either of them
 * changes. The methods that add series turn readings or day statistics into points and report
 * whether they added anything, which lets a caller fall back to CreateBlankSeries.
 */
#include "VelReport/CChartTrend.h"

#include "ChartUnits.h"

#include "VelReport/CSeriesAvg.h"
#include "VelReport/CSeriesBar.h"
#include "VelReport/CSeriesHI.h"
#include "VelReport/CSeriesLO.h"
#include "VelReport/CSeriesTrend.h"

#include <algorithm>
#include <cmath>

using namespace VELORVIADATALib;
using namespace VELGRIDREPORTSLib;
using Point = CSeries::S_SERIES_DATA_POINT;

const COleDateTimeSpan CChartTrend::SPAN_1_DAY(1, 0, 0, 0);
// Midnight lines are still drawn for a range of exactly this length.
const COleDateTimeSpan CChartTrend::SPAN_2_DAYS(2, 0, 0, 0);
// Compared with a strict less-than: 28 days still get markers, 29 days do not.
const COleDateTimeSpan CChartTrend::DISPLAY_POINT_CUTOFF(29, 0, 0, 0);
// Compared with a strict greater-than, so a range of exactly two days gets no averages in
// CChartTrendAllAvg.
const COleDateTimeSpan CChartTrend::AVG_SERIES_CUTOFF(2, 0, 0, 0);

namespace {

// Keeps only the calendar day of its argument. With hour 12, 08:45 on the 14th becomes 12:00 on
// the 14th.
COleDateTime AtTime(const COleDateTime& day, int hour)
{
    return COleDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), hour, 0, 0);
}

} // namespace

CChartTrend::CChartTrend() = default;

CChartTrend::~CChartTrend()
{
    // The series may point at nothing of ours, but the lines do: empty the
    // window's list before the lines go.
    ClearLines();
}

void CChartTrend::InitializeUnitParams(std::string* insulinAbbrevs)
{
    units_ = VelReport::ReadChartUnits(*this, *this, insulinAbbrevs);
}

void CChartTrend::Initialize(S_RAW_DATA* raw, std::string* insulinAbbrevs, const CChartTimeRange& range,
                             double targetLow, double targetHigh, double hypoLevel)
{
    InitializeUnitParams(insulinAbbrevs);
    bgAxis_.Initialize(units_);
    dateAxis_.Initialize(range);

    const VelReport::BgScale scale = VelReport::BgScaleOf(units_);
    const double bottom = scale.bottom;
    const double top = scale.top;
    readings_.Initialize(bottom, top, raw);

    targetBand_.Initialize(targetLow, targetHigh);
    // The base takes a list of bands and this chart has one. Assigning instead of appending keeps
    // a second call from listing it twice.
    bands_.assign(1, &targetBand_);

    // Drops the lines of an earlier call, midnight lines included, so the list handed to the base
    // holds the hypo line alone until InitMidnightLines runs.
    ClearLines();
    hypoLine_ = std::make_unique<CLineHypoLevel>(hypoLevel);
    RebuildLineList();

    CChartSequential::Initialize(range, &dateAxis_, &bgAxis_, &bands_, &constantLines_, &readings_, bottom, top,
                                 units_);
}

// Has to run after each change to the owned lines, since the list does not follow them by itself.
// The hypo line comes first, then the midnights in time order.
void CChartTrend::RebuildLineList()
{
    constantLines_.clear();
    if (hypoLine_) constantLines_.push_back(hypoLine_.get());
    for (const auto& line : midnightLines_) constantLines_.push_back(line.get());
}

void CChartTrend::ClearLines()
{
    // The pointers go before the lines they point at, so the list never refers to a destroyed
    // line.
    constantLines_.clear();
    midnightLines_.clear();
    hypoLine_.reset();
}

void CChartTrend::InitMidnightLines()
{
    // From here until RebuildLineList the list may still point at the lines just destroyed, so
    // nothing in between may read it or return early.
    midnightLines_.clear();
    const CChartTimeRange& range = GetTimeRange();
    const COleDateTime& from = range.GetFrom();
    // Seconds are not looked at: a start at 00:00:30 counts as midnight.
    const bool startsAtMidnight = from.GetHour() == 0 && from.GetMinute() == 0;
    if (RangeSpan() <= SPAN_2_DAYS && !startsAtMidnight) {
        // The end is exclusive, so a midnight that falls exactly on the end of the range gets no
        // line.
        for (COleDateTime midnight = AtTime(from, 0); midnight < range.GetTo(); midnight += SPAN_1_DAY) {
            // A midnight on a tick is marked by the grid already.
            const double x = range.Normalize(midnight);
            // Whole numbers are the ticks: a midnight at 3.0 is skipped, one at 3.5 gets a line.
            if (x != std::floor(x)) midnightLines_.push_back(std::make_unique<CLineMidnight>(x));
        }
    }
    RebuildLineList();
}

std::string CChartTrend::CreateBgTooltip(double* value, short extraDecimals)
{
    return VelReport::BgTooltip(*this, units_, *value, extraDecimals);
}

// Takes only readings the meter could measure; those beyond its range are left to InitHiLoSeries.
// Returns false, with no series added, when none is left.
bool CChartTrend::InitTrendSeries()
{
    std::vector<Point> points;
    points.reserve(readings_.GetData().size());
    for (const CDataSequential::S_DATA_POINT& reading : readings_.GetData()) {
        if (reading.meterRange != MTRANGE_IN_RANGE) continue;
        Point p;
        p.x = reading.x;
        p.y = reading.value;
        std::copy_n(reading.insulinDoses, 4, p.insulinDoses);
        p.time = reading.time;
        p.carbohydrate = reading.carbohydrate;
        points.push_back(p);
    }
    if (points.empty()) return false;
    // A line needs two readings: a lone one keeps its marker at any range.
    const bool markers = RangeSpan() < DISPLAY_POINT_CUTOFF || points.size() == 1;
    AddSeries(new CSeriesTrend(points, readings_.GetTotalPoints(), markers,
                               markers ? LO_BG_MEAS_PLOT : LO_BG_MEAS_PLOT_LINE));
    return true;
}

// A reading beyond the meter's range has no value to plot, so it is pinned to the top or bottom
// edge of the chart and only its time places it. Either series is left out when it would be empty.
bool CChartTrend::InitHiLoSeries(int pointCount)
{
    std::vector<Point> high;
    std::vector<Point> low;
    for (const CDataSequential::S_DATA_POINT& reading : readings_.GetData()) {
        if (reading.meterRange != MTRANGE_HIGH_RANGE && reading.meterRange != MTRANGE_LOW_RANGE) continue;
        Point p;
        p.x = reading.x;
        p.time = reading.time;
        const bool isHigh = reading.meterRange == MTRANGE_HIGH_RANGE;
        p.y = isHigh ? Top() : Bottom();
        (isHigh ? high : low).push_back(p);
    }
    if (!high.empty()) AddSeries(new CSeriesHI(high, pointCount));
    if (!low.empty()) AddSeries(new CSeriesLO(low, pointCount));
    return !high.empty() || !low.empty();
}

// Shared by the averages and the bars. A day without a measurable reading gives no point, rather
// than one at zero. For a day with 4, 7 and 10, ranges gives y 10 and low 4, and otherwise y is
// the average, 7.
std::vector<Point> CChartTrend::DayPoints(int hour, bool ranges) const
{
    std::vector<Point> points;
    for (const CDataSequential::S_DAY_STAT& day : readings_.GetDayStats()) {
        if (!day.hasData) continue;
        Point p;
        p.x = GetTimeRange().Normalize(AtTime(day.day, hour));
        p.y = ranges ? day.maximum : day.average;
        if (ranges) p.low = day.minimum;
        points.push_back(p);
    }
    return points;
}

bool CChartTrend::InitAverageSeries(int pointCount)
{
    // Each day's average at its noon.
    const std::vector<Point> points = DayPoints(12, false);
    if (points.empty()) return false;
    AddSeries(new CSeriesAvg(points, pointCount, true, true, true));
    return true;
}

bool CChartTrend::InitRangeSeries(int pointCount)
{
    // Each day's bar from its midnight, lowest to highest reading.
    const std::vector<Point> points = DayPoints(0, true);
    if (points.empty()) return false;
    AddSeries(new CSeriesBar(points, pointCount, true));
    return true;
}

void CChartTrend::CreateBlankSeries()
{
    // One default point without markers gives the chart a series even though there is nothing to
    // plot.
    AddSeries(new CSeriesTrend({Point{}}, 1, false, LO_NONE));
    CreateNoDataLabel();
}
