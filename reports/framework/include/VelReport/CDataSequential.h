#pragma once
// The readings of a range along the chart's time axis, with the average,
// minimum and maximum of the in-range readings of every calendar day of the
// range (days without readings included, marked as such).
#include "VelReport/CChartTimeRange.h"
#include "VelReport/CData.h"

#include <set>
#include <vector>

class CDataSequential : public CData {
public:
    // One reading on the time axis.
    struct S_DATA_POINT {
        COleDateTime time;
        double x; // the axis value of the time
        double value;
        VELORVIADATALib::_E_METER_RANGE meterRange;
        double carbohydrate;
        VELMETAPATIENTLib::_S_INS_DOSE insulinDoses[4];
    };
    // One calendar day: the statistics of its in-range readings; without any,
    // hasData is false, the average 0 and minimum and maximum mean nothing.
    struct S_DAY_STAT {
        COleDateTime day; // at 00:00
        double average;
        double minimum;
        double maximum;
        bool hasData;
        bool operator<(const S_DAY_STAT& other) const { return day < other.day; }
    };

    // `lower`, `upper`: the value bounds of the chart.
    std::int32_t Initialize(double lower, double upper, S_RAW_DATA* data);
    double GetLowerBound() const { return lower_; }
    double GetUpperBound() const { return upper_; }

    std::int32_t GetTotalPoints() const override { return static_cast<std::int32_t>(points_.size()); }
    virtual const std::vector<S_DATA_POINT>& GetData() const { return points_; }
    // Lays the readings `range` covers out anew, its first and last second
    // included (readings outside it are left out), and works out the day statistics. An invalid range leaves no points
    // and the day statistics as they were.
    virtual void ProcessData(const CChartTimeRange& range);
    virtual const std::set<S_DAY_STAT>& GetDayStats() const { return dayStats_; }
    virtual std::int32_t GetTotalDayStats() const { return static_cast<std::int32_t>(dayStats_.size()); }

private:
    double lower_ = 0.0;
    double upper_ = 0.0;
    std::vector<S_DATA_POINT> points_;
    std::set<S_DAY_STAT> dayStats_;
};
