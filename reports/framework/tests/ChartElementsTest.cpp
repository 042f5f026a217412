// Series, constant lines and bands written into a chart: padding with hidden
// values, X values only when asked, range bars with their lower ends, pie
// slice colours by pie type, the tabled settings and legend types, and the
// element's own exception when a chart call fails.
#include "VelReport/CLineHypoLevel.h"
#include "VelReport/CLineMidnight.h"
#include "VelReport/CSeriesAll.h"
#include "VelReport/CSeriesAvg.h"
#include "VelReport/CSeriesBar.h"
#include "VelReport/CSeriesHI.h"
#include "VelReport/CSeriesLO.h"
#include "VelReport/CSeriesPie.h"
#include "VelReport/CSeriesTrend.h"
#include "VelReport/CStripeTargetRange.h"
#include "VelReport/ExLine.h"
#include "VelReport/ExSeries.h"
#include "VelReport/ExStripe.h"
#include "platform/chart/ChartError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform::chart;
using namespace VELGRIDREPORTSLib;
using platform::gdi::PALETTERGB;
using platform::gdi::RGB;
using Point = CSeries::S_SERIES_DATA_POINT;

namespace {

// Fields other than x and y keep their defaults, so the lower end of a range bar has to be set
// afterwards.
std::vector<Point> Points(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<Point> points;
    for (const auto& [x, y] : xy) {
        Point p;
        p.x = x;
        p.y = y;
        points.push_back(p);
    }
    return points;
}

// Renders the series into a fresh chart as its chart window would.
Chart Rendered(const std::vector<CSeries*>& series)
{
    Chart chart;
    const int n = static_cast<int>(series.size());
    // All indexes are assigned before the first Render, since a series writes into the chart slot
    // that its own index names. GetChartSeriesIndex returns a reference, hence the assignment
    // through it.
    for (int i = 0; i < n; ++i) series[static_cast<std::size_t>(i)]->GetChartSeriesIndex() = static_cast<std::int16_t>(i);
    for (CSeries* s : series) s->Render(chart, n);
    return chart;
}

TEST(ChartSeries, ThreePointsWithACountOfFiveAddTwoHiddenValues)
{
    // The second argument is the number of point slots to write, not the size of the vector. Slots
    // 3 and 4 have no point behind them and must stay without a value; a 0 there would look like a
    // reading.
    CSeriesAll all(Points({{0.5, 120}, {1.5, 140}, {2.5, 160}}), 5);
    const Chart chart = Rendered({&all});
    const SeriesData& data = chart.Data();
    ASSERT_EQ(data.PointCount(), 5);
    EXPECT_EQ(data.Value(0, 2), 160.0);
    EXPECT_EQ(data.XValue(0, 2), 2.5);
    EXPECT_FALSE(data.Value(0, 3).has_value());
    EXPECT_FALSE(data.Value(0, 4).has_value());
}

TEST(ChartSeries, WithoutXValuesNoXValueIsWritten)
{
    // The third argument turns the X values off: 0.5 and 1.5 are in the points and still must not
    // reach the chart.
    CSeriesAvg avg(Points({{0.5, 120}, {1.5, 140}}), 2, false, true, true);
    const Chart chart = Rendered({&avg});
    EXPECT_FALSE(chart.Data().HasXValues());
    EXPECT_FALSE(chart.Data().XValue(0, 0).has_value());
    EXPECT_EQ(chart.Data().Value(0, 1), 140.0);
}

TEST(ChartSeries, RangeBarWritesItsMaximumWithTheMinimumAsInitialValue)
{
    std::vector<Point> day = Points({{2.0, 200}});
    // y is the upper end of the bar and low the value it starts from, so this one spans 80 to 200.
    day[0].low = 80;
    CSeriesBar bar(day, 3, true);
    const Chart chart = Rendered({&bar});
    EXPECT_EQ(chart.Data().Value(0, 0), 200.0);
    EXPECT_EQ(chart.Data().InitialValue(0, 0), 80.0);
    EXPECT_FALSE(chart.Data().Value(0, 1).has_value());
    EXPECT_EQ(chart.StyleOf(0).gallery, Gallery::Bars);
}

// colours serves as the slice count too, so its length must be the number of slices to be drawn
// for that pie type.
struct PieCase {
    const char* name;
    _E_PIE_CHART_TYPE type;
    std::vector<COLORREF> colours;
};

// Position matters as much as colour: green is the second slice of the target-range pie and the
// last one of the two meal pies. PALETTERGB sets a flag in the high byte, so its entries would not
// equal an RGB of the same three components.
const PieCase kPieCases[] = {
    {"TargetRange", PIE_TARGET_RANGE, {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 255, 0), RGB(255, 0, 0)}},
    {"BeforeAfterMeals", PIE_BEFORE_AFTER_MEALS, {RGB(0, 0, 255), RGB(255, 255, 0), RGB(255, 0, 0), RGB(0, 255, 0)}},
    {"TimeBlocks",
     PIE_TIME_BLOCKS,
     {RGB(0, 0, 255), RGB(255, 255, 0), RGB(255, 0, 0), PALETTERGB(0, 170, 255), PALETTERGB(120, 0, 180),
      PALETTERGB(255, 150, 0), PALETTERGB(255, 70, 120), RGB(0, 255, 0)}},
    {"NoData", PIE_NO_DATA, {PALETTERGB(128, 128, 128)}},
};

