/*
 * Checks that CConversions turns inches into device units by the resolution of a GDI information
 * context, with the horizontal and vertical axes kept apart, and that it answers zero without a
 * device. Each case names a resolution and the whole numbers expected at it.
 */
#include "VelReport/CConversions.h"

#include <gtest/gtest.h>

using platform::gdi::CDC;
using platform::gdi::DeviceCaps;

namespace {

// Fractions are cut off, not rounded. At 300 dpi an eighth is 37.5 and gives 37, a sixteenth is
// 18.75 and gives 18, and 10 points are 10 / 72 x 300 = 41.67 and give 41. The indent is half an
// inch, 150.
struct ConversionCase {
    const char* what;
    int dpiX, dpiY;
    int log8thX, log8thY, log16thX, log16thY, log32ndX, log32ndY, indent;
    int fontHeight10pt; // runs down the page: the vertical resolution counts
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversions, DistancesAndFontHeightsFollowTheDevicesResolution)
{
    const ConversionCase& c = GetParam();
    DeviceCaps caps;
    caps.technology = platform::gdi::DT_RASPRINTER;
    caps.logPixelsX = c.dpiX;
    caps.logPixelsY = c.dpiY;
    CDC dc;
    ASSERT_TRUE(dc.CreateIC(caps));
    const CConversions units(&dc);
    EXPECT_EQ(units.Log8thX(), c.log8thX);
    EXPECT_EQ(units.Log8thY(), c.log8thY);
    EXPECT_EQ(units.Log16thX(), c.log16thX);
    EXPECT_EQ(units.Log16thY(), c.log16thY);
    EXPECT_EQ(units.Log32ndX(), c.log32ndX);
    EXPECT_EQ(units.Log32ndY(), c.log32ndY);
    EXPECT_EQ(units.Indent(), c.indent);
    EXPECT_EQ(CConversions::CalcLogicalFontHeight(&dc, 10), c.fontHeight10pt);
    // The integer forms of 1.5 inches here and of half an inch below are exact because the
    // resolutions listed are even.
    EXPECT_EQ(units.InchToLog(CQSize<double>{2.0, 1.5}), platform::gdi::CSize(2 * c.dpiX, 3 * c.dpiY / 2));
    EXPECT_DOUBLE_EQ(units.LogToInchX(c.dpiX / 2), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Conversions,
    ::testing::Values(
        // 0.01325 x 600 = 7.95: the small spacing is 7, not a 32nd (18).
        ConversionCase{"600 dpi", 600, 600, 75, 75, 37, 37, 7, 7, 300, 83},
        ConversionCase{"600 x 300 dpi", 600, 300, 75, 37, 37, 18, 7, 3, 300, 41},
        ConversionCase{"300 dpi", 300, 300, 37, 37, 18, 18, 3, 3, 150, 41},
        ConversionCase{"96 dpi screen", 96, 96, 12, 12, 6, 6, 1, 1, 48, 13}),
    [](const auto& info) { return std::to_string(info.param.dpiX) + "x" + std::to_string(info.param.dpiY); });

TEST(CConversionsWithoutDevice, EverythingIsZero)
{
    const CConversions units;
    EXPECT_EQ(units.Log8thX(), 0);
    EXPECT_EQ(units.Log32ndY(), 0);
    EXPECT_EQ(units.Indent(), 0);
    EXPECT_EQ(units.InchToLogX(3.0), 0);
    EXPECT_EQ(units.LogToInchY(100), 0.0);
    EXPECT_EQ(CConversions::CalcLogicalFontHeight(nullptr, 10), 0);
}

} // namespace
