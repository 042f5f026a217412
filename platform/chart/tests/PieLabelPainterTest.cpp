// Pie labels of small neighbouring slices: each label stands beyond its
// slice, and no two cover each other, whatever slices are small; all stay
// inside the chart as far as they fit.
#include "platform/chart/PieLabelPainter.h"

#include "platform/chart/AxisLabelPainter.h"
#include "platform/chart/ChartFont.h"
#include "platform/gdi/DeviceCaps.h"
#include "testing/WidgetApplication.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::chart;
using platform::gdi::CRect;

namespace {

struct LabelCase {
    const char* name;
    std::vector<double> shares;
    int dpi;
};

class PieLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(PieLabels, StandApartInsideTheChart)
{
    beacon_testing::EnsureWidgetApplication();
    const LabelCase& c = GetParam();
    // A one-page summary's target-range pie: 300 by 220 screen pixels.
    QImage image(ScaleScreenPixels(300, c.dpi), ScaleScreenPixels(220, c.dpi), QImage::Format_RGB32);
    platform::gdi::DeviceCaps caps;
    caps.horzRes = image.width();
    caps.vertRes = image.height();
    caps.logPixelsX = caps.logPixelsY = c.dpi;
    platform::gdi::CDC dc;
    dc.CreateForImage(image, caps);
    SeriesData data;
    data.OpenData(DataKind::Values, 1, static_cast<int>(c.shares.size()));
    ChartAxis x(AxisIndex::X);
    const char* names[] = {"Above Target", "Within Target", "Below Target", "Hypo", "Evening", "Night", "Bedtime", "Other"};
    for (std::size_t p = 0; p < c.shares.size(); ++p) {
        data.SetValue(0, static_cast<int>(p), c.shares[p]);
        x.SetLabel(static_cast<int>(p), std::string(names[p]) + "\r\n" + std::to_string(c.shares[p]).substr(0, 4) +
                                            "%\r\n(" + std::to_string(static_cast<int>(c.shares[p] * 400)) + ")");
    }
    data.CloseData(DataKind::Values);
    const CRect area(0, 0, image.width(), image.height());
    const CRect pie = PieAreaInside(dc, area, data, 0, x);
    const std::vector<PieLabelPlace> places = PlacePieLabels(dc, pie, area, data, 0, x);
    ASSERT_EQ(places.size(), c.shares.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const CRect& box = places[i].box;
        EXPECT_TRUE(box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom)
            << "label " << i << " leaves the chart";
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const CRect& other = places[j].box;
            EXPECT_FALSE(box.left < other.right && other.left < box.right && box.top < other.bottom &&
                         other.top < box.bottom)
                << "labels " << i << " and " << j << " overlap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PieLabels,
    testing::Values(LabelCase{"BelowTargetAndHypoBothFourPercent", {22.0, 69.8, 4.1, 4.1}, 96},
                    LabelCase{"BelowTargetAndHypoBothFourPercentOnPaper", {22.0, 69.8, 4.1, 4.1}, 600},
                    LabelCase{"ThreeSmallSlicesOnTheRight", {2.0, 2.0, 2.0, 94.0}, 96},
                    LabelCase{"SmallSlicesEitherSideOfTwelve", {2.0, 96.0, 2.0}, 96},
                    LabelCase{"SmallSlicesAroundSix", {48.0, 2.0, 2.0, 48.0}, 96},
                    LabelCase{"FourEvenSlices", {25.0, 25.0, 25.0, 25.0}, 96}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

} // namespace