class PieColours : public testing::TestWithParam<PieCase> {};

TEST_P(PieColours, SlicesTakeTheirPieTypesColoursInPointOrder)
{
    const PieCase& c = GetParam();
    // One point for up to eight slices: the colours must be set for the padded slices too.
    std::vector<Point> slices = Points({{0, 1}});
    CSeriesPie pie(slices, static_cast<int>(c.colours.size()), c.type, false);
    const Chart chart = Rendered({&pie});
    EXPECT_EQ(chart.StyleOf(0).gallery, Gallery::Pie);
    EXPECT_TRUE(chart.StyleOf(0).border);
    for (std::size_t p = 0; p < c.colours.size(); ++p) EXPECT_EQ(chart.PointColor(static_cast<int>(p)), c.colours[p]) << p;
    EXPECT_EQ(pie.GetSeriesType(), LO_NONE);
}

// GoogleTest builds the test names from these strings and accepts letters, digits and underscores
// in them, so a new table entry needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(ChartSeries, PieColours, testing::ValuesIn(kPieCases),
                         [](const testing::TestParamInfo<PieCase>& info) { return info.param.name; });

// make builds a new series when the test runs. The other fields are what the chart must report for
// series 0, except legend, which is asked of the series itself.
struct StyleCase {
    const char* name;
    std::function<std::unique_ptr<CSeries>()> make;
    Gallery gallery;
    COLORREF colour;
    MarkerShape marker;
    int markerSize;
    int lineWidth;
    bool border;
    _E_LEGEND_OBJECT legend;
};

const std::vector<Point> kTwo = Points({{1, 100}, {2, 200}});

// Leaving out the markers changes the shape alone; size 2 stays. The legend type can depend on the
// constructor: the trend is handed its type, while the average gives LO_AVERAGE_PLOT or LO_NONE
// according to its flags.
const StyleCase kStyleCases[] = {
    {"All", [] { return std::make_unique<CSeriesAll>(kTwo, 2); }, Gallery::Markers, RGB(255, 255, 255),
     MarkerShape::Plain, 2, 1, true, LO_BG_MEAS_PLOT_NO_LINE},
    {"TrendWithMarkers", [] { return std::make_unique<CSeriesTrend>(kTwo, 2, true, LO_BG_MEAS_PLOT_LINE); },
     Gallery::Lines, RGB(255, 255, 255), MarkerShape::Plain, 2, 1, true, LO_BG_MEAS_PLOT_LINE},
    {"TrendWithoutMarkers", [] { return std::make_unique<CSeriesTrend>(kTwo, 2, false, LO_NONE); }, Gallery::Lines,
     RGB(255, 255, 255), MarkerShape::None, 2, 1, true, LO_NONE},
    {"AverageInTheLegend", [] { return std::make_unique<CSeriesAvg>(kTwo, 2, true, true, true); }, Gallery::Lines,
     RGB(0, 0, 128), MarkerShape::Plain, 2, 2, false, LO_AVERAGE_PLOT},
    {"AverageOutOfTheLegend", [] { return std::make_unique<CSeriesAvg>(kTwo, 2, true, false, false); },
     Gallery::Lines, RGB(0, 0, 128), MarkerShape::None, 2, 2, false, LO_NONE},
    {"RangeBar", [] { return std::make_unique<CSeriesBar>(kTwo, 2, true); }, Gallery::Bars, RGB(128, 0, 0),
     MarkerShape::Plain, 6, 2, false, LO_RANGE_BAR},
    {"AboveTheMetersRange", [] { return std::make_unique<CSeriesHI>(kTwo, 2); }, Gallery::Markers, RGB(255, 0, 0),
     MarkerShape::Hi, 5, 0, false, LO_HI_BG_PLOT},
    {"BelowTheMetersRange", [] { return std::make_unique<CSeriesLO>(kTwo, 2); }, Gallery::Markers, RGB(255, 0, 0),
     MarkerShape::Lo, 5, 0, false, LO_LO_BG_PLOT},
};

class SeriesStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(SeriesStyles, WriteTheirTabledSettings)
{
    const StyleCase& c = GetParam();
    const std::unique_ptr<CSeries> series = c.make();
    const Chart chart = Rendered({series.get()});
    const SeriesStyle style = chart.StyleOf(0);
    EXPECT_EQ(style.gallery, c.gallery);
    EXPECT_EQ(style.color, c.colour);
    EXPECT_EQ(style.marker, c.marker);
    EXPECT_EQ(style.markerSize, c.markerSize);
    EXPECT_EQ(style.lineWidth, c.lineWidth);
    EXPECT_EQ(style.border, c.border);
    // Black is expected for each style, also where the border itself is off.
    EXPECT_EQ(style.borderColor, RGB(0, 0, 0));
    EXPECT_EQ(series->GetSeriesType(), c.legend);
}

INSTANTIATE_TEST_SUITE_P(ChartSeries, SeriesStyles, testing::ValuesIn(kStyleCases),
                         [](const testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

TEST(ChartLinesAndBands, WriteThemselvesIntoTheirSlotsWithTheirLegendTypes)
{
    Chart chart;
    CLineHypoLevel hypo(60.0);
    CLineMidnight midnight(3.0);
    // The last two arguments are the slot and the number of lines. Bands have slots of their own,
    // so the target band below is 0 of 1 although two lines are already in the chart.
    hypo.Render(chart, 0, 2);
    midnight.Render(chart, 1, 2);
    CStripeTargetRange target;
    target.Initialize(70.0, 180.0);
    target.Render(chart, 0, 1);

    const std::vector<ConstantLine> lines = chart.ConstantLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].axis, AxisIndex::Y);
    EXPECT_EQ(lines[0].value, 60.0);
    EXPECT_EQ(lines[0].widthScreenPixels, 3);
    EXPECT_FALSE(lines[0].dotted);
    EXPECT_EQ(lines[0].color, RGB(255, 0, 0));
    EXPECT_EQ(lines[1].axis, AxisIndex::X);
    EXPECT_EQ(lines[1].value, 3.0);
    EXPECT_TRUE(lines[1].dotted);
    EXPECT_EQ(lines[1].color, PALETTERGB(128, 128, 128));
    const std::vector<Stripe> stripes = chart.Stripes();
    ASSERT_EQ(stripes.size(), 1u);
    EXPECT_EQ(stripes[0].from, 70.0);
    EXPECT_EQ(stripes[0].to, 180.0);
    EXPECT_EQ(stripes[0].color, PALETTERGB(255, 255, 132));

    EXPECT_EQ(hypo.GetLineType(), LO_HYPO_LIMIT);
    EXPECT_EQ(midnight.GetLineType(), LO_MIDNIGHT_MARKER);
    EXPECT_EQ(target.GetStripeType(), LO_TARGET_BG_RANGE);
    // The base class by itself has no legend entry and black as its colour.
    EXPECT_EQ(CStripe().GetStripeType(), LO_NONE);
    EXPECT_EQ(CStripe().GetColor(), RGB(0, 0, 0));
}

// Each element's failing chart call comes out as its own exception; the bar's
// initial values pass the chart's error on.
TEST(ChartElementFailures, EachElementThrowsItsOwnException)
{
    // A fresh chart for each case starts the count of chart calls over; call is the number of the
    // one that fails.
    const auto failOn = [](int call, const std::function<void(Chart&)>& render) {
        Chart chart;
        chart.FailCall(call);
        render(chart);
    };
    // all is rendered twice, and its second render has to get as far as call 9 after the first one
    // was cut off at call 3.
    CSeriesAll all(kTwo, 2);
    CSeriesBar bar(kTwo, 2, true);
    CSeriesPie pie(kTwo, 4, PIE_TARGET_RANGE, false);
    CLineHypoLevel hypo(60.0);
    CStripeTargetRange band;
    // The numbers follow the order of chart calls inside each Render. Adding or moving a call
    // there shifts which step fails, so the 9 for the bar could miss the initial values and bring
    // out a different exception type.
    EXPECT_THROW(failOn(3, [&](Chart& c) { all.Render(c, 1); }), ExSeries);   // a value
    EXPECT_THROW(failOn(9, [&](Chart& c) { all.Render(c, 1); }), ExSeries);   // an attribute
    EXPECT_THROW(failOn(2, [&](Chart& c) { pie.Render(c, 1); }), ExSeries);
    EXPECT_THROW(failOn(9, [&](Chart& c) { bar.Render(c, 1); }), ChartError); // the initial values
    EXPECT_THROW(failOn(2, [&](Chart& c) { hypo.Render(c, 0, 1); }), ExLine);
    // band was given no limits here; its first chart call already fails, so they do not matter.
    EXPECT_THROW(failOn(1, [&](Chart& c) { band.Render(c, 0, 1); }), ExStripe);
}

} // namespace
