#pragma once
// A date range laid out on a chart's X axis: one of nine tick kinds chosen
// from the range's length (3 hours up to 1 year), the axis start, minimum and
// maximum, major and minor step, one label per tick in the chart's language,
// and the axis value of any date inside the range.
//
// For the hour and day kinds the axis runs from 0 (the first tick) in steps of
// 1 per tick. For the month, two-month and year kinds the period holding the
// range start has index -1 and the next period starts at 0, so the start
// lies at GetMin() (-1 <= min < 0); within a period a date sits at its share
// of the period's length (a two-month period counts the days of both months).
// "All data" covers whole days, from 00:00 of the first to 23:59:59 of the last.
#include "VelReport/CTimeRange.h"
#include "VelUtilities/CLocaleDateTime.h"

#include <string>
#include <vector>

class CChartTimeRange : public CTimeRange {
public:
    static const double MAJOR_STEP, THREE_HOUR_STEP, SIX_HOUR_STEP, TWO_DAY_STEP, FIVE_DAY_STEP, TEN_DAY_STEP,
        ONE_MONTH_STEP, TWO_MONTH_STEP, ONE_YEAR_STEP;
    static const COleDateTimeSpan SPAN_3_HOURS, SPAN_6_HOURS, SPAN_1_DAY, SPAN_2_DAYS, SPAN_5_DAYS, SPAN_10_DAYS,
        SPAN_14_DAYS, SPAN_28_DAYS, SPAN_45_DAYS, SPAN_58_DAYS, SPAN_60_DAYS, SPAN_90_DAYS, SPAN_182_DAYS,
        SPAN_365_DAYS, SPAN_730_DAYS;
    // The tick kinds' nominal tick lengths.
    static const COleDateTimeSpan _c_tickSpans[9];

    // `lcid`: the chart's language (names of days and months, AM/PM markers);
    // date pictures follow the user's settings. DATERANGE_NONE leaves the
    // range without axis data (not valid).
    CChartTimeRange(unsigned long lcid, VELORVIADATALib::_E_DATE_RANGE range, const COleDateTime& from,
                    const COleDateTime& to);
    CChartTimeRange(const CChartTimeRange&) = default;
    CChartTimeRange& operator=(const CChartTimeRange&) = default;
    ~CChartTimeRange() override;

    // The range is valid, the ticks reach its end, the step is not finer than
    // the minor step and there is a label.
    bool IsValid() const override;

    const COleDateTime& GetAxisFrom() const { return axisFrom_; }
    const COleDateTimeSpan& GetAxisSpan() const { return axisSpan_; }
    const std::vector<std::string>& GetLabels() const { return labels_; }
    double GetMin() const { return min_; }
    // The axis value of the end of the range's last day.
    double GetMax() const;
    double GetStep() const { return step_; }
    double GetMinorStep() const { return minorStep_; }
    bool GetCenterLabels() const { return centerLabels_; }
    // Labels sit between ticks: centred labels, or a month axis starting late
    // in a period's first day share (-1 < min <= -0.9).
    bool GetShiftLabels() const;
    int GetStepKind() const { return stepKind_; }
    double GetEndFraction() const { return endFraction_; }

    // The axis value of `date`; 0 outside the range (the end itself included).
    double Normalize(const COleDateTime& date) const;
    // Whether `date` lies in the range with both ends, to the nearest second:
    // the store selects whole seconds and writes its ends back as sums of
    // seconds, which may lie a fraction beside a reading of the same second.
    bool Covers(const COleDateTime& date) const;
    // The axis value of a date the range covers: the end at its own place on
    // the axis, a date a fraction beside an end at that end.
    double Place(const COleDateTime& date) const;

    // 28..31; 0 for a date that is not valid.
    static long GetDaysInMonth(const COleDateTime& date);
    static bool IsLeapYear(int year);

protected:
    bool GenerateChartingAxisData();
    COleDateTimeSpan GetTickSpanIncrement(const COleDateTime& tick) const;
    std::string GenerateLabel(const COleDateTime& tick, bool first);
    void CacheLocaleSettings();
    std::string FormatTime(const COleDateTime& tick) const;

private:
    // The axis value of a date from the axis start on, with no range check.
    double AxisValue(const COleDateTime& date) const;

    unsigned long locale_;
    COleDateTime axisFrom_;
    int axisYear_ = axisFrom_.GetYear(), axisMonth_ = axisFrom_.GetMonth(); // of axisFrom_
    COleDateTimeSpan axisSpan_;
    std::vector<std::string> labels_;
    bool centerLabels_ = false;
    bool monthUnit_ = false;
    double step_ = MAJOR_STEP;
    double minorStep_ = 0.0;
    std::string dayMonthPicture_;
    int clock24_ = 1;
    std::string amMarker_;
    std::string pmMarker_;
    int stepKind_ = 0;
    double min_ = 0.0;
    double endFraction_ = 0.0;
    CLocaleDateTime formatter_;
};
