// Hit tests over a chart with a bar series and a marker series: markers and
// bars name their series and point, the rest of the plot and the X label band
// answer 7, anything else 0.
#include "platform/chart/ChartHitTest.h"

#include <gtest/gtest.h>

using namespace platform::chart;
using platform::gdi::CRect;

namespace {

// Plot 0..8 by 0..600 on 81 x 61 pixels: one X unit is 10 pixels, 10 mg/dL one pixel.
struct HitChart {
    HitChart()
    {
        data.OpenData(DataKind::Values, 2, 3);
        data.OpenData(DataKind::XValues, 2, 3);
        data.OpenData(DataKind::InitialValues, 2, 3);
        for (int p = 0; p < 3; ++p) {
            data.SetXValue(0, p, 2.0 * p);
            data.SetXValue(1, p, 2.0 * p + 1.0);
        }
        data.SetValue(0, 0, 300.0); // bar 80-300 on X 0.4..1.6
        data.SetInitialValue(0, 0, 80.0);
        data.SetValue(0, 1, 200.0); // bar 0-200 on X 2.4..3.6
        data.SetValue(1, 0, 500.0); // marker at (1, 500): pixel (10, 10)
        data.SetValue(1, 1, kHiddenValue);
        data.SetValue(1, 2, 100.0); // marker at (5, 100): pixel (50, 50)
        data.CloseData(DataKind::Values);
        data.CloseData(DataKind::XValues);
        data.CloseData(DataKind::InitialValues);
        SeriesStyle bars;
        bars.gallery = Gallery::Bars;
        SeriesStyle markers;
        markers.gallery = Gallery::Markers;
        markers.marker = MarkerShape::Plain;
        markers.markerSize = 2;
        styles = {bars, markers};
    }
    ChartHit At(int px, int py) const
    {
        return HitTest({px, py}, scale, data, styles, 2.0, 96, CRect(0, 61, 81, 75));
    }

    ChartScale scale{CRect(0, 0, 81, 61), AxisRange{0.0, 8.0}, AxisRange{0.0, 600.0}};
    SeriesData data;
    std::vector<SeriesStyle> styles;
};

struct HitCase {
    const char* name;
    int px;
    int py;
    ChartHit expected;
};

const HitCase kHitCases[] = {
    {"MarkerCentre", 10, 10, {kHitPoint, 1, 0}},
    {"MarkerEdge", 12, 8, {kHitPoint, 1, 0}},
    {"JustOffTheMarker", 13, 10, {kHitChartArea}},
    {"SecondMarker", 50, 50, {kHitPoint, 1, 2}},
    {"AboveTheSecondBar", 30, 39, {kHitChartArea}},
    {"BarMiddle", 10, 40, {kHitPoint, 0, 0}},
    {"BarTop", 10, 30, {kHitPoint, 0, 0}},
    {"AboveTheBar", 10, 29, {kHitChartArea}},
    {"BarStandingOnZero", 30, 55, {kHitPoint, 0, 1}},
    {"BetweenBars", 20, 55, {kHitChartArea}},
    {"BelowFloatingBar", 10, 53, {kHitChartArea}},
    {"XLabelBand", 40, 70, {kHitChartArea}},
    {"BelowTheLabelBand", 40, 75, {}},
    {"RightOfThePlot", 81, 30, {}},
};

class ChartHits : public testing::TestWithParam<HitCase> {};

TEST_P(ChartHits, NameWhatLiesUnderThePoint)
{
    const HitCase& c = GetParam();
    const HitChart chart;
    const ChartHit hit = chart.At(c.px, c.py);
    EXPECT_EQ(hit.code, c.expected.code);
    EXPECT_EQ(hit.series, c.expected.series);
    EXPECT_EQ(hit.point, c.expected.point);
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartHits, testing::ValuesIn(kHitCases),
                         [](const testing::TestParamInfo<HitCase>& info) { return info.param.name; });

} // namespace

namespace {

struct PieHitCase {
    const char* name;
    int px;
    int py;
    ChartHit expected;
};

// Values 0, 3, 1 in a 100-pixel disc centred at (50, 50): point 1 takes the
// first three quarters clockwise from 12 o'clock, point 2 the last.
const PieHitCase kPieHitCases[] = {
    {"RightOfCentre", 80, 50, {kHitPoint, 0, 1}},
    {"BelowCentre", 50, 80, {kHitPoint, 0, 1}},
    {"UpperLeft", 30, 30, {kHitPoint, 0, 2}},
    {"OutsideTheDisc", 3, 3, {}},
    {"OutsideTheArea", 120, 50, {}},
};

class PieHits : public testing::TestWithParam<PieHitCase> {};

TEST_P(PieHits, NameTheSliceUnderThePoint)
{
    SeriesData data;
    data.OpenData(DataKind::Values, 1, 3);
    data.SetValue(0, 0, 0.0);
    data.SetValue(0, 1, 3.0);
    data.SetValue(0, 2, 1.0);
    data.CloseData(DataKind::Values);
    const PieHitCase& c = GetParam();
    EXPECT_EQ(HitTestPie({c.px, c.py}, CRect(0, 0, 100, 100), data, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Chart, PieHits, testing::ValuesIn(kPieHitCases),
                         [](const testing::TestParamInfo<PieHitCase>& info) { return info.param.name; });

} // namespace
