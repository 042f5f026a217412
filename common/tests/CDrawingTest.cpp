/*
 * Checks the drawing helpers by painting into small canvases and reading the pixels back: copies
 * that skip a key colour, a disabled look made in place, bitmap copies and row size arithmetic.
 * The blit tests share one source, a 16 by 16 blue bitmap whose four corners are magenta, the key.
 * CDrawing objects hold common contexts that last as long as one of the objects exists.
 */
#include "VelUtilities/CDrawing.h"

#include "testing/PixelCanvas.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using platform::gdi::CBitmap;
using platform::gdi::CDC;
using platform::gdi::CRect;
using platform::gdi::DeviceCaps;
using platform::gdi::DT_RASPRINTER;
using platform::gdi::HBITMAP;
using platform::gdi::HDC;
using platform::gdi::ImageFromBitmap;
using platform::gdi::POINT;
using platform::gdi::RGB;

namespace {

constexpr COLORREF kBack = RGB(0, 128, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

TEST(CDrawing, TransparentBitmapLeavesTheTargetAtKeyPixels)
{
    CDrawing drawing;
    CBitmap bitmap;
    bitmap.Attach(CornerBitmap(qRgb(0, 0, 255), qRgb(255, 0, 255)));
    Canvas canvas(20, 20, kBack);
    drawing.TransparentBlt(canvas.dc, 2, 3, bitmap, nullptr, kMagenta);
    for (const POINT p : {POINT{2, 3}, POINT{17, 3}, POINT{2, 18}, POINT{17, 18}})
        EXPECT_EQ(canvas.At(p.x, p.y), kBack) << p.x << "," << p.y;
    // Drawn at (2, 3), the bitmap covers columns 2 to 17 and rows 3 to 18; all but its four corner
    // pixels must arrive. The box's right and bottom lie one past the last pixel, hence 18 and 19.
    EXPECT_EQ(canvas.PixelsOf(RGB(0, 0, 255)).size(), 16u * 16u - 4u);
    EXPECT_EQ(canvas.InkBox(kBack), CRect(2, 3, 18, 19));
}

TEST(CDrawing, PaletteRelativeKeyMatchesItsRgb)
{
    CDrawing drawing;
    CBitmap bitmap;
    bitmap.Attach(CornerBitmap(qRgb(0, 0, 255), qRgb(255, 0, 255)));
    Canvas canvas(20, 20, kBack);
    // The high byte 0x02 marks a palette-relative colour in a COLORREF and must not keep the key
    // from matching plain magenta.
    drawing.TransparentBlt(canvas.dc, 0, 0, bitmap, nullptr, kMagenta | 0x02000000u);
    EXPECT_EQ(canvas.At(0, 0), kBack);
}

TEST(CDrawing, TransparentBlitFromAnAreaOfASourceContext)
{
    CDrawing drawing;
    CBitmap bitmap;
    bitmap.Attach(CornerBitmap(qRgb(0, 0, 255), qRgb(255, 0, 255)));
    CDC source;
    source.CreateCompatibleDC(nullptr);
    HBITMAP held = source.SelectObject(static_cast<HBITMAP>(bitmap));
    Canvas canvas(20, 20, kBack);
    // Copies the 8 by 8 area that starts at (8, 8) in the source, so its one key pixel, source
    // (15, 15), lands at (7, 7).
    drawing.TransparentBlt(canvas.dc, 0, 0, 8, 8, &source, 8, 8, nullptr, kMagenta);
    EXPECT_EQ(canvas.At(7, 7), kBack); // the source's bottom-right corner
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.InkBox(kBack), CRect(0, 0, 8, 8));
    source.SelectObject(held);
}

TEST(CDrawing, TransparentBlitOntoAPainterSkipsTheKeyToo)
{
    CDrawing drawing;
    CBitmap bitmap;
    bitmap.Attach(CornerBitmap(qRgb(0, 0, 255), qRgb(255, 0, 255)));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0));
    QPainter painter(&image);
    DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    CDC printer;
    printer.CreateForPainter(painter, caps);
    drawing.TransparentBlt(printer, 0, 0, bitmap, nullptr, kMagenta);
    // The painter has to finish before the image's pixels are read.
    painter.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 128, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));
}

