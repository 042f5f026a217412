// Value-to-pixel mapping over plot rectangles of screen and page sizes: the
// two directions invert each other, the ends land on the plot's edge pixels
// and degenerate axes or rectangles never give NaN or overflow.
#include "platform/chart/ChartError.h"
#include "platform/chart/ChartScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::chart::AxisIndex;
using platform::chart::AxisRange;
using platform::chart::ChartAxis;
using platform::chart::ChartError;
using platform::chart::ChartScale;
using platform::chart::ScaleScreenPixels;
using platform::chart::ValuePoint;
using platform::gdi::CRect;
using platform::gdi::POINT;

namespace {

// One plot rectangle with its two axis ranges, tried at the resolution given by dpi.
struct ScaleCase {
    const char* name;
    int dpi;
    CRect screenPlot; // in screen pixels; scaled to the device's resolution
    AxisRange x;
    AxisRange y;
};

// Each edge is scaled by itself, not the width: at 600 dpi the edges 40 and 440 become 250 and
// 2750.
CRect DevicePlot(const ScaleCase& c)
{
    return {ScaleScreenPixels(c.screenPlot.left, c.dpi), ScaleScreenPixels(c.screenPlot.top, c.dpi),
            ScaleScreenPixels(c.screenPlot.right, c.dpi), ScaleScreenPixels(c.screenPlot.bottom, c.dpi)};
}

// The rows pair screen and page resolutions, a minimum that is no whole number, and a plot of 2 by
// 3 pixels, where an error of one pixel would be large.
const ScaleCase kScaleCases[] = {
    {"BlocksOnScreen", 96, {40, 10, 440, 310}, {0.0, 8.0}, {0.0, 600.0}},
    {"BlocksOnPage", 600, {40, 10, 440, 310}, {0.0, 8.0}, {0.0, 600.0}},
    {"MonthMmolOnScreen", 96, {0, 0, 97, 61}, {-30.0 / 31.0, 30.0}, {0.0, 35.0}},
    {"MonthMmolOnPage", 600, {0, 0, 97, 61}, {-30.0 / 31.0, 30.0}, {0.0, 35.0}},
    {"TinyPlot", 96, {5, 5, 7, 8}, {0.0, 8.0}, {0.0, 600.0}},
};

class ValueToPixel : public testing::TestWithParam<ScaleCase> {};

// Goes from pixel to value and back, which must be exact for the plot's pixels. Right and bottom
// are exclusive, so the loops stop before them.
TEST_P(ValueToPixel, EveryPixelComesBackFromItsValue)
{
    const ScaleCase& c = GetParam();
    const CRect plot = DevicePlot(c);
    const ChartScale scale(plot, c.x, c.y);
    for (int px = plot.left; px < plot.right; ++px) {
        const ValuePoint v = scale.PixelToValue({px, plot.top});
        // An ASSERT ends the test at the first wrong pixel instead of reporting thousands on a
        // page-sized plot.
        ASSERT_EQ(scale.XToPixel(v.x), px);
    }
    for (int py = plot.top; py < plot.bottom; ++py) {
        const ValuePoint v = scale.PixelToValue({plot.left, py});
        ASSERT_EQ(scale.YToPixel(v.y), py);
    }
}

TEST_P(ValueToPixel, ValuesComeBackWithinHalfAPixel)
{
    const ScaleCase& c = GetParam();
    const CRect plot = DevicePlot(c);
    const ChartScale scale(plot, c.x, c.y);
    // The axis ends sit on the first and last pixel, so there is one interval less than there are
    // pixels: 400 pixels for 0 to 8 give 8/399 per pixel.
    const double xPerPixel = (c.x.max - c.x.min) / (plot.Width() - 1);
    const double yPerPixel = (c.y.max - c.y.min) / (plot.Height() - 1);
    for (int i = 0; i <= 100; ++i) {
        const double x = c.x.min + (c.x.max - c.x.min) * i / 100.0;
        const double y = c.y.min + (c.y.max - c.y.min) * i / 100.0;
        const ValuePoint back = scale.PixelToValue(scale.ValueToPixel(x, y));
        // Going to a whole pixel loses up to half a pixel's worth of value; the small extra term
        // allows for floating-point error.
        ASSERT_LE(std::abs(back.x - x), xPerPixel / 2 + 1e-9) << "x " << x;
        ASSERT_LE(std::abs(back.y - y), yPerPixel / 2 + 1e-9) << "y " << y;
    }
}

TEST_P(ValueToPixel, AxisEndsLandOnThePlotsEdgePixels)
{
    const ScaleCase& c = GetParam();
    const CRect plot = DevicePlot(c);
    const ChartScale scale(plot, c.x, c.y);
    // Pixel rows grow downwards while values grow upwards, so the Y minimum belongs to the bottom
    // row and the maximum to the top one.
    EXPECT_EQ(scale.ValueToPixel(c.x.min, c.y.min), (POINT{plot.left, plot.bottom - 1}));
    EXPECT_EQ(scale.ValueToPixel(c.x.max, c.y.max), (POINT{plot.right - 1, plot.top}));
}

INSTANTIATE_TEST_SUITE_P(Scale, ValueToPixel, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(ChartScaleEdges, NonFiniteValueThrows)
{
    const ChartScale scale(CRect(0, 0, 100, 100), AxisRange{0.0, 8.0}, AxisRange{0.0, 600.0});
    EXPECT_THROW(scale.ValueToPixel(std::numeric_limits<double>::quiet_NaN(), 1.0), ChartError);
    EXPECT_THROW(scale.ValueToPixel(1.0, std::numeric_limits<double>::infinity()), ChartError);
}

TEST(ChartScaleEdges, ValueFarOffTheAxisStaysAnOrdinaryCoordinate)
{
    const ChartScale scale(CRect(0, 0, 100, 100), AxisRange{0.0, 1.0}, AxisRange{0.0, 1.0});
    // Converting such a value straight to an int would overflow. The result must still lie on the
    // correct side, and a value far below the Y axis has a large row number.
    const POINT p = scale.ValueToPixel(1e300, -1e300);
    EXPECT_GT(p.x, 100);
    EXPECT_GT(p.y, 100);
}

TEST(ChartScaleEdges, DegenerateAxesAndPlotGiveNoNaN)
{
    ChartAxis x(AxisIndex::X);
    ChartAxis y(AxisIndex::Y);
    x.SetMin(5.0);
    x.SetMax(5.0);
    y.SetMin(std::numeric_limits<double>::quiet_NaN());
    y.SetMax(600.0);
    const ChartScale scale(CRect(0, 0, 101, 101), x, y);
    // The empty X range and the NaN minimum on Y both fall back to 0 to 1, so 0.5 is the middle of
    // 101 pixels, number 50.
    EXPECT_EQ(scale.ValueToPixel(0.5, 0.5), (POINT{50, 50}));

    // Width and height are 0 here, so the usual count of pixels minus one would be -1.
    const ChartScale empty(CRect(10, 10, 10, 10), AxisRange{0.0, 8.0}, AxisRange{0.0, 600.0});
    const ValuePoint v = empty.PixelToValue({10, 10});
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    EXPECT_NO_THROW(empty.ValueToPixel(4.0, 300.0));
}

TEST(ChartScaleEdges, NoDataPointSitsMidPlot)
{
    ChartAxis x(AxisIndex::X);
    ChartAxis y(AxisIndex::Y);
    x.SetMax(8.0);
    y.SetMax(600.0);
    const ChartScale scale(CRect(0, 0, 81, 61), x, y);
    // The midpoints are 4 and 300, half of the 80 and 60 pixel intervals.
    EXPECT_EQ(scale.ValueToPixel(x.Midpoint(), y.Midpoint()), (POINT{40, 30}));
}

struct ResolutionCase {
    int screenPixels;
    int dpi;
    int expected;
};

TEST(ScreenPixels, ScaleWithTheDevicesResolution)
{
    // The factor is dpi/96, rounded to the nearest pixel with halves going up: 2 pixels at 600 dpi
    // are 12.5 and give 13, while 3 at 300 dpi are 9.375 and give 9.
    const ResolutionCase cases[] = {{1, 96, 1}, {1, 600, 6}, {2, 600, 13}, {10, 600, 63}, {3, 300, 9}, {0, 600, 0}};
    for (const ResolutionCase& c : cases)
        EXPECT_EQ(ScaleScreenPixels(c.screenPixels, c.dpi), c.expected) << c.screenPixels << " at " << c.dpi;
    EXPECT_THROW(ScaleScreenPixels(1, 0), ChartError);
}

} // namespace
