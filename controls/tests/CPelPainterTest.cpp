/*
 * Pins down, pixel by pixel, how CPelPainter draws borders, 3D edges, button faces, arrows and
 * text. Each case draws on a canvas of a known background and compares single pixels, pixel counts
 * or the bounding box of what was drawn. Borders and edges come first because the later shapes
 * build on them: a button face is the area inside a two pixel edge, and an arrow is centred in
 * that area. Many calls also take the rectangle by reference and may shrink it to the inside of
 * the border, so the rectangle is checked along with the pixels. The text tests need a running GUI
 * application, which their fixture provides.
 */
#include "controls/painting/CPelPainter.h"

#include "testing/GuiApplication.h"
#include "testing/PixelCanvas.h"

#include <PelControls/PelControlsLib.h>

#include <gtest/gtest.h>

#include <string>

using platform::gdi::CRect;
using platform::gdi::HFONT;
using platform::gdi::HPEN;
using platform::gdi::LOGFONT;
using platform::gdi::POINT;
using platform::gdi::RGB;
using platform::gdi::TRANSPARENT;

using namespace PelControlsLib;

namespace {

constexpr COLORREF kBack = RGB(0, 128, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLight = RGB(192, 192, 192);
constexpr COLORREF kDark = RGB(128, 128, 128);
constexpr COLORREF kBlue = RGB(0, 0, 255);

struct AdjustCase {
    const char* name;
    int type;
    CRect after;
};

class BorderAdjustTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(BorderAdjustTest, LeavesTheInsideOfTheBorder)
{
    const AdjustCase c = GetParam();
    Canvas canvas(20, 10, kBack);
    CPelPainter painter;
    CRect rect(0, 0, 20, 10);
    // 15 asks for all four sides, 1 + 2 + 4 + 8. The last argument decides whether the rectangle
    // is moved to the inside of the border: by one pixel for the regular border, by two for the 3D
    // kinds, and not at all where nothing is drawn.
    painter.DrawBorder(canvas.dc, rect, c.type, kBlue, 15, true);
    EXPECT_EQ(rect, c.after);
    CRect kept(0, 0, 20, 10);
    // The border is drawn just the same, but the caller's rectangle must stay as it was.
    painter.DrawBorder(canvas.dc, kept, c.type, kBlue, 15, false);
    EXPECT_EQ(kept, CRect(0, 0, 20, 10));
}

INSTANTIATE_TEST_SUITE_P(Types, BorderAdjustTest,
                         ::testing::Values(AdjustCase{"None", borderNone, {0, 0, 20, 10}},
                                           AdjustCase{"Regular", borderRegular, {1, 1, 19, 9}},
                                           AdjustCase{"Raised", borderRaised, {2, 2, 18, 8}},
                                           AdjustCase{"Sunken", borderSunken, {2, 2, 18, 8}},
                                           AdjustCase{"Bump", frameBorderBump, {2, 2, 18, 8}},
                                           AdjustCase{"Etched", frameBorderEtched, {2, 2, 18, 8}},
                                           AdjustCase{"Unknown", 6, {0, 0, 20, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CPelPainter, NoBorderAndUnknownTypesDrawNothing)
{
    for (int type : {0, 6, -1}) {
        Canvas canvas(20, 10, kBack);
        CPelPainter painter;
        painter.DrawBorder(canvas.dc, CRect(0, 0, 20, 10), type, kBlue, 15);
        EXPECT_TRUE(canvas.InkBox(kBack).IsRectEmpty()) << type;
    }
}

// The colour of single pixels of a 20x10 edge, raised and sunken.
struct EdgePixel {
    int x, y;
    COLORREF raised, sunken;
};

// Which side owns a corner decides its colour. Left and top have no pixel in common, and neither
// meets right or bottom; those two overlap only at (19, 9) and (18, 8), where both have the same
// colour. The result therefore doesn't depend on the order in which the sides are drawn.
constexpr EdgePixel kEdgePixels[] = {
    {0, 0, kWhite, kDark},   // top-left corner belongs to the left line
    {10, 0, kWhite, kDark},  // outer top
    {0, 5, kWhite, kDark},   // outer left
    {19, 0, kBlack, kWhite}, // top-right corner belongs to the right line
    {19, 5, kBlack, kWhite}, // outer right
    {0, 9, kBlack, kWhite},  // bottom-left corner belongs to the bottom line
    {10, 9, kBlack, kWhite}, // outer bottom
    {19, 9, kBlack, kWhite}, // bottom-right corner
    {1, 1, kLight, kBlack},  // inner top-left
    {10, 1, kLight, kBlack}, // inner top
    {1, 5, kLight, kBlack},  // inner left
    {18, 1, kDark, kLight},  // inner right reaches the inner top row
    {18, 5, kDark, kLight},  // inner right
    {1, 8, kDark, kLight},   // inner bottom starts at the inner left column
    {10, 8, kDark, kLight},  // inner bottom
    {2, 2, kBack, kBack},    // inside untouched
    {17, 7, kBack, kBack},
};

TEST(CPelPainter, RaisedAndSunkenEdgesColourEachLine)
{
    Canvas raised(20, 10, kBack), sunken(20, 10, kBack);
    CPelPainter painter;
    painter.DrawBorder(raised.dc, CRect(0, 0, 20, 10), borderRaised, 0, 15);
    painter.DrawBorder(sunken.dc, CRect(0, 0, 20, 10), borderSunken, 0, 15);
    for (const EdgePixel& p : kEdgePixels) {
        EXPECT_EQ(raised.At(p.x, p.y), p.raised) << p.x << "," << p.y;
        EXPECT_EQ(sunken.At(p.x, p.y), p.sunken) << p.x << "," << p.y;
    }
}

TEST(CPelPainter, BumpAndEtchedLookExactlyLikeRaised)
{
    Canvas raised(20, 10, kBack), bump(20, 10, kBack), etched(20, 10, kBack);
    CPelPainter painter;
    painter.DrawBorder(raised.dc, CRect(0, 0, 20, 10), borderRaised, 0, 15);
    painter.DrawBorder(bump.dc, CRect(0, 0, 20, 10), frameBorderBump, 0, 15);
    painter.DrawBorder(etched.dc, CRect(0, 0, 20, 10), frameBorderEtched, 0, 15);
    // The whole images are compared, so a single differing pixel fails the test. Bump and etched
    // have no look of their own.
    EXPECT_EQ(bump.image, raised.image);
    EXPECT_EQ(etched.image, raised.image);
}

struct SideCase {
    const char* name;
    // One bit for each side: 1 left, 2 top, 4 right, 8 bottom.
    int sides;
    CRect ink;      // where anything is drawn
    // Only the requested side moves in, by the two lines of the edge; with 1 the left goes from 0
    // to 2 and the other three stay.
    CRect after;    // the rectangle afterwards
    COLORREF outer; // colour of the outer line's middle pixel
    POINT outerAt;
};

class EdgeSideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(EdgeSideTest, DrawsOnlyTheRequestedSide)
{
    const SideCase c = GetParam();
    Canvas canvas(20, 10, kBack);
    CPelPainter painter;
    CRect rect(0, 0, 20, 10);
    // Drawing the lines needs pens of other colours, so the pen selected before the call is noted
    // and must be selected again after it.
    const HPEN pen = canvas.dc.GetCurrentPen();
    painter.DrawEdge3D(canvas.dc, rect, CPelPainter::EDGE_RAISED, c.sides);
    EXPECT_EQ(canvas.InkBox(kBack), c.ink);
    EXPECT_EQ(rect, c.after);
    EXPECT_EQ(canvas.At(c.outerAt.x, c.outerAt.y), c.outer);
    EXPECT_EQ(canvas.dc.GetCurrentPen(), pen);
}

// The ink boxes show where each side ends. Left stops at row 8 and leaves the bottom corner to the
// bottom side, and top runs from column 1 to 18 between the two vertical sides. Right and bottom
// run the full length.
INSTANTIATE_TEST_SUITE_P(Sides, EdgeSideTest,
                         ::testing::Values(SideCase{"Left", 1, {0, 0, 2, 9}, {2, 0, 20, 10}, kWhite, {0, 4}},
                                           SideCase{"Top", 2, {1, 0, 19, 2}, {0, 2, 20, 10}, kWhite, {10, 0}},
                                           SideCase{"Right", 4, {18, 0, 20, 10}, {0, 0, 18, 10}, kBlack, {19, 4}},
                                           SideCase{"Bottom", 8, {0, 8, 20, 10}, {0, 0, 20, 8}, kBlack, {10, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One side at a time, every kind: the outer and inner line of that side in
// their colours, nothing else drawn.
struct SideColourCase {
    int edge;
    int sides;
    POINT outerAt, innerAt;
    COLORREF outer, inner;
};

// Raised and sunken are tried on all four sides, bump and etched on one each, since they are
// compared with raised as whole images elsewhere.
TEST(CPelPainter, EachSideOfEachEdgeKindHasItsLineColours)
{
    const SideColourCase cases[] = {
        {CPelPainter::EDGE_RAISED, 1, {0, 4}, {1, 4}, kWhite, kLight},
        {CPelPainter::EDGE_RAISED, 2, {10, 0}, {10, 1}, kWhite, kLight},
        {CPelPainter::EDGE_RAISED, 4, {19, 4}, {18, 4}, kBlack, kDark},
        {CPelPainter::EDGE_RAISED, 8, {10, 9}, {10, 8}, kBlack, kDark},
        {CPelPainter::EDGE_SUNKEN, 1, {0, 4}, {1, 4}, kDark, kBlack},
        {CPelPainter::EDGE_SUNKEN, 2, {10, 0}, {10, 1}, kDark, kBlack},
        {CPelPainter::EDGE_SUNKEN, 4, {19, 4}, {18, 4}, kWhite, kLight},
        {CPelPainter::EDGE_SUNKEN, 8, {10, 9}, {10, 8}, kWhite, kLight},
        {CPelPainter::EDGE_BUMP, 4, {19, 4}, {18, 4}, kBlack, kDark},
        {CPelPainter::EDGE_ETCHED, 2, {10, 0}, {10, 1}, kWhite, kLight},
    };
    CPelPainter painter;
    for (const SideColourCase& c : cases) {
        Canvas canvas(20, 10, kBack);
        CRect rect(0, 0, 20, 10);
        painter.DrawEdge3D(canvas.dc, rect, c.edge, c.sides);
        EXPECT_EQ(canvas.At(c.outerAt.x, c.outerAt.y), c.outer) << c.edge << " side " << c.sides;
        EXPECT_EQ(canvas.At(c.innerAt.x, c.innerAt.y), c.inner) << c.edge << " side " << c.sides;
        // The outer and inner line of that side and nothing more.
        const std::size_t drawn = 20 * 10 - canvas.PixelsOf(kBack).size();
        // Outer plus inner line on the 20x10 canvas. Left has rows 0 to 8 and 1 to 7, top columns
        // 1 to 18 and 2 to 17, right rows 0 to 9 and 1 to 8, bottom columns 0 to 19 and 1 to 18. A
        // line one pixel too long or too short changes the sum even where the sampled pixels are
        // right.
        EXPECT_EQ(drawn, c.sides == 1   ? 9u + 7u
                         : c.sides == 2 ? 18u + 16u
                         : c.sides == 4 ? 10u + 8u
                                        : 20u + 18u)
            << c.edge << " side " << c.sides;
    }
}

TEST(CPelPainter, UnknownEdgeKindDrawsNothingAndKeepsTheRectangle)
{
    Canvas canvas(20, 10, kBack);
    CPelPainter painter;
    CRect rect(0, 0, 20, 10);
    // All four sides are requested, so only the unknown kind 7 can be the reason that nothing
    // appears.
    painter.DrawEdge3D(canvas.dc, rect, 7, 15);
    EXPECT_EQ(rect, CRect(0, 0, 20, 10));
    EXPECT_TRUE(canvas.InkBox(kBack).IsRectEmpty());
}

TEST(CPelPainter, RegularBorderLinesExcludeTheirEndPoints)
{
    Canvas canvas(20, 10, kBack);
    CPelPainter painter;
    painter.DrawBorder(canvas.dc, CRect(0, 0, 20, 10), borderRegular, kBlue, 15);
    EXPECT_EQ(canvas.At(0, 0), kBlue);
    EXPECT_EQ(canvas.At(0, 9), kBlue);
    EXPECT_EQ(canvas.At(19, 0), kBlue);
    EXPECT_EQ(canvas.At(18, 9), kBlue);
    EXPECT_EQ(canvas.At(19, 8), kBlue);
    EXPECT_EQ(canvas.At(19, 9), kBack);
    // The outline of a 20x10 rectangle has 56 pixels; the 55 counted here are all of them but the
    // corner at (19, 9), which no line reaches.
    EXPECT_EQ(canvas.PixelsOf(kBlue).size(), 10u + 18u + 9u + 18u);
}

TEST(CPelPainter, ButtonFaceFillsTheInside)
{
    Canvas canvas(16, 12, kBack);
    CPelPainter painter;
    CRect rect(0, 0, 16, 12);
    // State 1 draws the sunken edge, hence the dark corner checked below, and the fill covers what
    // is left inside it: 16 - 4 = 12 by 12 - 4 = 8 pixels.
    painter.DrawButtonFace(canvas.dc, rect, 1, kBlue, true);
    EXPECT_EQ(rect, CRect(2, 2, 14, 10));
    EXPECT_EQ(canvas.PixelsOf(kBlue).size(), 12u * 8u);
    EXPECT_EQ(canvas.At(0, 0), kDark);
    Canvas other(16, 12, kBack);
    // A state other than 0 and 1, here 2, draws neither edge nor fill.
    painter.DrawButtonFace(other.dc, CRect(0, 0, 16, 12), 2, kBlue);
    EXPECT_TRUE(other.InkBox(kBack).IsRectEmpty());
}

struct ArrowCase {
    const char* name;
    int direction;
    bool large;
    CRect box; // arrow pixels with the button up
};

class ArrowTest : public ::testing::TestWithParam<ArrowCase> {};

// A 16x16 face: the inside is 12x12 from (2, 2), its centre (8, 8); s = 3 small, 4 large.
TEST_P(ArrowTest, PlacesTheArrowAndShiftsItWhenDown)
{
    const ArrowCase c = GetParam();
    CPelPainter painter;
    Canvas up(16, 16, kBack), down(16, 16, kBack);
    painter.DrawArrowButton(up.dc, CRect(0, 0, 16, 16), 0, RGB(192, 192, 0), kBlue, c.large, c.direction, true);
    painter.DrawArrowButton(down.dc, CRect(0, 0, 16, 16), 1, RGB(192, 192, 0), kBlue, c.large, c.direction, true);
    EXPECT_EQ(up.InkBox(RGB(192, 192, 0)), CRect(0, 0, 16, 16));
    Canvas arrowOnly(16, 16);
    // Copies only the arrow's pixels to an empty canvas, because on the button itself the bounding
    // box would take in the edge and the face as well.
    for (const auto& [x, y] : up.PixelsOf(kBlue)) arrowOnly.dc.SetPixel(x, y, kBlue);
    EXPECT_EQ(arrowOnly.InkBox(), c.box);
    Canvas shifted(16, 16);
    for (const auto& [x, y] : down.PixelsOf(kBlue)) shifted.dc.SetPixel(x, y, kBlue);
    CRect moved = c.box;
    // A pressed button moves its arrow one pixel right and down, while its shape and size stay the
    // same.
    moved.OffsetRect(1, 1);
    EXPECT_EQ(shifted.InkBox(), moved);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ArrowTest,
    ::testing::Values(ArrowCase{"Left", 0, false, {6, 5, 10, 12}}, ArrowCase{"Right", 1, false, {7, 5, 11, 12}},
                      ArrowCase{"Up", 2, false, {5, 6, 12, 10}}, ArrowCase{"Down", 3, false, {5, 7, 12, 11}},
                      ArrowCase{"LargeLeft", 0, true, {5, 4, 10, 13}}, ArrowCase{"LargeDown", 3, true, {4, 7, 13, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CPelPainter, ArrowOfATinyFaceHasHalfSizeOne)
{
    CPelPainter painter;
    Canvas canvas(5, 5, kBack);
    // The arrow is wider than the single pixel inside the edge and must lie on top of it: its base
    // covers the inner edge lines at x = 1 and x = 3. That holds only if the arrow is drawn after
    // the edge.
    painter.DrawArrowButton(canvas.dc, CRect(0, 0, 5, 5), 0, kBack, kBlue, false, 3, true);
    // Inside 1x1 at (2, 2): tip (2, 3), base y = 2 from x = 1 to 3.
    Canvas arrowOnly(5, 5);
    for (const auto& [x, y] : canvas.PixelsOf(kBlue)) arrowOnly.dc.SetPixel(x, y, kBlue);
    EXPECT_EQ(arrowOnly.InkBox(), CRect(1, 2, 4, 4));
}

TEST(CPelPainter, DisabledArrowIsGrey)
{
    CPelPainter painter;
    Canvas canvas(16, 16, kBack);
    painter.DrawArrowButton(canvas.dc, CRect(0, 0, 16, 16), 0, RGB(192, 192, 0), kBlue, false, 0, false);
    EXPECT_TRUE(canvas.PixelsOf(kBlue).empty());
    // Lies on the middle row of the left arrow, well away from the edge lines, which use the same
    // dark grey.
    EXPECT_EQ(canvas.At(7, 8), kDark);
}

class CPelPainterText : public ::testing::Test {
protected:
    // Text needs fonts, and in Qt those need a QGuiApplication. The canvases are made in the test
    // bodies, after this has run.
    void SetUp() override { beacon_testing::EnsureGuiApplication(); }
};

TEST_F(CPelPainterText, MiddleCenterWithWordWrapCentresHorizontallyOnly)
{
    CPelPainter painter;
    Canvas single(200, 100), wrapped(200, 100);
    painter.DrawText(single.dc, CRect(0, 0, 200, 100), "Wg", posMiddleCenter, true, kBlue, nullptr);
    // The text is short enough to stay on one line, so wrapping changes only the vertical
    // placement: the single line sits in the middle of the 100 rows, the wrapped text at the top.
    painter.DrawText(wrapped.dc, CRect(0, 0, 200, 100), "Wg", posMiddleCenter, false, kBlue, nullptr);
    EXPECT_EQ(single.InkBox().left, wrapped.InkBox().left);
    EXPECT_GT(single.InkBox().top, 30);
    EXPECT_LT(wrapped.InkBox().bottom, 30);
}

TEST_F(CPelPainterText, RestoresTheTextColourAndFontAndLeavesTransparentMode)
{
    CPelPainter painter;
    Canvas canvas(100, 40);
    LOGFONT lf;
    // A negative height asks for the size of the characters themselves, without the extra space
    // above them.
    lf.lfHeight = -20;
    CFontHolder font;
    ASSERT_TRUE(font.InitializeFont(lf));
    const HFONT before = canvas.dc.GetCurrentFont();
    painter.DrawText(canvas.dc, CRect(0, 0, 100, 40), "Wg", posTopLeft, true, kBlue, &font);
    EXPECT_FALSE(canvas.PixelsOf(kBlue).empty());
    EXPECT_EQ(canvas.dc.GetTextColor(), kBlack);
    EXPECT_EQ(canvas.dc.GetCurrentFont(), before);
    // Unlike colour and font, the background mode is not put back. A caller that needs opaque text
    // afterwards has to set it again.
    EXPECT_EQ(canvas.dc.GetBkMode(), TRANSPARENT);
    // Shows that the given font of size 20 was really used for drawing and not merely selected and
    // restored.
    EXPECT_GT(canvas.InkBox().Height(), 12);
}

TEST_F(CPelPainterText, PositionAboveEightDrawsNothing)
{
    CPelPainter painter;
    Canvas canvas(100, 40);
    // Positions run from 0 to 8, so 9 is the first value outside them; it is ignored, not wrapped
    // round or treated as the last one.
    painter.DrawText(canvas.dc, CRect(0, 0, 100, 40), "Wg", 9, true, kBlue, nullptr);
    EXPECT_TRUE(canvas.InkBox().IsRectEmpty());
}

} // namespace
