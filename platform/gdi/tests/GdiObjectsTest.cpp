/*
 * Creates pens, fonts, bitmaps, brushes, palettes and regions and checks what the library reports
 * back about them. Most tests go through handles alone and need no device context. The last one
 * paints into an image, because only pixels show what a pattern brush holds.
 */
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::gdi;

namespace {

TEST(GdiObjects, DescriptionsRoundTrip)
{
    CPen pen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp;
    ASSERT_TRUE(GetObject(static_cast<HPEN>(pen), lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnWidth, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = 1;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(lf));
    LOGFONT back;
    ASSERT_TRUE(GetObject(static_cast<HFONT>(font), back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_STREQ(back.lfFaceName, "Arial");
}

TEST(GdiObjects, InvalidDescriptionsMakeNoObject)
{
    // Each call breaks one rule: unknown style, unknown hatch, no bitmap, zero width, 8 bits per
    // pixel, no entries.
    EXPECT_EQ(CreatePen(42, 0, 0), nullptr);
    EXPECT_EQ(CreateHatchBrush(9, 0), nullptr);
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0, 4, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreatePalette(LOGPALETTE{}), nullptr);
}

TEST(GdiObjects, HandlesArePointerSizedAndNeverReused)
{
    static_assert(sizeof(HPEN) == sizeof(void*));
    static_assert(sizeof(HDC) == sizeof(void*));
    HPEN first = CreatePen(PS_SOLID, 0, 0);
    // Deleting before the second, identical pen is made gives a recycled handle value the chance
    // to show up.
    DeleteObject(first);
    HPEN second = CreatePen(PS_SOLID, 0, 0);
    EXPECT_NE(first, second);
    LOGPEN lp;
    EXPECT_FALSE(GetObject(first, lp));
    DeleteObject(second);
}

TEST(GdiObjects, PalettesReportTheirEntries)
{
    LOGPALETTE log;
    log.palPalEntry = {{1, 2, 3, PC_NOCOLLAPSE}, {4, 5, 6, PC_NOCOLLAPSE}, {7, 8, 9, 0}};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(log));
    EXPECT_EQ(palette.GetEntryCount(), 3u);
    PALETTEENTRY entries[2];
    // Start 1, count 2 reads palette entries 1 and 2, so entries[1] is the third one.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 2, entries), 2u);
    EXPECT_EQ(entries[1], (PALETTEENTRY{7, 8, 9, 0}));
}

TEST(GdiObjects, RegionsCombine)
{
    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 20, 20);
    // CombineRgn writes into an existing region, so c starts as an empty one.
    c.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.CombineRgn(a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    GetRgnBox(c, &box);
    EXPECT_EQ(CRect(box), CRect(5, 5, 10, 10));
    // The union spans 0..20 both ways but is no rectangle: (15, 2) lies in its bounding box, yet
    // in neither a nor b.
    EXPECT_EQ(c.CombineRgn(a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(c, 15, 15));
    EXPECT_FALSE(PtInRegion(c, 15, 2));
}

TEST(GdiObjects, PatternBrushesKeepTheirOwnCopy)
{
    // Rows of a 1-bit bitmap are padded to 16 bits, hence two bytes for 8 pixels.
    const std::uint8_t bits[] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, bits);
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(pattern));
    // The bitmap goes before the brush is used, so the fill below can't borrow its bits.
    pattern.DeleteObject();
    QImage image(8, 8, QImage::Format_RGB32);
    // Green is neither brush colour, so a fill that paints nothing fails the checks.
    image.fill(Qt::green);
    CDC dc;
    dc.CreateForImage(image);
    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkColor(RGB(0, 0, 255));
    dc.FillRect(CRect(0, 0, 8, 8), brush);
    // Black bits paint in the text colour, white bits in the background colour.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));
}

} // namespace
