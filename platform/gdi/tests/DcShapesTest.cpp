#include "testing/PixelCanvas.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

struct LineCase {
    const char* name;
    POINT from;
    POINT to;
};

class LineToTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineToTest, PaintsFromStartAndLeavesEndPointUnpainted)
{
    const LineCase c = GetParam();
    Canvas canvas;
    canvas.dc.MoveTo(c.from.x, c.from.y);
    canvas.dc.LineTo(c.to.x, c.to.y);
    const auto ink = canvas.PixelsOf(kBlack);
    EXPECT_TRUE(ink.count({c.from.x, c.from.y}));
    EXPECT_FALSE(ink.count({c.to.x, c.to.y}));
    EXPECT_EQ(ink.size(), static_cast<std::size_t>(std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y))));
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(c.to));
}

INSTANTIATE_TEST_SUITE_P(Directions, LineToTest,
                         ::testing::Values(LineCase{"Right", {2, 5}, {12, 5}}, LineCase{"Left", {12, 5}, {2, 5}},
                                           LineCase{"Down", {5, 2}, {5, 20}}, LineCase{"Up", {5, 20}, {5, 2}},
                                           LineCase{"Diagonal", {1, 1}, {11, 11}},
                                           LineCase{"Shallow", {30, 3}, {10, 9}}, LineCase{"OnePixel", {3, 3}, {4, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DcShapes, ConnectedLinesPaintEveryJoinOnce)
{
    Canvas canvas;
    canvas.dc.MoveTo(2, 2);
    canvas.dc.LineTo(10, 2);
    canvas.dc.LineTo(10, 8);
    EXPECT_EQ(canvas.At(10, 2), kBlack);
    EXPECT_EQ(canvas.At(10, 8), kWhite);
    EXPECT_EQ(canvas.PixelsOf(kBlack).size(), 14u);
}

TEST(DcShapes, RectangleOutlinesWithPenAndFillsInsideExclusively)
{
    Canvas canvas;
    CBrush red(kRed);
    canvas.dc.SelectObject(static_cast<HBRUSH>(red));
    canvas.dc.Rectangle(2, 3, 10, 8);
    EXPECT_EQ(canvas.InkBox(), CRect(2, 3, 10, 8));
    for (int x = 2; x < 10; ++x) {
        EXPECT_EQ(canvas.At(x, 3), kBlack);
        EXPECT_EQ(canvas.At(x, 7), kBlack);
    }
    EXPECT_EQ(canvas.At(2, 5), kBlack);
    EXPECT_EQ(canvas.At(9, 5), kBlack);
    EXPECT_EQ(canvas.PixelsOf(kRed).size(), 6u * 3u);
}

TEST(DcShapes, RectangleWithoutPenIsOnePixelSmaller)
{
    Canvas canvas;
    CBrush red(kRed);
    canvas.dc.SelectObject(static_cast<HBRUSH>(red));
    canvas.dc.SelectStockObject(NULL_PEN);
    canvas.dc.Rectangle(2, 3, 10, 8);
    EXPECT_EQ(canvas.InkBox(), CRect(2, 3, 9, 7));
}

TEST(DcShapes, FillRectIsRightAndBottomExclusive)
{
    Canvas canvas;
    CBrush blue(kBlue);
    canvas.dc.FillRect(CRect(1, 1, 5, 4), blue);
    EXPECT_EQ(canvas.InkBox(), CRect(1, 1, 5, 4));
    EXPECT_EQ(canvas.PixelsOf(kBlue).size(), 12u);
}

TEST(DcShapes, PolygonOutlineCoversItsVertices)
{
    Canvas canvas;
    CBrush red(kRed);
    CPen blue(PS_SOLID, 0, kBlue);
    canvas.dc.SelectObject(static_cast<HBRUSH>(red));
    canvas.dc.SelectObject(static_cast<HPEN>(blue));
    const POINT triangle[] = {{5, 5}, {15, 10}, {5, 15}};
    canvas.dc.Polygon(triangle, 3);
    EXPECT_EQ(canvas.InkBox(), CRect(5, 5, 16, 16));
    for (const POINT& p : triangle) EXPECT_EQ(canvas.At(p.x, p.y), kBlue);
    EXPECT_FALSE(canvas.PixelsOf(kRed).empty());
}

TEST(DcShapes, EllipseStaysInsideItsRectangle)
{
    Canvas canvas;
    canvas.dc.Ellipse(4, 4, 24, 16);
    EXPECT_EQ(canvas.InkBox(), CRect(4, 4, 24, 16));
}

TEST(DcShapes, PieAndArcStayInsideTheirRectangle)
{
    Canvas pie;
    pie.dc.Pie(CRect(0, 0, 20, 20), {20, 10}, {10, 0}); // first quadrant
    const CRect box = pie.InkBox();
    EXPECT_GE(box.left, 9);
    EXPECT_LE(box.bottom, 11);
    Canvas arc;
    arc.dc.Arc(CRect(0, 0, 20, 20), {20, 10}, {10, 0});
    EXPECT_FALSE(arc.PixelsOf(kBlack).empty());
    EXPECT_GE(arc.InkBox().left, 9);
}

TEST(DcShapes, DottedPenLeavesGapsInBackgroundColourWhenOpaque)
{
    Canvas canvas;
    CPen dots(PS_DOT, 0, kBlack);
    canvas.dc.SelectObject(static_cast<HPEN>(dots));
    canvas.dc.SetBkColor(kRed);
    canvas.dc.MoveTo(0, 0);
    canvas.dc.LineTo(12, 0);
    EXPECT_EQ(canvas.PixelsOf(kBlack).size(), 6u);
    EXPECT_EQ(canvas.PixelsOf(kRed).size(), 6u);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.MoveTo(0, 2);
    canvas.dc.LineTo(12, 2);
    EXPECT_EQ(canvas.PixelsOf(kRed).size(), 6u);
}

TEST(DcShapes, FocusRectangleDrawnTwiceRestoresTheSurface)
{
    Canvas canvas(20, 20, RGB(12, 200, 90));
    const QImage before = canvas.image.copy();
    canvas.dc.DrawFocusRect(CRect(2, 2, 12, 9));
    EXPECT_NE(canvas.image, before);
    canvas.dc.DrawFocusRect(CRect(2, 2, 12, 9));
    EXPECT_EQ(canvas.image, before);
}

TEST(DcShapes, XorPenInvertsWhatItCrosses)
{
    Canvas canvas;
    canvas.dc.SetROP2(R2_XORPEN);
    CPen white(PS_SOLID, 0, kWhite);
    canvas.dc.SelectObject(static_cast<HPEN>(white));
    canvas.dc.MoveTo(0, 1);
    canvas.dc.LineTo(5, 1);
    EXPECT_EQ(canvas.PixelsOf(kBlack).size(), 5u);
    canvas.dc.SetROP2(R2_COPYPEN);
}

TEST(DcShapes, Draw3dRectColoursTopLeftAndBottomRight)
{
    Canvas canvas;
    canvas.dc.Draw3dRect(CRect(1, 1, 6, 5), kRed, kBlue);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(4, 1), kRed);
    EXPECT_EQ(canvas.At(5, 1), kBlue);
    EXPECT_EQ(canvas.At(1, 3), kRed);
    EXPECT_EQ(canvas.At(1, 4), kBlue);
    EXPECT_EQ(canvas.InkBox(), CRect(1, 1, 6, 5));
}

TEST(DcShapes, PaletteRelativeColoursDrawAsPlainRgb)
{
    Canvas canvas;
    canvas.dc.FillSolidRect(CRect(0, 0, 2, 2), PALETTERGB(10, 20, 30));
    EXPECT_EQ(canvas.At(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc.SetPixel(5, 5, 0x02000000u | kRed), kRed);
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), kRed);
}

TEST(DcShapes, PaletteIndexColoursUseTheSelectedPalette)
{
    Canvas canvas;
    LOGPALETTE log;
    log.palPalEntry = {{1, 2, 3, 0}, {40, 50, 60, 0}};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(log));
    canvas.dc.SelectPalette(palette, true);
    canvas.dc.SetPixel(0, 0, PALETTEINDEX(1));
    EXPECT_EQ(canvas.At(0, 0), RGB(40, 50, 60));
}

TEST(DcShapes, HatchBrushPaintsBackgroundOnlyWhenOpaque)
{
    Canvas opaque, clear;
    CBrush hatch;
    ASSERT_TRUE(hatch.CreateHatchBrush(HS_CROSS, kBlue));
    opaque.dc.SetBkColor(kRed);
    opaque.dc.FillRect(CRect(0, 0, 8, 8), hatch);
    EXPECT_EQ(opaque.PixelsOf(kBlue).size(), 15u);
    EXPECT_EQ(opaque.PixelsOf(kRed).size(), 49u);
    clear.dc.SetBkMode(TRANSPARENT);
    clear.dc.FillRect(CRect(0, 0, 8, 8), hatch);
    EXPECT_EQ(clear.PixelsOf(kBlue).size(), 15u);
    EXPECT_EQ(clear.PixelsOf(kWhite).size(), 40u * 30u - 15u);
}

} // namespace
