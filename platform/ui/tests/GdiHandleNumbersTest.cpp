/*
 * Checks that a drawing object's handle can be turned into a 32-bit number and found again from
 * it. The lookups are typed, one for each kind of object, and answer null for a number that does
 * not belong to a live object of that kind.
 */
#include "platform/ui/GdiHandleNumbers.h"

#include <gtest/gtest.h>

using namespace platform::ui;
namespace gdi = platform::gdi;

namespace {

TEST(GdiHandleNumbers, ALiveObjectRoundTripsThroughItsNumber)
{
    gdi::LOGPALETTE log;
    log.palPalEntry = {{1, 2, 3, 0}};
    gdi::CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(log));
    gdi::CPen pen(gdi::PS_SOLID, 1, 0);
    gdi::CBrush brush(gdi::RGB(1, 2, 3));
    gdi::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, nullptr));
    gdi::CRgn region;
    ASSERT_TRUE(region.CreateRectRgn(0, 0, 4, 4));

    EXPECT_EQ(PaletteFromNumber(HandleNumber(palette)), static_cast<gdi::HPALETTE>(palette));
    EXPECT_EQ(PenFromNumber(HandleNumber(pen)), static_cast<gdi::HPEN>(pen));
    EXPECT_EQ(BrushFromNumber(HandleNumber(brush)), static_cast<gdi::HBRUSH>(brush));
    EXPECT_EQ(BitmapFromNumber(HandleNumber(bitmap)), static_cast<gdi::HBITMAP>(bitmap));
    EXPECT_EQ(RegionFromNumber(HandleNumber(region)), static_cast<gdi::HRGN>(region));
}

TEST(GdiHandleNumbers, StaleForeignAndUnknownNumbersAreRefused)
{
    gdi::LOGPALETTE log;
    log.palPalEntry = {{1, 2, 3, 0}};
    // Held as a raw handle so that the test itself decides when it is deleted.
    gdi::HPALETTE stale = gdi::CreatePalette(log);
    // Taken while the palette is alive, so the later lookup uses a number that was once good.
    const std::uint32_t staleNumber = HandleNumber(stale);
    ASSERT_TRUE(gdi::DeleteObject(stale));
    gdi::CPen pen(gdi::PS_SOLID, 1, 0);
    const std::uint32_t penNumber = HandleNumber(pen);

    EXPECT_EQ(PaletteFromNumber(staleNumber), nullptr);
    EXPECT_EQ(PaletteFromNumber(penNumber), nullptr); // a pen is no palette
    EXPECT_EQ(BrushFromNumber(penNumber), nullptr);
    EXPECT_EQ(RegionFromNumber(penNumber), nullptr);
    // The right kind of lookup, but one off the pen's number: near misses must fail too.
    EXPECT_EQ(PenFromNumber(penNumber + 1), nullptr);
    EXPECT_EQ(PenFromNumber(0), nullptr);
    EXPECT_EQ(HandleNumber(nullptr), 0u);
}

} // namespace
