// Pie labels of small neighbouring slices: each label stands beyond its
// slice, clear of the disc, and no two cover each other, whatever slices
// are small; all stay inside the chart as far as they fit.
#include "platform/chart/PieLabelPainter.h"

#include "platform/chart/AxisLabelPainter.h"
#include "platform/chart/ChartFont.h"
#include "platform/chart/PieGeometry.h"
#include "platform/gdi/DeviceCaps.h"
#include "testing/WidgetApplication.h"

#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::chart;
using platform::gdi::CRect;

namespace {

// Each case turns a list of shares into one series with a label per slice, lets PieAreaInside
// choose the pie's rectangle in the chart, and passes that rectangle to PlacePieLabels. The boxes
// that come back are tested three ways: against the chart's edges, against the disc, and against
// one another. The device's resolution and the chart's size vary by case, so the same rules are
// held on screen and on paper, for labels of three lines and of one.
struct LabelCase {
    const char* name;
    std::vector<double> shares;
    int dpi;
    // The chart's size in screen pixels; labels of one line as the hypo report's.
    int width = 300, height = 220;
    bool oneLine = false;
};

// Whether any pixel of `box` lies inside the disc of `pie`.
bool CoversDisc(const CRect& box, const CRect& pie)
{
    // The pie's rectangle need not be square, so the circle to test against is taken from PieDisc,
    // and half its width serves as the radius.
    const CRect disc = PieDisc(pie);
    const double r = disc.Width() / 2.0, cx = disc.left + r, cy = disc.top + r;
    // The box's point nearest the centre, over the pixels' centres.
    const double nx = std::clamp(cx, box.left + 0.5, box.right - 0.5);
    // Clamping the centre into the box gives the nearest point: for a box from 10 to 20 and a
    // centre at 50 that is 19.5. A centre inside the box stays as it is and gives distance 0. The
    // box must be at least one pixel wide and high, as std::clamp needs its lower bound not above
    // its upper.
    const double ny = std::clamp(cy, box.top + 0.5, box.bottom - 0.5);
    return std::hypot(nx - cx, ny - cy) < r;
}

class PieLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(PieLabels, StandApartInsideTheChart)
{
    // Qt needs an application object before fonts can be used, and the labels are laid out as
    // text.
    beacon_testing::EnsureWidgetApplication();
    const LabelCase& c = GetParam();
    // A one-page summary's target-range pie: 300 by 220 screen pixels.
    QImage image(ScaleScreenPixels(c.width, c.dpi), ScaleScreenPixels(c.height, c.dpi), QImage::Format_RGB32);
    platform::gdi::DeviceCaps caps;
    caps.horzRes = image.width();
    caps.vertRes = image.height();
    // The resolution is given to the device context explicitly, so a plain QImage can stand for a
    // 600 dpi page.
    caps.logPixelsX = caps.logPixelsY = c.dpi;
    platform::gdi::CDC dc;
    dc.CreateForImage(image, caps);
    SeriesData data;
    data.OpenData(DataKind::Values, 1, static_cast<int>(c.shares.size()));
    ChartAxis x(AxisIndex::X);
    // Names are taken by slice index, so a case may have at most eight shares.
    const char* names[] = {"Above Target", "Within Target", "Below Target", "Hypo", "Evening", "Night", "Bedtime", "Other"};
    for (std::size_t p = 0; p < c.shares.size(); ++p) {
        data.SetValue(0, static_cast<int>(p), c.shares[p]);
        const char* const breakOrSpace = c.oneLine ? " " : "\r\n";
        // to_string writes six decimals and four characters are kept, so 2.0 becomes "2.00" and
        // 10.0 becomes "10.0". A first share of 2.0 reads "Above Target", "2.00%", "(800)" on
        // three lines; a first share of 10.0 on one line reads "Above Target 10.0% (4000
        // readings)".
        x.SetLabel(static_cast<int>(p), std::string(names[p]) + breakOrSpace + std::to_string(c.shares[p]).substr(0, 4) +
                                            "%" + breakOrSpace + "(" + std::to_string(static_cast<int>(c.shares[p] * 400)) +
                                            (c.oneLine ? " readings)" : ")"));
    }
    data.CloseData(DataKind::Values);
    const CRect area(0, 0, image.width(), image.height());
    const CRect pie = PieAreaInside(dc, area, data, 0, x);
    // Both calls must get the same device, area, data and labels, or the boxes would be placed
    // round a rectangle worked out for other text.
    const std::vector<PieLabelPlace> places = PlacePieLabels(dc, pie, area, data, 0, x);
    // Every slice in the table has a share above zero, so each must get a label; a missing one
    // would otherwise pass unnoticed in the loop.
    ASSERT_EQ(places.size(), c.shares.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const CRect& box = places[i].box;
        EXPECT_TRUE(box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom)
            << "label " << i << " leaves the chart";
        EXPECT_FALSE(CoversDisc(box, pie)) << "label " << i << " covers the disc";
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const CRect& other = places[j].box;
            // Boxes overlap only when their spans cross both horizontally and vertically. Right
            // and bottom are exclusive, so boxes that merely share an edge pass. Starting at i + 1
            // looks at each pair once.
            EXPECT_FALSE(box.left < other.right && other.left < box.right && box.top < other.bottom &&
                         other.top < box.bottom)
                << "labels " << i << " and " << j << " overlap";
        }
    }
}

// Shares are rounded percentages and need not add up to 100: the hypo report's come to 100.1. The
// names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, PieLabels,
    testing::Values(LabelCase{"BelowTargetAndHypoBothFourPercent", {22.0, 69.8, 4.1, 4.1}, 96},
                    LabelCase{"BelowTargetAndHypoBothFourPercentOnPaper", {22.0, 69.8, 4.1, 4.1}, 600},
                    LabelCase{"ThreeSmallSlicesOnTheRight", {2.0, 2.0, 2.0, 94.0}, 96},
                    LabelCase{"SmallSlicesEitherSideOfTwelve", {2.0, 96.0, 2.0}, 96},
                    LabelCase{"SmallSlicesAroundSix", {48.0, 2.0, 2.0, 48.0}, 96},
                    LabelCase{"FourEvenSlices", {25.0, 25.0, 25.0, 25.0}, 96},
                    LabelCase{"HypoReportAt800x600", {30.8, 30.8, 38.5}, 96, 560, 175, true},
                    LabelCase{"HypoReportAt1280x800", {30.8, 30.8, 38.5}, 96, 1040, 275, true},
                    LabelCase{"HypoReportWithASmallSliceOnPaper", {10.0, 45.0, 45.0}, 600, 700, 300, true}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

} // namespace
