// Axis texts painted into an image: X labels centre on their slots (under
// their blocks when centred), line under line; Y values stand beside their
// ticks with the axis' decimals.
#include "platform/chart/AxisLabelPainter.h"
#include "platform/chart/tests/ChartPage.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::chart;
using platform::gdi::CRect;
using platform::gdi::RGB;

namespace {

constexpr COLORREF kPageBack = RGB(0, 255, 255);

// Bounding box of the pixels inside `area` that text changed (its edges may
// be smoothed, so any change of the page's cyan counts).
CRect InkIn(const ChartPage& page, const CRect& area)
{
    CRect box(area.right, area.bottom, area.left - 1, area.top - 1);
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px)
            if (page.At(px, py) != kPageBack) {
                box.left = std::min(box.left, px);
                box.top = std::min(box.top, py);
                box.right = std::max(box.right, px + 1);
                box.bottom = std::max(box.bottom, py + 1);
            }
    return box;
}

// A page with a 12-pixel sans font selected, as the chart selects its own.
class AxisTextPainting : public testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        platform::gdi::LOGFONT lf;
        lf.lfHeight = -12;
        lf.lfWeight = platform::gdi::FW_NORMAL;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        font.CreateFontIndirect(lf);
        page.dc.SelectObject(static_cast<platform::gdi::HFONT>(font));
    }
    platform::gdi::CFont font;
    ChartPage page{96};
};

// On a crowded axis a label that would run into the one before it is left
// out; the next one with room is drawn.
TEST_F(AxisTextPainting, CrowdedLabelsLeaveOutThoseThatWouldOverlap)
{
    page.y.SetStep(0.0);
    page.x.SetLabel(1, "WWWWW"); // wider than one step: slot 2 has no room
    page.x.SetLabel(2, "MMMMM");
    page.x.SetLabel(5, "WWWWW");
    PaintAxisLabels(page.dc, page.Scale(), page.x, page.y);

    // The same axis without the crowded label paints the same pixels.
    ChartPage without(96);
    without.dc.SelectObject(static_cast<platform::gdi::HFONT>(font));
    without.y.SetStep(0.0);
    without.x.SetLabel(1, "WWWWW");
    without.x.SetLabel(5, "WWWWW");
    PaintAxisLabels(without.dc, without.Scale(), without.x, without.y);
    EXPECT_TRUE(page.image == without.image);
    EXPECT_FALSE(InkIn(page, CRect(0, page.plot.bottom, page.image.width(), page.image.height())).IsRectEmpty());
}

TEST_F(AxisTextPainting, CentredBlockLabelsStandUnderTheirBlocksLineUnderLine)
{
    page.x.SetCenteredLabels(true);
    page.y.SetStep(0.0); // no Y values to tell apart from the X labels
    page.x.SetLabel(1, "MM");            // block 0..1
    page.x.SetLabel(6, "W\r\nWWW");    // block 5..6, two lines
    PaintAxisLabels(page.dc, page.Scale(), page.x, page.y);
    const ChartScale scale = page.Scale();
    const int below = page.plot.bottom;
    const CRect first = InkIn(page, CRect(0, below, scale.XToPixel(3.0), page.image.height()));
    ASSERT_FALSE(first.IsRectEmpty());
    EXPECT_NEAR((first.left + first.right) / 2.0, scale.XToPixel(0.5), 2.0);
    EXPECT_GT(first.top, below);

    const CRect second = InkIn(page, CRect(scale.XToPixel(3.0), below, page.image.width(), page.image.height()));
    ASSERT_FALSE(second.IsRectEmpty());
    EXPECT_NEAR((second.left + second.right) / 2.0, scale.XToPixel(5.5), 2.0);
    // Two lines: the box is about twice the first label's height.
    EXPECT_GT(second.Height(), first.Height() * 3 / 2);
}

TEST_F(AxisTextPainting, SlotsOutsideTheRangeAreNotDrawn)
{
    page.y.SetStep(0.0);
    page.x.SetLabel(9, "W"); // slot value 9 on a 0..8 axis
    PaintAxisLabels(page.dc, page.Scale(), page.x, page.y);
    EXPECT_TRUE(InkIn(page, CRect(0, page.plot.bottom, page.image.width(), page.image.height())).IsRectEmpty());
}

TEST_F(AxisTextPainting, YValuesStandLeftOfThePlotOnTheirTicks)
{
    page.y.SetStep(300.0);
    PaintAxisLabels(page.dc, page.Scale(), page.x, page.y);
    const int tick = page.Scale().YToPixel(300.0);
    const CRect ink = InkIn(page, CRect(0, tick - 12, page.plot.left, tick + 12));
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, tick, 3.0);
    EXPECT_LE(ink.right, page.plot.left - 3);
}

TEST(AxisTickText, TickValuesUseTheAxisDecimals)
{
    struct Case {
        double value;
        int decimals;
        const char* separator;
        const char* text;
    } const cases[] = {{300.0, 0, ".", "300"},  {7.5, 1, ".", "7.5"}, {35.0, 1, ".", "35.0"},
                       {-0.01, 1, ".", "0.0"},  {2.25, 0, ".", "2"},  {7.5, 1, ",", "7,5"},
                       {-12.25, 2, ",", "-12,25"}, {300.0, 0, ",", "300"}};
    for (const Case& c : cases) EXPECT_EQ(FormatTickValue(c.value, c.decimals, c.separator), c.text) << c.value;
}

} // namespace
