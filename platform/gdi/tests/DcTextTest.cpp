#include "testing/PixelCanvas.h"

#include "testing/GuiApplication.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace platform::gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class DcText : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureGuiApplication();
        LOGFONT lf;
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        font.CreateFontIndirect(lf);
    }
    void Use(Canvas& canvas) { canvas.dc.SelectObject(static_cast<HFONT>(font)); }

    CFont font;
};

struct PlacementCase {
    const char* name;
    unsigned format;
    int expectLeft; // -1: centred horizontally
    int expectTop;  // -1: centred vertically, -2: at the bottom
};

class DcTextPlacement : public DcText, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(DcTextPlacement, PlacesASingleLineInTheRectangle)
{
    const PlacementCase c = GetParam();
    Canvas canvas(200, 60);
    Use(canvas);
    const CRect area(10, 5, 190, 55);
    CRect r = area;
    canvas.dc.DrawText("Wg", r, c.format | DT_SINGLELINE);
    const CSize extent = canvas.dc.GetTextExtent("Wg");
    const CRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.IsRectEmpty());
    // The ink lies inside the text cell that the placement implies.
    const int cellLeft = c.expectLeft >= 0 ? c.expectLeft : area.left + (area.Width() - extent.cx) / 2;
    const int cellTop = c.expectTop >= 0    ? c.expectTop
                        : c.expectTop == -1 ? area.top + (area.Height() - extent.cy) / 2
                                            : area.bottom - extent.cy;
    EXPECT_GE(ink.left, cellLeft);
    EXPECT_LE(ink.right, cellLeft + extent.cx + 1);
    EXPECT_GE(ink.top, cellTop);
    EXPECT_LE(ink.bottom, cellTop + extent.cy);
}

