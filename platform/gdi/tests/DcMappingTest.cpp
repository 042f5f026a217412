#include "testing/PixelCanvas.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::gdi;

namespace {

DeviceCaps Caps96()
{
    DeviceCaps caps;
    caps.logPixelsX = caps.logPixelsY = 96;
    return caps;
}

struct MappingCase {
    const char* name;
    int mode;
    POINT logical;
    POINT device;
};

class FixedMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(FixedMappingTest, ConvertsBothWays)
{
    const MappingCase c = GetParam();
    CDC dc;
    dc.CreateIC(Caps96());
    dc.SetMapMode(c.mode);
    POINT p = c.logical;
    dc.LPtoDP(&p);
    EXPECT_EQ(p, c.device);
    dc.DPtoLP(&p);
    EXPECT_EQ(p, c.logical);
}

// One inch is 96 pixels; y grows upwards in the metric and English modes.
INSTANTIATE_TEST_SUITE_P(Modes, FixedMappingTest,
                         ::testing::Values(MappingCase{"Text", MM_TEXT, {10, 20}, {10, 20}},
                                           MappingCase{"Lometric", MM_LOMETRIC, {254, -508}, {96, 192}},
                                           MappingCase{"Himetric", MM_HIMETRIC, {2540, -1270}, {96, 48}},
                                           MappingCase{"Loenglish", MM_LOENGLISH, {100, -50}, {96, 48}},
                                           MappingCase{"Hienglish", MM_HIENGLISH, {1000, -2000}, {96, 192}},
                                           MappingCase{"Twips", MM_TWIPS, {1440, -720}, {96, 48}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DcMapping, AnisotropicUsesWindowAndViewport)
{
    CDC dc;
    dc.CreateIC(Caps96());
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(100, 100);
    dc.SetWindowExt(1000, 500);
    dc.SetViewportOrg(10, 20);
    dc.SetViewportExt(200, -200);
    POINT p{600, 350};
    dc.LPtoDP(&p);
    EXPECT_EQ(p, (POINT{110, -80}));
    dc.DPtoLP(&p);
    EXPECT_EQ(p, (POINT{600, 350}));
    SIZE s{1000, 500};
    dc.LPtoDP(&s);
    EXPECT_EQ(s, (SIZE{200, -200}));
}

TEST(DcMapping, IsotropicKeepsUnitsSquare)
{
    CDC dc;
    dc.CreateIC(Caps96());
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(400, -200);
    EXPECT_EQ(dc.GetViewportExt(), CSize(200, -200));
}

TEST(DcMapping, ExtentsOnlyChangeInScalableModes)
{
    CDC dc;
    dc.CreateIC(Caps96());
    dc.SetWindowExt(10, 10);
    EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
}

TEST(DcMapping, DrawingFollowsTheMapping)
{
    Canvas canvas(100, 100);
    canvas.dc.SetMapMode(MM_ANISOTROPIC);
    canvas.dc.SetWindowExt(10, 10);
    canvas.dc.SetViewportExt(20, 20);
    canvas.dc.SetViewportOrg(5, 5);
    canvas.dc.FillSolidRect(CRect(1, 1, 3, 2), RGB(255, 0, 0));
    EXPECT_EQ(canvas.InkBox(), CRect(7, 7, 11, 9));
    CRect clip;
    canvas.dc.IntersectClipRect(0, 0, 5, 5);
    canvas.dc.GetClipBox(&clip);
    EXPECT_EQ(clip, CRect(0, 0, 5, 5));
}

} // namespace
