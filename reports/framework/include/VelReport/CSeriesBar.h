#pragma once
// Range bars: each point a floating bar from its low value up to its Y value.
#include "VelReport/CSeries.h"

class CSeriesBar : public CSeries {
public:
    // The bar setting every range bar writes.
    static constexpr std::int16_t BAR_SETTING = 14;

    CSeriesBar(const std::vector<S_SERIES_DATA_POINT>& points, int pointCount, bool xValues);
    void RenderAttributes(platform::chart::Chart& chart, int seriesCount) override;
    // The values, then the bars' initial values; a failing call of the
    // latter passes the chart's own error on.
    void RenderData(platform::chart::Chart& chart, int seriesCount) override;

private:
    std::int16_t barSetting_ = BAR_SETTING;
};
