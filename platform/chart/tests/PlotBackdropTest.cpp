// What lies behind the series, painted into an image without antialiasing at
// screen and page resolutions: stripes, grid lines and constant lines land
// where the scale puts their values, and careless axes neither crash nor paint
// outside the plot.
#include "platform/chart/ChartError.h"
#include "platform/chart/PlotBackdrop.h"
#include "platform/chart/tests/ChartPage.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace platform::chart;
using platform::gdi::CRect;
using platform::gdi::RGB;

namespace {

// Every backdrop test runs at 96 and at 600 dpi on a ChartPage, which supplies the image, the axes
// and the plot rectangle. A test sets the axes, calls PaintPlotBackdrop, and then looks up exact
// colours along a row or column. Expected positions come from the page's own scale, never from
// fixed pixel numbers, so the checks hold at either resolution. The scale is asked for again after
// the axes change, since it has to match what was painted.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The rows (or columns) a line of `width` device pixels covers around `centre`.
bool CoversAround(const std::set<int>& covered, int centre, int width)
{
    if (covered.empty() || !covered.contains(centre)) return false;
    // Count and span must both equal the width, which rules out gaps: rows 10, 11 and 13 are three
    // pixels but span four. The centre may be anywhere in the run, as an even width has no middle
    // pixel.
    return static_cast<int>(covered.size()) == width && *covered.rbegin() - *covered.begin() + 1 == width;
}

class Backdrop : public testing::TestWithParam<int> {};

TEST_P(Backdrop, ConstantLinesLandOnTheirValuesPixels)
{
    ChartPage page(GetParam());
    // The first braces hold the stripes, here none, and the second the constant lines: axis,
    // value, width in screen pixels, dotted or not, and colour.
    PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {}, {{AxisIndex::Y, 180.0, 1, false, kRed}, {AxisIndex::X, 3.0, 2, false, kGreen}});
    const ChartScale scale = page.Scale();
    const int row = scale.YToPixel(180.0);
    const int column = scale.XToPixel(3.0);
    // Each line is measured away from where the other crosses it: the red one at x 5.5, clear of
    // the green at 3, and the green one at y 410, clear of the red at 180.
    EXPECT_TRUE(CoversAround(page.RowsOf(kRed, scale.XToPixel(5.5)), row, ScaleScreenPixels(1, page.dpi)));
    EXPECT_TRUE(CoversAround(page.ColumnsOf(kGreen, scale.YToPixel(410.0)), column, ScaleScreenPixels(2, page.dpi)));
    // Across the whole plot, and not beyond it.
    EXPECT_EQ(page.At(page.plot.right - 1, row), kRed);
    // The plot's right edge is exclusive, so right - 1 is its last column and right is the first
    // outside.
    EXPECT_NE(page.At(page.plot.right, row), kRed);
}

TEST_P(Backdrop, StripeFillsBetweenItsValuesPixels)
{
    ChartPage page(GetParam());
    PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {{AxisIndex::Y, 70.0, 180.0, kGreen}}, {});
    const ChartScale scale = page.Scale();
    const std::set<int> rows = page.RowsOf(kGreen, scale.XToPixel(5.5));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(*rows.begin(), scale.YToPixel(180.0));
    EXPECT_EQ(*rows.rbegin(), scale.YToPixel(70.0));
    // Rows grow downwards, so 180 gives the top row and 70 the bottom one. Both end rows are
    // painted, hence the + 1; a matching count also shows that the stripe has no gaps.
    EXPECT_EQ(static_cast<int>(rows.size()), scale.YToPixel(70.0) - scale.YToPixel(180.0) + 1);
}

