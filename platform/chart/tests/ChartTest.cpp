// The chart object: data blocks refuse writes outside their block or counts
// and change nothing; Clear removes what a render writes again; the failure
// seam fails exactly the n-th call; a painted chart puts its elements where
// ValueToPixel says and hit-tests what it painted, at screen and page
// resolutions; auto scale fits the data; annotations stand at their values.
#include "platform/chart/Chart.h"
#include "platform/chart/ChartError.h"
#include "platform/chart/tests/ChartPage.h"
#include "testing/WidgetApplication.h"
#include "testing/ImageInk.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::chart;
using platform::gdi::CRect;
using platform::gdi::RGB;

namespace {

// Pure colours that differ from the page's cyan, so that a painted element can be found by
// comparing pixels exactly.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// One wrong call, or a short sequence ending in one, made on a chart that already holds some
// content.
struct MisuseCase {
    const char* name;
    std::function<void(Chart&)> misuse;
};

// Where a row opens a block first, that call is valid and the last call is the one that must
// throw. The counts are sizes, not highest indices: a block opened for 1 takes index 0 and refuses
// 1.
const MisuseCase kMisuseCases[] = {
    {"SeriesColourOutsideAColourBlock", [](Chart& c) { c.SetSeriesColor(0, kRed); }},
    {"SeriesColourBeyondTheBlockCount",
     [](Chart& c) {
         c.OpenData(DataKind::Colors, 1, 0);
         c.SetSeriesColor(1, kRed);
     }},
    {"PointColourBeyondTheBlockCount",
     [](Chart& c) {
         c.OpenData(DataKind::Colors, 2, 0);
         c.SetPointColor(2, kRed);
     }},
    {"MarkerSizeOutsideAColourBlock", [](Chart& c) { c.SetMarkerSize(0, 9); }},
    {"ConstantLineOutsideItsBlock", [](Chart& c) { c.SetConstantLine(0, ConstantLine{}); }},
    {"ConstantLineBeyondTheBlockCount",
     [](Chart& c) {
         c.OpenData(DataKind::ConstantLines, 1, 0);
         c.SetConstantLine(1, ConstantLine{});
     }},
    {"StripeOutsideItsBlock", [](Chart& c) { c.SetStripe(0, Stripe{}); }},
    {"ColourBlockClosedUnopened", [](Chart& c) { c.CloseData(DataKind::Colors); }},
    {"StripeBlockOpenedTwice",
     [](Chart& c) {
         // The first opening succeeds; the second must throw because the block is still open, and
         // the stripe stored earlier must survive both.
         c.OpenData(DataKind::Stripes, 1, 0);
         c.OpenData(DataKind::Stripes, 1, 0);
     }},
    {"NegativeLineCount", [](Chart& c) { c.OpenData(DataKind::ConstantLines, -1, 0); }},
    {"ValueOutsideItsBlock", [](Chart& c) { c.SetValue(0, 0, 5.0); }},
};

class ChartMisuse : public testing::TestWithParam<MisuseCase> {};

// Fills a chart with known content, makes the wrong call and compares the content afterwards. The
// checks cover what the table's rows try to change, so a new row that touches something else needs
// a check of its own.
TEST_P(ChartMisuse, ThrowsAndChangesNothing)
{
    Chart chart;
    // One line, one stripe and one series colour already in place.
    chart.OpenData(DataKind::ConstantLines, 1, 0);
    // The value 70, like the stripe's 180 and the blue below, is what the checks after the wrong
    // call look for.
    chart.SetConstantLine(0, ConstantLine{AxisIndex::Y, 70.0, 3, false, kRed});
    chart.CloseData(DataKind::ConstantLines);
    chart.OpenData(DataKind::Stripes, 1, 0);
    chart.SetStripe(0, Stripe{AxisIndex::Y, 80.0, 180.0, kYellow});
    chart.CloseData(DataKind::Stripes);
    chart.OpenData(DataKind::Colors, 1, 0);
    chart.SetSeriesColor(0, kBlue);
    chart.CloseData(DataKind::Colors);

    // The exception leaves the lambda at the failing call, so a block opened by the row may still
    // be open during the checks.
    EXPECT_THROW(GetParam().misuse(chart), ChartError);

    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(chart.ConstantLines().size(), 1u);
    EXPECT_EQ(chart.ConstantLines()[0].value, 70.0);
    ASSERT_EQ(chart.Stripes().size(), 1u);
    EXPECT_EQ(chart.Stripes()[0].to, 180.0);
    EXPECT_EQ(chart.StyleOf(0).color, kBlue);
    // Series 1 was never given a style, so it must still report the default colour and not the
    // refused red.
    EXPECT_EQ(chart.StyleOf(1).color, SeriesStyle{}.color);
    EXPECT_EQ(chart.StyleOf(0).markerSize, SeriesStyle{}.markerSize);
    // Index 2 is the one that the point colour row tries to write.
    EXPECT_FALSE(chart.PointColor(2).has_value());
    EXPECT_EQ(chart.Data().SeriesCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartMisuse, testing::ValuesIn(kMisuseCases),
                         [](const testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });

// Fills each kind of content once, clears the chart and then checks both sides: what must be gone,
// and the title, gallery and axis limits that must stay.
TEST(ChartClear, RemovesWhatARenderWritesAgainAndKeepsTheLook)
{
    Chart chart;
    chart.SetTitle("Trend");
    chart.SetGallery(Gallery::Markers);
    chart.Axis(AxisIndex::Y).SetMax(600.0);
    chart.Axis(AxisIndex::X).SetLabel(1, "Mon");
    chart.OpenData(DataKind::Values, 1, 2);
    chart.SetValue(0, 0, 100.0);
    chart.CloseData(DataKind::Values);
    // This block is not closed before Clear either, so two open blocks have to be reset.
    chart.OpenData(DataKind::Colors, 2, 0);
    chart.SetSeriesColor(0, kBlue);
    chart.SetPointColor(1, kGreen);
    chart.OpenData(DataKind::ConstantLines, 1, 0); // left open on purpose
    chart.SetConstantLine(0, ConstantLine{});
    // Overrides the chart's gallery for one series. After Clear the series must fall back to
    // Markers, the gallery set for the whole chart.
    chart.SetSeriesGallery(0, Gallery::Pie);
    Annotation note;
    note.text = "No Data";
    chart.AddAnnotation(note);

    chart.Clear();

    EXPECT_EQ(chart.Data().SeriesCount(), 0);
    EXPECT_EQ(chart.StyleOf(0).color, SeriesStyle{}.color);
    EXPECT_EQ(chart.StyleOf(0).gallery, Gallery::Markers);
    EXPECT_FALSE(chart.PointColor(1).has_value());
    EXPECT_TRUE(chart.ConstantLines().empty());
    EXPECT_EQ(chart.AnnotationCount(), 0);
    // The same axes lose their labels but keep their limits, as the Y maximum below shows.
    EXPECT_EQ(chart.Axis(AxisIndex::X).LabelSlots(), 0);
    // A block that stayed open would make the next render's OpenData throw, because opening a
    // block twice is refused.
    EXPECT_FALSE(chart.IsOpen(DataKind::Colors));
    EXPECT_FALSE(chart.IsOpen(DataKind::ConstantLines));
    EXPECT_EQ(chart.Title(), "Trend");
    EXPECT_EQ(chart.Axis(AxisIndex::Y).Max(), 600.0);
    // Blocks open again after the clear.
    chart.OpenData(DataKind::ConstantLines, 1, 0);
    chart.SetConstantLine(0, ConstantLine{});
}

TEST(ChartFailureSeam, FailsExactlyTheNthCallAndKeepsTheEarlierOnes)
{
    Chart chart;
    // Counting starts with the next call: SetTitle is the first, OpenData the second and SetValue
    // the third, which fails.
    chart.FailCall(3);
    chart.SetTitle("kept");
    chart.OpenData(DataKind::Values, 1, 1);
    EXPECT_THROW(chart.SetValue(0, 0, 42.0), ChartError);
    EXPECT_EQ(chart.Title(), "kept");
    // The failing call must not have stored its value before it threw.
    EXPECT_FALSE(chart.Data().Value(0, 0).has_value());
    chart.SetValue(0, 0, 42.0); // the seam fires once
    EXPECT_EQ(chart.Data().Value(0, 0), 42.0);
}

// A chart of 0-8 by 0-600 with a stripe, a constant line and one marker
// series, painted into the whole page.
class PaintedChart : public testing::TestWithParam<int> {
protected:
    // Builds the chart that the painting tests share. Its elements are kept apart in value, with
    // the stripe at 100 to 200, the line at 300 and the marker at 420, so that each can be found
    // by its colour in a column of pixels.
    void SetUp() override
    {
        // Painting text through Qt needs a running application object, so this comes before any
        // Paint.
        beacon_testing::EnsureWidgetApplication();
        ChartAxis& x = chart.Axis(AxisIndex::X);
        x.SetMax(8.0);
        x.SetStep(1.0);
        x.SetTickStyle(TickStyle::Outside);
        ChartAxis& y = chart.Axis(AxisIndex::Y);
        y.SetMax(600.0);
        y.SetStep(50.0);
        y.SetTitle("Glucose");
        chart.OpenData(DataKind::Stripes, 1, 0);
        chart.SetStripe(0, Stripe{AxisIndex::Y, 100.0, 200.0, kYellow});
        chart.CloseData(DataKind::Stripes);
        chart.OpenData(DataKind::ConstantLines, 1, 0);
        chart.SetConstantLine(0, ConstantLine{AxisIndex::Y, 300.0, 1, false, kRed});
        chart.CloseData(DataKind::ConstantLines);
        chart.SetGallery(Gallery::Markers);
        chart.OpenData(DataKind::Values, 1, 2);
        // The value and X blocks are open at the same time; each is filled and closed on its own.
        chart.OpenData(DataKind::XValues, 1, 2);
        chart.SetValue(0, 0, 420.0);
        chart.SetXValue(0, 0, 4.0);
        // Point 1 exists but is hidden, so a single marker is expected until a test gives it a
        // value.
        chart.SetValue(0, 1, kHiddenValue);
        chart.CloseData(DataKind::XValues);
        chart.CloseData(DataKind::Values);
        chart.OpenData(DataKind::Colors, 1, 0);
        chart.SetSeriesColor(0, kBlue);
        // Marker shape and size belong to the colour block and have to be set before it is closed.
        chart.SetMarkerShape(0, MarkerShape::Plain);
        chart.SetMarkerSize(0, 2);
        chart.CloseData(DataKind::Colors);
    }
    // Paints over the whole page. PlotRect, ValueToPixel and HitTest are asked after this, since
    // they answer for the layout of the last painting.
    void Paint() { chart.Paint(page.dc, CRect(0, 0, page.image.width(), page.image.height())); }

    // The test parameter is the resolution in dpi. At 600 dpi the 200 by 150 page becomes 1250 by
    // 938 pixels.
    ChartPage page{GetParam()};
    Chart chart;
};

TEST_P(PaintedChart, ElementsLandWhereValueToPixelSays)
{
    Paint();
    const CRect plot = chart.PlotRect();
    ASSERT_FALSE(plot.IsRectEmpty());
    EXPECT_GE(plot.left, 0);
    EXPECT_LE(plot.right, page.image.width());
    EXPECT_LE(plot.bottom, page.image.height());

    // X 6.5 lies well away from the marker at 4, so this column crosses the stripe and the line
    // alone.
    const int column = chart.ValueToPixel(6.5, 0.0).x;
    const std::set<int> line = page.RowsOf(kRed, column);
    EXPECT_TRUE(line.contains(chart.ValueToPixel(6.5, 300.0).y));
    // The line is one screen pixel thick, which is 1 row at 96 dpi and 6 rows at 600 dpi.
    EXPECT_EQ(line.size(), static_cast<std::size_t>(ScaleScreenPixels(1, GetParam())));
    const std::set<int> band = page.RowsOf(kYellow, column);
    ASSERT_FALSE(band.empty());
    // The set is sorted, so its first row is the topmost. The larger value, 200, is higher on the
    // page and therefore has the smaller row.
    EXPECT_EQ(*band.begin(), chart.ValueToPixel(6.5, 200.0).y);
    EXPECT_EQ(*band.rbegin(), chart.ValueToPixel(6.5, 100.0).y);

    const POINT marker = chart.ValueToPixel(4.0, 420.0);
    const int half = ScaleScreenPixels(2, GetParam());
    const std::set<int> rows = page.RowsOf(kBlue, marker.x);
    ASSERT_FALSE(rows.empty());
    // The marker covers its centre row and the same number of rows on both sides: 5 rows at 96
    // dpi, 27 at 600 dpi.
    EXPECT_EQ(*rows.begin(), marker.y - half);
    EXPECT_EQ(*rows.rbegin(), marker.y + half);
}

// Paints the chart without a title and then with one, two and three lines, and compares where the
// plot begins each time.
TEST_P(PaintedChart, ATitleTakesOneLineOverThePlotForEachOfItsLines)
{
    Paint();
    const int bare = chart.PlotRect().top;
    int tops[3] = {};
    // Both kinds of line break count as one break, so the last title has three lines.
    const char* titles[3] = {"Range", "Range\r\nAll Readings", "A\nB\r\nC"};
    for (int i = 0; i < 3; ++i) {
        chart.SetTitle(titles[i]);
        Paint();
        tops[i] = chart.PlotRect().top;
    }
    EXPECT_GT(tops[0], bare);
    // Each further line pushes the plot down by the same line height, less
    // than the first line with its gap took.
    EXPECT_GT(tops[1] - tops[0], 0);
    // The first line also brings the gap between title and plot, so it must take more room than a
    // further line does.
    EXPECT_LT(tops[1] - tops[0], tops[0] - bare);
    EXPECT_EQ(tops[2] - tops[1], tops[1] - tops[0]);
}

TEST_P(PaintedChart, ValueToPixelAndPixelToValueInvertEachOther)
{
    Paint();
    const CRect plot = chart.PlotRect();
    // Steps of 7 and 5 sample the plot, as testing each pixel would be slow on the 600 dpi page.
    for (int px = plot.left; px < plot.right; px += 7)
        for (int py = plot.top; py < plot.bottom; py += 5) {
            const ValuePoint v = chart.PixelToValue({px, py});
            EXPECT_EQ(chart.ValueToPixel(v.x, v.y), (POINT{px, py})) << px << "," << py;
        }
}

TEST_P(PaintedChart, HitTestFindsWhatWasPainted)
{
    Paint();
    const POINT marker = chart.ValueToPixel(4.0, 420.0);
    const CRect plot = chart.PlotRect();
    // A hit that names no point leaves series and point at their defaults, and the comparison
    // checks those too. The second case has the marker's height but lies two X units to its left.
    struct {
        POINT where;
        ChartHit expected;
    } const cases[] = {
        {marker, {kHitPoint, 0, 0}},
        {chart.ValueToPixel(2.0, 420.0), {kHitChartArea}},
        {{plot.left + plot.Width() / 2, plot.bottom + 2}, {kHitChartArea}}, // the X label band
        {{1, 1}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(chart.HitTest(c.where), c.expected) << c.where.x << "," << c.where.y;
}

// Gives the hidden point a value, so the data runs from 130 to 420. With steps of 50 the range
// must widen to whole steps, 100 to 450.
TEST_P(PaintedChart, AutoScaleFitsTheDataToWholeSteps)
{
    chart.Axis(AxisIndex::Y).SetAutoScale(true);
    // Opening the block again with the same counts keeps the 420 written in SetUp; without it the
    // top could not come out at 450.
    chart.OpenData(DataKind::Values, 1, 2);
    chart.SetValue(0, 1, 130.0);
    chart.CloseData(DataKind::Values);
    Paint();
    const CRect plot = chart.PlotRect();
    // The plot's bottom is exclusive, so the axis minimum is read from the row above it.
    EXPECT_DOUBLE_EQ(chart.PixelToValue({plot.left, plot.bottom - 1}).y, 100.0);
    EXPECT_DOUBLE_EQ(chart.PixelToValue({plot.left, plot.top}).y, 450.0);
    // The axis keeps the range it was given.
    EXPECT_EQ(chart.Axis(AxisIndex::Y).Max(), 600.0);
}

TEST_P(PaintedChart, AnnotationAtValuesIsCentredOnThem)
{
    Annotation note;
    note.text = "No Data";
    note.font.points = 14.0;
    note.font.weight = 700;
    note.atValues = true;
    note.x = 3.0;
    note.y = 520.0; // above the line and the marker
    chart.AddAnnotation(note);
    Paint();
    const POINT centre = chart.ValueToPixel(3.0, 520.0);
    const CRect plot = chart.PlotRect();
    // Right of the Y axis line, above the marker.
    const int axisLine = ScaleScreenPixels(1, GetParam());
    // A QRect made from two points includes both corners, hence the - 1 on the exclusive right
    // edge.
    const QRect search(QPoint(plot.left + axisLine, plot.top), QPoint(plot.right - 1, chart.ValueToPixel(0, 440.0).y));
    const QRect ink = beacon_testing::InkBox(page.image, search, qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    // Glyphs do not fill their line box evenly, so the ink's middle may differ a little from the
    // text's: 4 pixels at 96 dpi, 25 at 600 dpi.
    const int slack = ScaleScreenPixels(4, GetParam());
    // QRect's right and bottom are the last pixels inside, so the mean of the two edges is the
    // true middle without a correction.
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, centre.x, slack);
    EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, centre.y, slack);
}

TEST_P(PaintedChart, CentredAnnotationStandsInTheMiddleOfAnyRectangle)
{
    chart.SetGallery(Gallery::Pie); // a pie's no-data label
    Annotation note;
    note.text = "No Data";
    note.font.points = 10.0;
    note.centred = true;
    // The corner position must have no effect once the annotation is centred.
    note.topLeft = {0, 0}; // the window's placement, not the page's
    chart.AddAnnotation(note);
    // The insets differ from side to side so that the rectangle's middle is not the page's. At 96
    // dpi it runs from (30, 15) to (190, 120) with its centre at (110, 67), while the page's is at
    // (100, 75).
    const int inset = ScaleScreenPixels(30, GetParam());
    const CRect rect(inset, inset / 2, page.image.width() - inset / 3, page.image.height() - inset);
    chart.Paint(page.dc, rect);
    // The pie's slices are away from the text: look for black only.
    CRect ink(rect.right, rect.bottom, rect.left, rect.top);
    // The outer two rows and columns are left out, so that nothing painted along the rectangle's
    // edge counts as text.
    for (int py = rect.top + 2; py < rect.bottom - 2; ++py)
        for (int px = rect.left + 2; px < rect.right - 2; ++px)
            if (page.At(px, py) == RGB(0, 0, 0)) {
                // The box starts inside out and grows with each black pixel; if none is found it
                // stays empty and the assertion below fails.
                ink.left = std::min(ink.left, px);
                ink.right = std::max(ink.right, px + 1);
                ink.top = std::min(ink.top, py);
                ink.bottom = std::max(ink.bottom, py + 1);
            }
    ASSERT_FALSE(ink.IsRectEmpty());
    const int slack = ScaleScreenPixels(3, GetParam());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, rect.CenterPoint().x, slack);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, rect.CenterPoint().y, slack);
}

TEST_P(PaintedChart, ARectangleTooSmallForAPlotPaintsWithoutFault)
{
    // An empty rectangle, one of 4 by 3 pixels and one of 25 by 15. None of them covers the page's
    // corner pixels compared at the end.
    for (const CRect rect : {CRect(0, 0, 0, 0), CRect(10, 10, 14, 13), CRect(5, 5, 30, 20)}) {
        EXPECT_NO_THROW(chart.Paint(page.dc, rect)) << rect.Width() << "x" << rect.Height();
        // A point of -1 means that no data point was hit, so a painting without a usable plot must
        // not leave an earlier layout to answer.
        EXPECT_EQ(chart.HitTest({rect.left + 1, rect.top + 1}).point, -1);
    }
    // Outside the rectangle nothing changed.
    EXPECT_EQ(page.At(page.image.width() - 1, page.image.height() - 1), page.At(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Chart, PaintedChart, testing::Values(96, 600),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

// Paints four equal slices in four colours, then checks by pixel that the hit test names the slice
// whose colour is there and that the slices follow each other clockwise.
TEST(ChartPie, SliceColoursAndHitTestAgree)
{
    beacon_testing::EnsureWidgetApplication();
    ChartPage page(96);
    Chart chart;
    chart.SetGallery(Gallery::Pie);
    chart.OpenData(DataKind::Values, 1, 4);
    // Equal values make each slice a quarter of the disc, so each fills one quadrant.
    for (int p = 0; p < 4; ++p) chart.SetValue(0, p, 1.0);
    chart.CloseData(DataKind::Values);
    chart.OpenData(DataKind::Colors, 4, 0);
    const COLORREF colors[] = {kBlue, kGreen, kYellow, kRed};
    // In a pie the colours belong to the points, not to the series, so the block is opened for
    // four of them.
    for (int p = 0; p < 4; ++p) chart.SetPointColor(p, colors[p]);
    chart.CloseData(DataKind::Colors);
    for (int p = 0; p < 4; ++p) chart.Axis(AxisIndex::X).SetLabel(p, "slice " + std::to_string(p));
    chart.Paint(page.dc, CRect(0, 0, page.image.width(), page.image.height()));

    // Per slice colour: its pixels, their centroid, and the pixels the hit
    // test gives to another slice (edges only).
    double sumX[4] = {}, sumY[4] = {};
    int found[4] = {}, otherSlice[4] = {};
    for (int py = 0; py < page.image.height(); ++py)
        for (int px = 0; px < page.image.width(); ++px)
            for (int p = 0; p < 4; ++p) {
                if (page.At(px, py) != colors[p]) continue;
                ++found[p];
                sumX[p] += px;
                sumY[p] += py;
                const ChartHit hit = chart.HitTest({px, py});
                // Pixels that the hit test assigns to no point at all are not counted here, just
                // those given to a wrong slice.
                if (hit.code == kHitPoint && hit.point != p) ++otherSlice[p];
            }
    // The mean of the four slice centroids is the disc's centre, so the test needs no knowledge of
    // where the pie was laid out.
    double cx = 0, cy = 0;
    for (int p = 0; p < 4; ++p) {
        ASSERT_GT(found[p], 0) << p;
        cx += sumX[p] / found[p] / 4;
        cy += sumY[p] / found[p] / 4;
        // Fewer than one pixel in twenty may go to another slice: with 1000 pixels found, 49 pass
        // and 50 fail.
        EXPECT_LT(otherSlice[p] * 20, found[p]) << p;
    }
    // Clockwise from 12 o'clock: blue top right, green bottom right, yellow
    // bottom left, red top left.
    const int right[4] = {1, 1, -1, -1};
    // Rows grow downwards, so 1 means the lower half and -1 the upper one.
    const int down[4] = {-1, 1, 1, -1};
    for (int p = 0; p < 4; ++p) {
        // Multiplying by the expected sign turns each comparison into "greater than 0": yellow
        // lies left of the centre, so its negative offset times -1 is positive.
        EXPECT_GT((sumX[p] / found[p] - cx) * right[p], 0) << p;
        EXPECT_GT((sumY[p] / found[p] - cy) * down[p], 0) << p;
    }
}

} // namespace
