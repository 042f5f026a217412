#include "testing/PixelCanvas.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <string>
#include <vector>

using namespace platform::gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A memory context holding a new colour bitmap filled with one colour.
struct MemoryBitmap {
    MemoryBitmap(int w, int h, COLORREF fill, bool mono = false)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
        dc.SelectObject(static_cast<HBITMAP>(bitmap));
        dc.FillSolidRect(CRect(0, 0, w, h), fill);
    }
    CBitmap bitmap;
    CDC dc;
};

struct RopCase {
    const char* name;
    std::uint32_t rop;
    COLORREF source;
    COLORREF dest;
    COLORREF result;
};

class RopTest : public ::testing::TestWithParam<RopCase> {};

TEST_P(RopTest, CombinesSourceAndDestination)
{
    const RopCase c = GetParam();
    Canvas canvas(4, 4, c.dest);
    MemoryBitmap src(4, 4, c.source);
    ASSERT_TRUE(canvas.dc.BitBlt(0, 0, 4, 4, &src.dc, 0, 0, c.rop));
    EXPECT_EQ(canvas.At(2, 2), c.result);
}

INSTANTIATE_TEST_SUITE_P(Operations, RopTest,
                         ::testing::Values(RopCase{"SrcCopy", SRCCOPY, 0x123456, 0xFFFFFF, 0x123456},
                                           RopCase{"SrcAnd", SRCAND, 0x00FF0F, 0x0F0FFF, 0x000F0F},
                                           RopCase{"SrcPaint", SRCPAINT, 0x00FF0F, 0x0F0F00, 0x0FFF0F},
                                           RopCase{"SrcInvert", SRCINVERT, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
                                           RopCase{"NotSrcCopy", NOTSRCCOPY, 0x00FF00, 0x123456, 0xFF00FF},
                                           RopCase{"SrcErase", SRCERASE, 0x00FFFF, 0x0000FF, 0x00FF00},
                                           RopCase{"NotSrcErase", NOTSRCERASE, 0x0000FF, 0x00FF00, 0xFF0000},
                                           RopCase{"MergePaint", MERGEPAINT, 0xFFFF00, 0x0000FF, 0x0000FF},
                                           RopCase{"DstInvert", DSTINVERT, 0x000000, 0x00FF00, 0xFF00FF},
                                           RopCase{"Blackness", BLACKNESS, 0xFFFFFF, 0xFFFFFF, 0x000000},
                                           RopCase{"Whiteness", WHITENESS, 0x000000, 0x000000, 0xFFFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row of six pixels, each its own colour.
COLORREF Shade(int x) { return RGB(40 * x + 20, 0, 0); }

struct AreaCase {
    const char* name;
    bool ontoItself; // the row is the destination too; else a white row of six is
    int x, width, sourceX;
    std::vector<COLORREF> row; // the destination row afterwards
};

class BlitAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(BlitAreaTest, CopiesTheSourceAreaAsItWasBeforeTheCopy)
{
    const AreaCase c = GetParam();
    MemoryBitmap source(6, 1, kWhite);
    for (int x = 0; x < 6; ++x) source.dc.SetPixel(x, 0, Shade(x));
    Canvas canvas(6, 1);
    CDC& target = c.ontoItself ? source.dc : canvas.dc;
    ASSERT_TRUE(target.BitBlt(c.x, 0, c.width, 1, &source.dc, c.sourceX, 0, SRCCOPY));
    std::vector<COLORREF> row;
    for (int x = 0; x < 6; ++x) row.push_back(target.GetPixel(x, 0));
    EXPECT_EQ(row, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, BlitAreaTest,
    ::testing::Values(
        AreaCase{"PartOfTheSource", false, 1, 3, 2, {kWhite, Shade(2), Shade(3), Shade(4), kWhite, kWhite}},
        AreaCase{"OntoItselfRightwards", true, 2, 4, 0, {Shade(0), Shade(1), Shade(0), Shade(1), Shade(2), Shade(3)}},
        AreaCase{"OntoItselfLeftwards", true, 0, 4, 2, {Shade(2), Shade(3), Shade(4), Shade(5), Shade(4), Shade(5)}},
        AreaCase{"ReachingBeyondTheSource", false, 0, 4, 4, {Shade(4), Shade(5), kBlack, kBlack, kWhite, kWhite}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DcBlit, PatternOperationsUseTheSelectedBrush)
{
    Canvas canvas(4, 4, RGB(0, 255, 0));
    CBrush red(kRed);
    canvas.dc.SelectObject(static_cast<HBRUSH>(red));
    canvas.dc.PatBlt(0, 0, 2, 4, PATCOPY);
    canvas.dc.PatBlt(2, 0, 2, 4, PATINVERT);
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(3, 0), RGB(255, 255, 0));
}

TEST(DcBlit, MonochromeSourcePaintsInTextAndBackgroundColours)
{
    MemoryBitmap mono(4, 1, kWhite, true);
    mono.dc.SetPixel(1, 0, kBlack);
    Canvas canvas(4, 1);
    canvas.dc.SetTextColor(kRed);
    canvas.dc.SetBkColor(RGB(0, 0, 255));
    canvas.dc.BitBlt(0, 0, 4, 1, &mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(1, 0), kRed);
}

TEST(DcBlit, ColourIntoMonochromeTurnsSourceBackgroundWhite)
{
    MemoryBitmap colour(3, 1, kMagenta);
    colour.dc.SetPixel(1, 0, RGB(250, 250, 250));
    colour.dc.SetBkColor(kMagenta);
    MemoryBitmap mono(3, 1, kBlack, true);
    mono.dc.BitBlt(0, 0, 3, 1, &colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.dc.GetPixel(0, 0), kWhite);
    EXPECT_EQ(mono.dc.GetPixel(1, 0), kBlack);
}

TEST(DcBlit, DrawingOnMonochromeBitmapsPicksBlackOrWhite)
{
    MemoryBitmap mono(2, 1, kWhite, true);
    mono.dc.SetPixel(0, 0, RGB(200, 180, 190));
    mono.dc.SetPixel(1, 0, RGB(90, 20, 40));
    EXPECT_EQ(mono.dc.GetPixel(0, 0), kWhite);
    EXPECT_EQ(mono.dc.GetPixel(1, 0), kBlack);
}

TEST(DcBlit, CompatibleBitmapFollowsTheSelectedBitmapFormat)
{
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    // A fresh memory context holds a monochrome bitmap, so this one is monochrome too.
    CBitmap fromMemory, fromScreen;
    fromMemory.CreateCompatibleBitmap(&memory, 4, 4);
    BITMAP info;
    fromMemory.GetBitmap(&info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    Canvas canvas;
    fromScreen.CreateCompatibleBitmap(&canvas.dc, 4, 4);
    fromScreen.GetBitmap(&info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, 16);
}

TEST(DcBlit, TransparentBlitLeavesKeyPixelsUntouched)
{
    MemoryBitmap picture(4, 4, kRed);
    picture.dc.SetPixel(0, 0, kMagenta);
    picture.dc.SetPixel(3, 3, kMagenta);
    Canvas canvas(6, 6, RGB(0, 128, 0));
    ASSERT_TRUE(canvas.dc.TransparentBlt(1, 1, 4, 4, &picture.dc, 0, 0, 4, 4, kMagenta));
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 128, 0));
    EXPECT_EQ(canvas.At(4, 4), RGB(0, 128, 0));
    EXPECT_EQ(canvas.At(2, 1), kRed);
    EXPECT_EQ(canvas.InkBox(RGB(0, 128, 0)), CRect(1, 1, 5, 5));
}

TEST(DcBlit, StretchBltScalesAndMirrors)
{
    MemoryBitmap src(2, 1, kRed);
    src.dc.SetPixel(1, 0, RGB(0, 0, 255));
    Canvas canvas(8, 2);
    canvas.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(2, 0), RGB(0, 0, 255));
    // A negative width runs leftwards from x = 7: the first source pixel lands at 6.
    canvas.dc.StretchBlt(7, 0, -2, 1, &src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(canvas.At(6, 0), kRed);
    EXPECT_EQ(canvas.At(5, 0), RGB(0, 0, 255));
}

TEST(DcBlit, BlitRespectsTheDestinationClip)
{
    MemoryBitmap src(10, 10, kRed);
    Canvas canvas(10, 10);
    canvas.dc.IntersectClipRect(2, 2, 4, 4);
    canvas.dc.BitBlt(0, 0, 10, 10, &src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.InkBox(), CRect(2, 2, 4, 4));
}

TEST(DcBlit, DeviceIndependentBitsRoundTrip)
{
    MemoryBitmap src(3, 2, kRed);
    src.dc.SetPixel(2, 1, RGB(1, 2, 3));
    CDC& dc = src.dc;
    BITMAPINFO info;
    info.bmiHeader.biBitCount = 0;
    ASSERT_EQ(GetDIBits(&dc, src.bitmap, 0, 2, nullptr, info), 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
    std::vector<std::uint8_t> bits(info.bmiHeader.biSizeImage);
    ASSERT_EQ(GetDIBits(&dc, src.bitmap, 0, 2, bits.data(), info), 2);
    // Bottom-up: the first row is the bitmap's last.
    EXPECT_EQ(bits[8], 3);
    EXPECT_EQ(bits[10], 1);
    Canvas screen;
    CBitmap copy;
    copy.Attach(CreateDIBitmap(&screen.dc, info.bmiHeader, CBM_INIT, bits.data(), info, DIB_RGB_COLORS));
    EXPECT_EQ(ImageFromBitmap(copy), ImageFromBitmap(src.bitmap));
}

TEST(DcBlit, MonochromeBitsCarryABlackAndWhiteTable)
{
    const std::uint8_t row[] = {0xA0, 0x00}; // 1 0 1 0, rows aligned to 16 bits
    CBitmap mono;
    mono.CreateBitmap(4, 1, 1, 1, row);
    BITMAPINFO info;
    GetDIBits(nullptr, mono, 0, 1, nullptr, info);
    std::vector<std::uint8_t> bits(info.bmiHeader.biSizeImage);
    ASSERT_EQ(GetDIBits(nullptr, mono, 0, 1, bits.data(), info), 1);
    EXPECT_EQ(bits[0], 0xA0);
    ASSERT_EQ(info.bmiColors.size(), 2u);
    EXPECT_EQ(info.bmiColors[1].rgbRed, 255);
}

} // namespace

namespace {

TEST(DcPainterSurface, DrawsThroughAnActivePainterFromItsOrigin)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(5, 5);
    DeviceCaps caps;
    caps.horzRes = caps.vertRes = 15;
    CDC dc;
    ASSERT_TRUE(dc.CreateForPainter(painter, caps));
    dc.FillSolidRect(CRect(0, 0, 2, 2), RGB(255, 0, 0));
    MemoryBitmap picture(3, 1, RGB(0, 0, 255));
    picture.dc.SetPixel(1, 0, RGB(255, 0, 255));
    dc.TransparentBlt(0, 4, 3, 1, &picture.dc, 0, 0, 3, 1, RGB(255, 0, 255));
    // A painter surface cannot be read back.
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    painter.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(6, 6), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(7, 7), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 9), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(6, 9), qRgb(255, 255, 255));
}

} // namespace