TEST(CDrawing, DisableInPlaceGivesDarkGreyMarksOnAFlatBack)
{
    CDrawing drawing;
    Canvas canvas(20, 10);
    for (int x = 2; x < 12; ++x) canvas.dc.SetPixel(x, 5, RGB(0, 0, 0));
    canvas.dc.SetPixel(15, 2, RGB(200, 30, 30));
    const COLORREF back = RGB(185, 209, 231);
    drawing.DisableInPlace(canvas.dc, 0, 0, 18, 10, nullptr, back);
    // The ten black pixels turn grey, while the reddish one at (15, 2) vanishes into the back
    // colour. The area is 18 wide, so column 19 stays white.
    EXPECT_EQ(canvas.PixelsOf(RGB(128, 128, 128)).size(), 10u);
    EXPECT_EQ(canvas.At(15, 2), back);
    EXPECT_EQ(canvas.PixelsOf(back).size(), 18u * 10u - 10u);
    EXPECT_EQ(canvas.At(19, 0), RGB(255, 255, 255));
}

TEST(CDrawing, ObjectsShareTheirContextsUntilTheLastGoes)
{
    auto first = std::make_unique<CDrawing>();
    auto second = std::make_unique<CDrawing>();
    const HDC shared = CDrawing::SharedMemoryDC();
    ASSERT_NE(shared, nullptr);
    first.reset();
    EXPECT_EQ(CDrawing::SharedMemoryDC(), shared);
    second.reset();
    EXPECT_EQ(CDrawing::SharedMemoryDC(), nullptr);
    CDrawing again;
    EXPECT_NE(CDrawing::SharedMemoryDC(), nullptr);
}

TEST(CDrawing, DeviceBitmapCopiesKeepThePixels)
{
    CBitmap bitmap;
    bitmap.Attach(CornerBitmap(qRgb(0, 0, 255), qRgb(255, 0, 255)));
    Canvas screen;
    CBitmap copy;
    copy.Attach(CDrawing::CreateDDB(&screen.dc, static_cast<HBITMAP>(bitmap)));
    ASSERT_NE(copy.GetSafeHandle(), nullptr);
    EXPECT_NE(copy.GetSafeHandle(), bitmap.GetSafeHandle());
    EXPECT_EQ(ImageFromBitmap(copy), ImageFromBitmap(bitmap));

    CDC holder;
    holder.CreateCompatibleDC(nullptr);
    HBITMAP held = holder.SelectObject(static_cast<HBITMAP>(bitmap));
    CBitmap fromHolder;
    fromHolder.Attach(CDrawing::CreateDDB(&screen.dc, &holder));
    EXPECT_EQ(ImageFromBitmap(fromHolder), ImageFromBitmap(bitmap));
    EXPECT_EQ(holder.GetCurrentBitmap(), static_cast<HBITMAP>(bitmap));
    holder.SelectObject(held);
    // The cast selects the bitmap overload; a bare nullptr would fit the context overload as well.
    EXPECT_EQ(CDrawing::CreateDDB(&screen.dc, static_cast<HBITMAP>(nullptr)), nullptr);
}

struct MetricsCase {
    unsigned bits, width, height;
    std::uint32_t rowSize, imageSize;
};

TEST(CDrawing, BitmapBitMetricsRoundRowsToFourBytes)
{
    // Rows round up to 4 bytes: 10 pixels of 24 bits are 30 bytes, so 32, and 5 rows make 160. At
    // one bit, 33 pixels need 5 bytes, so 8. A depth of 2 bits gives 0 for both sizes.
    const MetricsCase cases[] = {
        {24, 10, 5, 32, 160}, {1, 10, 3, 4, 12}, {1, 33, 1, 8, 8},   {4, 9, 2, 8, 16},
        {8, 5, 1, 8, 8},      {16, 3, 2, 8, 16}, {32, 3, 1, 12, 12}, {2, 10, 5, 0, 0},
    };
    for (const MetricsCase& c : cases) {
        // Starting at 99 proves that the zeros of the 2-bit row are written, not left over.
        std::uint32_t image = 99, row = 99;
        CDrawing::CalcBitmapBitMetrics(c.bits, c.width, c.height, image, row);
        EXPECT_EQ(row, c.rowSize) << c.bits << " bits, " << c.width << " wide";
        EXPECT_EQ(image, c.imageSize) << c.bits << " bits, " << c.width << " wide";
    }
}

} // namespace
