/*
 * Places the readings of a time range on its axis and condenses them into one statistic per
 * calendar day. ProcessData first fills the points in record order, then walks the days and the
 * points side by side with a single cursor that only moves forward. The day statistics therefore
 * count on records in time order.
 */
#include "VelReport/CDataSequential.h"

#include <algorithm>
#include <iterator>

using namespace VELORVIADATALib;
using VELMETAPATIENTLib::_S_REPORT_DATA;

namespace {

// Rebuilt from the calendar fields, so two times on the same day give equal values and can be
// compared with ==.
COleDateTime DayOf(const COleDateTime& t)
{
    SYSTEMTIME fields{};
    t.GetAsSystemTime(fields);
    return COleDateTime(fields.wYear, fields.wMonth, fields.wDay, 0, 0, 0);
}

} // namespace

std::int32_t CDataSequential::Initialize(double lower, double upper, S_RAW_DATA* data)
{
    lower_ = lower;
    upper_ = upper;
    return CData::Initialize(data);
}

void CDataSequential::ProcessData(const CChartTimeRange& range)
{
    points_.clear();
    if (!range.IsValid()) return;
    const _S_REPORT_DATA* records = Records();
    points_.reserve(static_cast<std::size_t>(RecordCount()));
    for (std::int32_t r = 0; r < RecordCount(); ++r) {
        const _S_REPORT_DATA& record = records[r];
        if (!IsReading(record)) continue;
        const COleDateTime time(record.dtDateTime);
        // A reading outside the range has no place on the axis; one on either
        // end, or a fraction beside it, belongs to it.
        if (!range.Covers(time)) continue;
        S_DATA_POINT point{time, range.Place(time), record.dValue, record.eMeterRange, record.dCarb, {}};
        std::copy(std::begin(record.insDoses), std::end(record.insDoses), point.insulinDoses);
        points_.push_back(point);
    }

    dayStats_.clear();
    // Without points there are no day entries at all, rather than a list of empty ones.
    if (points_.empty()) return;
    // Runs parallel to points_, index for index, which saves working out a point's day again at
    // each comparison.
    std::vector<COleDateTime> pointDays;
    pointDays.reserve(points_.size());
    for (const S_DATA_POINT& point : points_) pointDays.push_back(DayOf(point.time));
    std::size_t cursor = 0;
    // Counts every calendar day the range touches: Monday 18:00 to Wednesday 06:00 gives three
    // entries.
    for (COleDateTime day = DayOf(range.GetFrom()); day <= range.GetTo(); day += COleDateTimeSpan(1, 0, 0, 0)) {
        // Readings of earlier days (out of order) are stepped over, never waited on.
        while (cursor < points_.size() && pointDays[cursor] < day) ++cursor;
        std::vector<double> inRange;
        // A reading beyond the meter's range moves the cursor on but adds no value. A day with
        // only such readings still gets its entry, with zeros and hasData false.
        for (; cursor < points_.size() && pointDays[cursor] == day; ++cursor)
            if (points_[cursor].meterRange == MTRANGE_IN_RANGE) inRange.push_back(points_[cursor].value);
        const SortedValues values = Sorted(std::move(inRange));
        dayStats_.insert(dayStats_.end(),
                         S_DAY_STAT{day, CalcAverage(values), CalcMin(values), CalcMax(values), !values.empty()});
    }
}