INSTANTIATE_TEST_SUITE_P(Formats, DcTextPlacement,
                         ::testing::Values(PlacementCase{"TopLeft", DT_LEFT | DT_TOP, 10, 5},
                                           PlacementCase{"TopCentre", DT_CENTER, -1, 5},
                                           PlacementCase{"MiddleLeft", DT_VCENTER, 10, -1},
                                           PlacementCase{"MiddleCentre", DT_VCENTER | DT_CENTER, -1, -1},
                                           PlacementCase{"BottomCentre", DT_BOTTOM | DT_CENTER, -1, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DcText, RightAlignmentEndsAtTheRightEdge)
{
    Canvas canvas(200, 40);
    Use(canvas);
    CRect r(10, 5, 190, 35);
    canvas.dc.DrawText("Wg", r, DT_RIGHT | DT_SINGLELINE);
    const CRect ink = canvas.InkBox();
    EXPECT_LE(ink.right, 190);
    EXPECT_GE(ink.left, 190 - canvas.dc.GetTextExtent("Wg").cx);
}

TEST_F(DcText, CalcRectMeasuresWithoutPainting)
{
    Canvas canvas(200, 100);
    Use(canvas);
    CRect single(5, 5, 6, 6);
    const int height = canvas.dc.DrawText("Hello", single, DT_SINGLELINE | DT_CALCRECT);
    const CSize extent = canvas.dc.GetTextExtent("Hello");
    EXPECT_EQ(single, CRect(5, 5, 5 + extent.cx, 5 + extent.cy));
    EXPECT_EQ(height, extent.cy);
    EXPECT_TRUE(canvas.InkBox().IsRectEmpty());

    const int wordWidth = canvas.dc.GetTextExtent("alpha beta").cx;
    CRect wrapped(0, 0, wordWidth + 2, 0);
    const int wrappedHeight = canvas.dc.DrawText("alpha beta alpha beta alpha", wrapped, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(wrappedHeight, 3 * extent.cy);
    EXPECT_EQ(wrapped.Height(), 3 * extent.cy);
    EXPECT_EQ(wrapped.Width(), wordWidth + 2);
}

TEST_F(DcText, WordBreakWithVerticalCentreOnlyCentresHorizontally)
{
    Canvas canvas(200, 100);
    Use(canvas);
    CRect r(0, 0, 200, 100);
    const int height = canvas.dc.DrawText("Wg", r, DT_WORDBREAK | DT_CENTER | DT_VCENTER);
    EXPECT_EQ(height, canvas.dc.GetTextExtent("Wg").cy);
    EXPECT_LT(canvas.InkBox().bottom, 40);
    EXPECT_GT(canvas.InkBox().left, 80);
}

TEST_F(DcText, PrefixCharactersAreHiddenUnlessNoPrefix)
{
    Canvas canvas(200, 40);
    Use(canvas);
    CRect withPrefix(0, 0, 0, 0), plain(0, 0, 0, 0), literal(0, 0, 0, 0);
    canvas.dc.DrawText("&File", withPrefix, DT_SINGLELINE | DT_CALCRECT);
    canvas.dc.DrawText("File", plain, DT_SINGLELINE | DT_CALCRECT);
    canvas.dc.DrawText("&File", literal, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(withPrefix.Width(), plain.Width());
    EXPECT_GT(literal.Width(), plain.Width());
}

TEST_F(DcText, EndEllipsisKeepsTheTextInsideTheRectangle)
{
    Canvas canvas(200, 40);
    Use(canvas);
    canvas.dc.SetBkMode(TRANSPARENT);
    CRect r(0, 0, 60, 20);
    canvas.dc.DrawText("A rather long text that does not fit", r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(canvas.InkBox().right, 60);
}

TEST_F(DcText, TextIsClippedToTheRectangleUnlessNoClip)
{
    Canvas clipped(200, 40), loose(200, 40);
    Use(clipped);
    Use(loose);
    CRect r(0, 0, 20, 20);
    clipped.dc.DrawText("Wide text here", r, DT_SINGLELINE);
    loose.dc.DrawText("Wide text here", r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_LE(clipped.InkBox().right, 20);
    EXPECT_GT(loose.InkBox().right, 20);
}

TEST_F(DcText, OpaqueBackgroundFillsTheTextCell)
{
    Canvas canvas(200, 40);
    Use(canvas);
    canvas.dc.SetBkColor(RGB(255, 0, 0));
    canvas.dc.TextOut(3, 4, "Hi");
    const CSize extent = canvas.dc.GetTextExtent("Hi");
    EXPECT_EQ(canvas.InkBox(), CRect(3, 4, 3 + extent.cx, 4 + extent.cy));
}

TEST_F(DcText, TextAlignmentMovesTheAnchor)
{
    Canvas canvas(200, 60);
    Use(canvas);
    canvas.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    canvas.dc.SetBkColor(RGB(255, 0, 0));
    canvas.dc.TextOut(100, 50, "Hi");
    const CSize extent = canvas.dc.GetTextExtent("Hi");
    EXPECT_EQ(canvas.InkBox(), CRect(100 - extent.cx, 50 - extent.cy, 100, 50));
}

TEST_F(DcText, MetricsFollowTheFontHeight)
{
    Canvas canvas;
    LOGFONT cell;
    cell.lfHeight = 20; // cell height
    CFont big;
    big.CreateFontIndirect(cell);
    canvas.dc.SelectObject(static_cast<HFONT>(big));
    TEXTMETRIC tm;
    ASSERT_TRUE(canvas.dc.GetTextMetrics(tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmInternalLeading, 0);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);

    Use(canvas);
    ASSERT_TRUE(canvas.dc.GetTextMetrics(tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
    EXPECT_EQ(canvas.dc.GetTextFace(), "DejaVu Sans");
}

TEST_F(DcText, FontHeightsScaleWithTheMapping)
{
    Canvas canvas(400, 400);
    Use(canvas);
    const CSize plain = canvas.dc.GetTextExtent("Wide");
    canvas.dc.SetMapMode(MM_ANISOTROPIC);
    canvas.dc.SetWindowExt(1, 1);
    canvas.dc.SetViewportExt(2, 2);
    CRect r(0, 0, 100, 100);
    canvas.dc.DrawText("Wide", r, DT_SINGLELINE | DT_NOCLIP);
    // The font is twice as high in pixels; measured back in logical units it is about as wide as before.
    EXPECT_GT(canvas.InkBox().Height(), plain.cy);
    EXPECT_NEAR(canvas.dc.GetTextExtent("Wide").cx, plain.cx, 2);
}

TEST_F(DcText, TextColourIsUsedAsIs)
{
    Canvas canvas(100, 30);
    Use(canvas);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(0x02000000u | RGB(0, 0, 255));
    canvas.dc.TextOut(0, 0, "WWW");
    // The text colour itself where a glyph covers a pixel, blends of it and
    // the untouched background at the glyphs' antialiased edges, never black.
    EXPECT_FALSE(canvas.PixelsOf(RGB(0, 0, 255)).empty());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            const COLORREF c = canvas.At(x, y);
            ASSERT_TRUE(GetBValue(c) == 255 && GetRValue(c) == GetGValue(c)) << x << "," << y;
        }
}

TEST_F(DcText, TextOnAMonochromeBitmapStaysTwoColoured)
{
    CDC screen;
    screen.CreateIC(ScreenDeviceCaps());
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(60, 20, 1, 1, nullptr));
    memory.SelectObject(static_cast<HBITMAP>(mono));
    memory.PatBlt(0, 0, 60, 20, WHITENESS);
    memory.SelectObject(static_cast<HFONT>(font));
    memory.SetBkMode(TRANSPARENT);
    memory.TextOut(0, 0, "WWW");
    int black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const COLORREF c = memory.GetPixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(c == kBlack || c == kWhite) << x << "," << y;
            black += c == kBlack;
        }
    EXPECT_GT(black, 0);
}


// Device fonts made for one context serve the next: a font that differs from
// one used before in any one thing draws as itself, not as that one.
TEST_F(DcText, FontsDifferingInOneThingDrawDifferently)
{
    struct Variant {
        const char* name;
        void (*change)(LOGFONT&);
    };
    const Variant variants[] = {
        {"Face", [](LOGFONT& lf) { std::strcpy(lf.lfFaceName, "DejaVu Serif"); }},
        {"Height", [](LOGFONT& lf) { lf.lfHeight = -16; }},
        {"CellHeight", [](LOGFONT& lf) { lf.lfHeight = 12; }},
        {"Width", [](LOGFONT& lf) { lf.lfWidth = 12; }},
        {"Weight", [](LOGFONT& lf) { lf.lfWeight = FW_BOLD; }},
        {"Italic", [](LOGFONT& lf) { lf.lfItalic = 1; }},
        {"Underline", [](LOGFONT& lf) { lf.lfUnderline = 1; }},
        {"StrikeOut", [](LOGFONT& lf) { lf.lfStrikeOut = 1; }},
        {"Family", [](LOGFONT& lf) {
             lf.lfFaceName[0] = 0;
             lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
         }},
    };
    const auto draw = [](const LOGFONT& lf) {
        CFont font;
        font.CreateFontIndirect(lf);
        Canvas canvas(120, 40);
        canvas.dc.SelectObject(static_cast<HFONT>(font));
        canvas.dc.TextOut(4, 4, "Hgil");
        return canvas.image;
    };
    LOGFONT base;
    base.lfHeight = -12;
    base.lfWeight = FW_NORMAL;
    std::strcpy(base.lfFaceName, "DejaVu Sans");
    const QImage first = draw(base);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        LOGFONT changed = base;
        v.change(changed);
        EXPECT_NE(draw(changed), first);
        EXPECT_EQ(draw(base), first);
    }
}

} // namespace
