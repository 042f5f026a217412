// Series painted into an image at screen and page resolutions: markers and bar
// ends land where the scale puts their values, and a hidden point paints
// nothing and breaks its line.
#include "platform/chart/ChartError.h"
#include "platform/chart/SeriesPainter.h"
#include "platform/chart/tests/ChartPage.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::chart;
using platform::gdi::RGB;

namespace {

// Each test builds a SeriesData, paints it through PaintSeries onto a fresh ChartPage, then reads
// the pixels back by colour and compares them with positions from the page's own ChartScale. The
// expected positions are computed rather than fixed, so the same checks hold at both resolutions
// of the parameterised suite. RowsOf and ColumnsOf give ordered sets of pixel positions along one
// column or row, so the first and last elements are the edges of a shape. The dense-line test
// instead compares whole images with a polyline drawn directly.
constexpr COLORREF kBlue = RGB(0, 0, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// One series of the given Y values at X 0.5, 1.5, ...
SeriesData OneSeries(const std::vector<double>& values, const std::vector<double>& initials = {})
{
    SeriesData data;
    data.OpenData(DataKind::Values, 1, static_cast<int>(values.size()));
    data.OpenData(DataKind::XValues, 1, static_cast<int>(values.size()));
    for (int p = 0; p < static_cast<int>(values.size()); ++p) {
        data.SetValue(0, p, values[static_cast<std::size_t>(p)]);
        data.SetXValue(0, p, p + 0.5);
    }
    data.CloseData(DataKind::XValues);
    data.CloseData(DataKind::Values);
    // Without initials the block is never opened, so the series has no initial values at all,
    // which differs from a block holding kHiddenValue entries.
    if (!initials.empty()) {
        data.OpenData(DataKind::InitialValues, 1, static_cast<int>(values.size()));
        for (int p = 0; p < static_cast<int>(initials.size()); ++p)
            data.SetInitialValue(0, p, initials[static_cast<std::size_t>(p)]);
        data.CloseData(DataKind::InitialValues);
    }
    return data;
}

// The parameter is the resolution in dots per inch, handed to ChartPage.
class Series : public testing::TestWithParam<int> {};

TEST_P(Series, MarkerIsCentredOnItsValuesPixel)
{
    ChartPage page(GetParam());
    const SeriesData data = OneSeries({kHiddenValue, 420.0});
    SeriesStyle style;
    style.gallery = Gallery::Markers;
    style.color = kBlue;
    style.marker = MarkerShape::Plain;
    style.markerSize = 2;
    PaintSeries(page.dc, page.Scale(), data, 0, style, 1.0);
    const POINT centre = page.Scale().ValueToPixel(1.5, 420.0);
    const int half = ScaleScreenPixels(2, page.dpi);
    const std::set<int> rows = page.RowsOf(kBlue, centre.x);
    const std::set<int> columns = page.ColumnsOf(kBlue, centre.y);
    // An assertion that ends the test is needed here: dereferencing begin() or rbegin() of an
    // empty set is undefined, so a missing marker has to stop the test first.
    ASSERT_FALSE(rows.empty());
    ASSERT_FALSE(columns.empty());
    // Pixel rows grow downwards, so the smallest row is the top edge. Both edges are inclusive,
    // which makes the marker 2 * half + 1 pixels high and keeps it symmetric about the centre.
    EXPECT_EQ(*rows.begin(), centre.y - half);
    EXPECT_EQ(*rows.rbegin(), centre.y + half);
    EXPECT_EQ(*columns.begin(), centre.x - half);
    EXPECT_EQ(*columns.rbegin(), centre.x + half);
    // The hidden first point left no marker.
    EXPECT_TRUE(page.RowsOf(kBlue, page.Scale().XToPixel(0.5)).empty());
}

// A bar's X is the start of its interval, not its centre. With X 0.5 and 1.5 the step is 1, so the
// first bar is centred on 1.0 and, at 0.6 of a step wide, runs from 0.7 to 1.3; the second is
// centred on 2.0 and runs from 1.7 to 2.3.
TEST_P(Series, FloatingBarSpansInitialToValueOnTheMiddleOfItsInterval)
{
    ChartPage page(GetParam());
    const SeriesData data = OneSeries({200.0, 300.0}, {80.0, kHiddenValue});
    SeriesStyle style;
    style.gallery = Gallery::Bars;
    style.color = kBlue;
    PaintSeries(page.dc, page.Scale(), data, 0, style, 1.0);
    const ChartScale scale = page.Scale();
    const std::set<int> rows = page.RowsOf(kBlue, scale.XToPixel(1.0));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(*rows.begin(), scale.YToPixel(200.0));
    EXPECT_EQ(*rows.rbegin(), scale.YToPixel(80.0));
    // Columns of the first bar only: the second one stands from 1.7 on.
    std::set<int> columns = page.ColumnsOf(kBlue, scale.YToPixel(150.0));
    // The row of 150 crosses both bars, since one spans 80 to 200 and the other 0 to 300. X 1.5
    // lies in the gap between them, so cutting there leaves the first bar alone.
    std::erase_if(columns, [&](int px) { return px >= scale.XToPixel(1.5); });
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(*columns.begin(), scale.XToPixel(0.7));
    EXPECT_EQ(*columns.rbegin(), scale.XToPixel(1.3));
    // X 0.5 is where the first interval starts; ink here would mean that the bar was centred on
    // its X value.
    EXPECT_TRUE(page.RowsOf(kBlue, scale.XToPixel(0.5)).empty());
    // The last bar, without an initial value, stands on 0 and ends one step on.
    const std::set<int> last = page.RowsOf(kBlue, scale.XToPixel(2.0));
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(*last.rbegin(), scale.YToPixel(0.0));
    // Only the second bar reaches 250, as the first one ends at 200, so no filtering is needed
    // before taking the right edge.
    EXPECT_EQ(*page.ColumnsOf(kBlue, scale.YToPixel(250.0)).rbegin(), scale.XToPixel(2.3));
}

// The points stand at X 0.5 to 4.5 with the hidden one at 2.5, so the line must be missing from
// 1.5 to 3.5. The style keeps its default gallery, which draws a line.
TEST_P(Series, HiddenPointBreaksTheLine)
{
    ChartPage page(GetParam());
    const SeriesData data = OneSeries({300.0, 300.0, kHiddenValue, 300.0, 300.0});
    SeriesStyle style;
    style.color = kBlack;
    PaintSeries(page.dc, page.Scale(), data, 0, style, 1.0);
    const ChartScale scale = page.Scale();
    const int row = scale.YToPixel(300.0);
    const std::set<int> ink = page.ColumnsOf(kBlack, row);
    EXPECT_TRUE(ink.contains(scale.XToPixel(1.0)));
    EXPECT_TRUE(ink.contains(scale.XToPixel(4.0)));
    // The outer probes stay 0.2 inside the gap, at 1.7 and 3.3, so the pen's thickness at the ends
    // of the two pieces does not count as ink in the gap.
    for (const double gap : {1.7, 2.5, 3.3}) EXPECT_FALSE(ink.contains(scale.XToPixel(gap))) << gap;
}

// A white line with a black border on a white plot crossing a coloured band:
// on both the line shows white with black on either side, as the legend
// draws it.
TEST_P(Series, BorderedLineIsOutlinedOnThePlotAndOverABand)
{
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    constexpr COLORREF kBand = RGB(255, 255, 132);
    ChartPage page(GetParam());
    const ChartScale scale = page.Scale();
    page.dc.FillSolidRect(page.plot, kWhite);
    // The value 400 gives the top edge and 200 the bottom one, because larger values lie higher on
    // the page. The band goes down before the series, so the line is painted over it.
    page.dc.FillSolidRect(platform::gdi::CRect(page.plot.left, scale.YToPixel(400.0), page.plot.right,
                                               scale.YToPixel(200.0)),
                          kBand);
    const SeriesData data = OneSeries({100.0, 100.0, 100.0, 300.0, 300.0, 300.0});
    SeriesStyle style;
    style.color = kWhite;
    style.lineWidth = 1;
    style.border = true;
    style.borderColor = kBlack;
    PaintSeries(page.dc, scale, data, 0, style, 1.0);
    const int reach = ScaleScreenPixels(3, page.dpi) + 1; // the line and its border on either side
    // Points 0.5 to 2.5 have the value 100, on the white plot, and 3.5 to 5.5 have 300, inside the
    // band. The sampled columns avoid the steep piece between 2.5 and 3.5, where the border would
    // spread over many rows.
    for (const double x : {1.0, 2.0, 4.5, 5.0}) {
        const double y = x < 3.0 ? 100.0 : 300.0;
        SCOPED_TRACE(x);
        const int column = scale.XToPixel(x);
        const int row = scale.YToPixel(y);
        EXPECT_EQ(page.At(column, row), kWhite);
        // On the white plot a white line cannot be told from its background, so the black rows
        // above and below it are the real evidence there. The reach limit also rejects black ink
        // elsewhere in the column.
        const std::set<int> border = page.RowsOf(kBlack, column);
        ASSERT_FALSE(border.empty());
        EXPECT_LT(*border.begin(), row);
        EXPECT_GT(*border.rbegin(), row);
        EXPECT_GE(*border.begin(), row - reach);
        EXPECT_LE(*border.rbegin(), row + reach);
    }
}

// A dense series (many points to a pixel column) is drawn from a few points
// a column: the pixels are those of the polyline through every point.
TEST_P(Series, DenseLineDrawsThePixelsOfEveryPoint)
{
    constexpr int kPoints = 1500;
    SeriesData data;
    data.OpenData(DataKind::Values, 1, kPoints);
    data.OpenData(DataKind::XValues, 1, kPoints);
    for (int p = 0; p < kPoints; ++p) {
        // The product of two waves at different rates keeps the values between 50 and 550 and
        // makes neighbouring points jump, so leaving out a column's highest or lowest point would
        // change the picture.
        data.SetValue(0, p, 300.0 + 250.0 * std::sin(p * 1.7) * std::cos(p * 0.013));
        data.SetXValue(0, p, 8.0 * p / kPoints);
    }
    data.CloseData(DataKind::XValues);
    data.CloseData(DataKind::Values);
    SeriesStyle style;
    style.color = kBlue;
    ChartPage painted(GetParam());
    PaintSeries(painted.dc, painted.Scale(), data, 0, style, 1.0);

    ChartPage direct(GetParam());
    std::vector<POINT> every;
    // The values are read back from the series and X uses the same expression as above, so both
    // drawings start from the same numbers.
    for (int p = 0; p < kPoints; ++p) every.push_back(direct.Scale().ValueToPixel(8.0 * p / kPoints, *data.Value(0, p)));
    // This width stands for the style's default line width; the floor of 1 keeps the pen at least
    // one pixel wide. The image comparison depends on both pens being equal.
    platform::gdi::CPen pen(platform::gdi::PS_SOLID, std::max(ScaleScreenPixels(1, direct.dpi), 1), kBlue);
    const auto old = direct.dc.SelectObject(static_cast<platform::gdi::HPEN>(pen));
    direct.dc.IntersectClipRect(direct.plot);
    direct.dc.Polyline(every.data(), kPoints);
    // The previous pen goes back before `pen` is destroyed at the end of the scope, so the device
    // context is not left with a deleted pen selected.
    direct.dc.SelectObject(old);
    EXPECT_TRUE(painted.image == direct.image);
}

TEST_P(Series, HiAndLoSymbolsPointUpAndDown)
{
    struct {
        MarkerShape shape;
        bool apexAtTop;
    } const cases[] = {{MarkerShape::Hi, true}, {MarkerShape::Lo, false}};
    for (const auto& c : cases) {
        // Each shape needs its own page: both are painted at the same point, and the base corners
        // of Hi would remain where Lo must show only its apex.
        ChartPage page(GetParam());
        const SeriesData data = OneSeries({kHiddenValue, 300.0});
        SeriesStyle style;
        style.gallery = Gallery::Markers;
        style.color = kBlue;
        style.marker = c.shape;
        style.markerSize = 5;
        PaintSeries(page.dc, page.Scale(), data, 0, style, 1.0);
        const POINT centre = page.Scale().ValueToPixel(1.5, 300.0);
        const int half = ScaleScreenPixels(5, GetParam());
        const int top = centre.y - half;
        const int bottom = centre.y + half;
        const int wideRow = c.apexAtTop ? bottom : top;
        const int narrowRow = c.apexAtTop ? top : bottom;
        // The base spans the box; at the apex only the middle is painted.
        EXPECT_EQ(page.At(centre.x - half + 1, wideRow), kBlue);
        EXPECT_EQ(page.At(centre.x + half - 1, wideRow), kBlue);
        EXPECT_EQ(page.At(centre.x, narrowRow), kBlue);
        EXPECT_NE(page.At(centre.x - half + 1, narrowRow), kBlue);
        EXPECT_NE(page.At(centre.x + half - 1, narrowRow), kBlue);
    }
}

// The X values are 0 and 3, so taking the distance to the next point as the bar's step would give
// a bar from 0.6 to 2.4. A step of 1 gives 0.2 to 0.8 instead.
TEST_P(Series, BarBeforeAnEmptyBlockStaysOneStepWide)
{
    ChartPage page(GetParam());
    // Blocks 1 and 2 hold no readings: the bars stand at X 0.5 and 3.5.
    SeriesData data;
    data.OpenData(DataKind::Values, 1, 2);
    data.OpenData(DataKind::XValues, 1, 2);
    data.SetValue(0, 0, 300.0);
    data.SetXValue(0, 0, 0.0);
    data.SetValue(0, 1, 300.0);
    data.SetXValue(0, 1, 3.0);
    data.CloseData(DataKind::XValues);
    data.CloseData(DataKind::Values);
    SeriesStyle style;
    style.gallery = Gallery::Bars;
    style.color = kBlue;
    PaintSeries(page.dc, page.Scale(), data, 0, style, 1.0);
    const ChartScale scale = page.Scale();
    std::set<int> columns = page.ColumnsOf(kBlue, scale.YToPixel(150.0));
    // The second bar also crosses this row, around X 3.5; cutting at 2.0 removes it.
    std::erase_if(columns, [&](int px) { return px >= scale.XToPixel(2.0); });
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(*columns.begin(), scale.XToPixel(0.2));
    EXPECT_EQ(*columns.rbegin(), scale.XToPixel(0.8));
}

// Every Series test runs once per resolution, and the name generator gives the runs readable
// suffixes, such as 96dpi.
INSTANTIATE_TEST_SUITE_P(Chart, Series, testing::Values(96, 600),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

TEST(SeriesPaint, UnknownSeriesThrows)
{
    ChartPage page(96);
    const SeriesData data = OneSeries({1.0});
    // Series indexes start at 0, so with one series the index 1 is the first one out of range.
    EXPECT_THROW(PaintSeries(page.dc, page.Scale(), data, 1, SeriesStyle{}, 1.0), ChartError);
}

} // namespace
