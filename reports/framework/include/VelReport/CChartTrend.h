#pragma once
// The blood-glucose trend chart: readings at their date and time, readings
// above and below the meter's range as symbols at the scale's edges, daily
// averages, daily ranges as bars, the target range as a band, the hypo limit
// as a line and, on ranges of at most two days, a line at each midnight that
// does not fall on an axis tick. The two variants choose the series.
//
// The midnight lines are rebuilt at every render, apart from the hypo line,
// so a chart rendered many times still holds one set of them.
#include "VelReport/CAxisBg.h"
#include "VelReport/CAxisDate.h"
#include "VelReport/CBgCommon.h"
#include "VelReport/CCarbCommon.h"
#include "VelReport/CChartSequential.h"
#include "VelReport/CDataSequential.h"
#include "VelReport/CLineHypoLevel.h"
#include "VelReport/CLineMidnight.h"
#include "VelReport/CStripeTargetRange.h"

#include <memory>
#include <string>
#include <vector>

class CChartTrend : public CChartSequential, public CBgCommon, public CCarbCommon {
public:
    static const COleDateTimeSpan SPAN_1_DAY;
    static const COleDateTimeSpan SPAN_2_DAYS;
    // Ranges shorter than this show readings with markers and HI/LO symbols.
    static const COleDateTimeSpan DISPLAY_POINT_CUTOFF;
    // Ranges longer than this show daily averages.
    static const COleDateTimeSpan AVG_SERIES_CUTOFF;

    CChartTrend();
    ~CChartTrend() override;

    // `insulinAbbrevs`: 24 texts by insulin, or null for none. `raw` must stay
    // valid while the chart may be rendered.
    virtual void Initialize(S_RAW_DATA* raw, std::string* insulinAbbrevs, const CChartTimeRange& range,
                            double targetLow, double targetHigh, double hypoLevel);
    using CChartSequential::Initialize;

    void InitMidnightLines() override;
    // Resource 161 with the value in the display precision (+ extra decimals)
    // and the unit.
    std::string CreateBgTooltip(double* value, short extraDecimals) override;

    const CDataSequential& GetData() const { return readings_; }

protected:
    // Each builder answers whether it added a series with at least one point.
    virtual bool InitAverageSeries(int pointCount);
    virtual bool InitHiLoSeries(int pointCount);
    virtual bool InitRangeSeries(int pointCount);
    virtual bool InitTrendSeries();

    void InitializeUnitParams(std::string* insulinAbbrevs);
    // One all-zero point without markers or legend, so that the chart has a
    // series to draw, and the no-data label.
    void CreateBlankSeries();
    // Deletes the hypo line and the midnight lines.
    void ClearLines();

    COleDateTimeSpan RangeSpan() const { return GetTimeRange().GetSpan(); }

private:
    void RebuildLineList();
    // One point per day with readings, at `hour` of the day: its average, or
    // its highest reading over its lowest.
    std::vector<CSeries::S_SERIES_DATA_POINT> DayPoints(int hour, bool ranges) const;
    double Bottom() const { return valueMin_; }
    double Top() const { return valueMax_; }

    S_UNIT_PARAMS units_;
    std::vector<CStripe*> bands_;
    std::vector<CLine*> constantLines_; // the hypo line, then the midnight lines
    std::unique_ptr<CLineHypoLevel> hypoLine_;
    std::vector<std::unique_ptr<CLineMidnight>> midnightLines_;
    CDataSequential readings_;
    CStripeTargetRange targetBand_;
    CAxisBg bgAxis_;
    CAxisDate dateAxis_;
};
