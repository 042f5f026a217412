// Pies painted into an image: the colour sampled half-way along each slice's
// arc follows the values, clockwise from 12 o'clock, with empty and hidden
// slices skipped.
#include "platform/chart/ChartError.h"
#include "platform/chart/PiePainter.h"
#include "platform/chart/tests/ChartPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform::chart;
using platform::gdi::CRect;
using platform::gdi::RGB;

namespace {

// Each case stores its values as one series, paints it with four colours, and reads single pixels
// back at given fractions of a turn. The colour found tells which slice covers that direction, and
// the background colour tells that none does. Samples keep away from slice borders, so rounding to
// whole pixels cannot change the result.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBack = RGB(0, 255, 255);

struct Sample {
    double turns; // clockwise from 12 o'clock
    COLORREF expected;
};

struct PieCase {
    const char* name;
    std::vector<double> values;
    std::vector<Sample> samples;
};

// Colours belong to the slice's index, so a skipped slice does not shift the ones after it. With
// {0, 3, 1} the total is 4: green runs from 0 to 0.75 of a turn and yellow from there to 1, which
// puts 0.1 and 0.6 in green and 0.875 in yellow.
const PieCase kPieCases[] = {
    {"FourEqualQuarters", {1, 1, 1, 1}, {{0.125, kBlue}, {0.375, kGreen}, {0.625, kYellow}, {0.875, kRed}}},
    {"EmptyFirstSliceSkipped", {0, 3, 1}, {{0.1, kGreen}, {0.6, kGreen}, {0.875, kYellow}}},
    {"HiddenSliceSkipped", {1, kHiddenValue, 1}, {{0.25, kBlue}, {0.75, kYellow}}},
    {"OneSliceFillsTheDisc", {0, 0, 5}, {{0.1, kYellow}, {0.5, kYellow}, {0.9, kYellow}}},
    {"NothingToShow", {0, 0, 0}, {{0.25, kBack}, {0.75, kBack}}},
};

class Pie : public testing::TestWithParam<PieCase> {};

TEST_P(Pie, SliceColoursFollowTheValuesClockwiseFromTwelve)
{
    const PieCase& c = GetParam();
    ChartPage page(96);
    SeriesData data;
    data.OpenData(DataKind::Values, 1, static_cast<int>(c.values.size()));
    for (int p = 0; p < static_cast<int>(c.values.size()); ++p) data.SetValue(0, p, c.values[static_cast<std::size_t>(p)]);
    data.CloseData(DataKind::Values);
    const CRect area(20, 10, 180, 130); // a 120-pixel disc centred at (100, 70)
    PaintPie(page.dc, area, data, 0, {kBlue, kGreen, kYellow, kRed});
    for (const Sample& s : c.samples) {
        const double angle = s.turns * 2.0 * std::numbers::pi;
        // Sine gives x and cosine y because the turn starts at the top, and y is subtracted as
        // rows grow downwards. An eighth of a turn lands at (121, 49). The distance of 30 is half
        // the disc's radius.
        const int px = 100 + static_cast<int>(std::lround(30 * std::sin(angle)));
        const int py = 70 - static_cast<int>(std::lround(30 * std::cos(angle)));
        EXPECT_EQ(page.At(px, py), s.expected) << "at " << s.turns << " of a turn";
    }
    // Nothing outside the disc.
    EXPECT_EQ(page.At(25, 15), kBack);
}

INSTANTIATE_TEST_SUITE_P(Chart, Pie, testing::ValuesIn(kPieCases),
                         [](const testing::TestParamInfo<PieCase>& info) { return info.param.name; });

TEST(PiePaint, NoColoursThrows)
{
    ChartPage page(96);
    SeriesData data;
    data.OpenData(DataKind::Values, 1, 1);
    // The one point was never written and so counts as hidden; an empty colour list must be
    // refused even with no slice to paint.
    data.CloseData(DataKind::Values);
    EXPECT_THROW(PaintPie(page.dc, CRect(0, 0, 50, 50), data, 0, {}), ChartError);
}

} // namespace