TEST_P(Backdrop, GridLinesStandOnTheTicksOnlyWhenAsked)
{
    ChartPage page(GetParam());
    PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {}, {});
    // The scan follows the row of the tick at 300, where a grid line would lie. It must come
    // before the second painting, which goes over the same image.
    EXPECT_TRUE(page.ColumnsOf(kGrey, page.Scale().YToPixel(300.0)).empty());

    page.y.SetGrid(true);
    PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {}, {});
    const ChartScale scale = page.Scale();
    const std::set<int> rows = page.RowsOf(kGrey, scale.XToPixel(5.5));
    for (const double tick : {100.0, 300.0, 550.0}) EXPECT_TRUE(rows.contains(scale.YToPixel(tick))) << tick;
    // 325 lies between two ticks, so grey there would mean lines drawn off the ticks.
    EXPECT_FALSE(rows.contains(scale.YToPixel(325.0)));
}

TEST_P(Backdrop, DottedLineLeavesGaps)
{
    ChartPage page(GetParam());
    PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {}, {{AxisIndex::Y, 300.0, 1, true, kRed}});
    const int row = page.Scale().YToPixel(300.0);
    const std::set<int> red = page.ColumnsOf(kRed, row);
    EXPECT_FALSE(red.empty());
    // The margin of 2 keeps a solid line that merely loses a pixel or two at the ends from
    // counting as dotted.
    EXPECT_LT(static_cast<int>(red.size()), page.plot.Width() - 2);
}

TEST_P(Backdrop, AxisLinesRunAlongTheLeftAndBottomEdges)
{
    ChartPage page(GetParam());
    PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {}, {});
    EXPECT_EQ(page.At(page.plot.left, page.plot.CenterPoint().y), kBlack);
    EXPECT_EQ(page.At(page.plot.CenterPoint().x, page.plot.bottom - 1), kBlack);
    EXPECT_EQ(page.At(page.plot.CenterPoint().x, page.plot.CenterPoint().y), kWhite);
}

TEST_P(Backdrop, DegenerateAxesPaintOnlyInsideThePlot)
{
    ChartPage page(GetParam());
    page.x.SetMax(0.0);
    page.x.SetStep(-1.0);
    // One axis gets a maximum of 0 and a negative step, the other a minimum that is no number.
    // With both grids on, the painter must still finish stepping through the ticks.
    page.y.SetMin(std::numeric_limits<double>::quiet_NaN());
    page.y.SetGrid(true);
    page.x.SetGrid(true);
    PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {{AxisIndex::X, 0.25, 0.5, kGreen}}, {{AxisIndex::Y, 1e9, 1, false, kRed}});
    for (int py = 0; py < page.image.height(); ++py) {
        for (int px = 0; px < page.image.width(); ++px) {
            if (!page.plot.PtInRect({px, py})) {
                // The page's background must be intact outside the plot, even with a line asked
                // for at 1e9. ASSERT ends the test at the first stray pixel instead of reporting
                // thousands.
                ASSERT_EQ(page.At(px, py), RGB(0, 255, 255)) << px << "," << py;
            }
        }
    }
    // The stripe from 0.25 to 0.5 must still show, so painting nothing at all would not pass.
    EXPECT_EQ(page.At(page.Scale().XToPixel(0.4), page.plot.CenterPoint().y), kGreen);
}

TEST_P(Backdrop, LineAtNoNumberThrowsAndKeepsWhatWasPainted)
{
    ChartPage page(GetParam());
    EXPECT_THROW(PaintPlotBackdrop(page.dc, page.Scale(), page.x, page.y, {{AxisIndex::Y, 70.0, 180.0, kGreen}},
                            {{AxisIndex::Y, std::numeric_limits<double>::quiet_NaN(), 1, false, kRed}}),
                 ChartError);
    // The value 100 lies inside the stripe from 70 to 180. Finding it green after the exception
    // pins the order: stripes are painted before a bad constant line is refused.
    EXPECT_EQ(page.At(page.Scale().XToPixel(4.0), page.Scale().YToPixel(100.0)), kGreen);
}

INSTANTIATE_TEST_SUITE_P(Chart, Backdrop, testing::Values(96, 600),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

} // namespace
