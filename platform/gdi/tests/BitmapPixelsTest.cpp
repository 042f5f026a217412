// Bitmaps made and deleted again and again (a window's off-screen bitmap at
// every painting) take the pixels of a deleted bitmap of their size instead
// of fresh memory, and never pixels another bitmap still draws on.
#include "testing/PixelCanvas.h"

#include "platform/gdi/BitmapPixelCounts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace platform::gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

struct KeepCase {
    const char* name;
    int width, height;  // the first bitmap, painted white and deleted
    bool stillSelected; // a memory context still holds it when the next is made
    int nextWidth, nextHeight;
    int fresh, reused; // the next one's pixels counted as fresh or as reused
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class BitmapPixelsTest : public ::testing::TestWithParam<KeepCase> {};

// The first bitmap painted white on a memory context, deleted, then the next
// one made and painted red: what the next one took, what each shows.
TEST_P(BitmapPixelsTest, DeletedBitmapsLendTheirPixelsOnlyToTheirSize)
{
    const KeepCase c = GetParam();
    Canvas screen;
    CDC first;
    ASSERT_TRUE(first.CreateCompatibleDC(&screen.dc));
    HBITMAP firstBitmap = CreateCompatibleBitmap(&screen.dc, c.width, c.height);
    HGDIOBJ previous = first.SelectObject(firstBitmap);
    first.FillSolidRect(CRect(0, 0, c.width, c.height), kWhite);
    if (!c.stillSelected) first.SelectObject(previous);
    ASSERT_TRUE(DeleteObject(firstBitmap));

    const BitmapPixelCounts before = CountBitmapPixels();
    CBitmap next;
    next.Attach(CreateCompatibleBitmap(&screen.dc, c.nextWidth, c.nextHeight));
    const BitmapPixelCounts after = CountBitmapPixels();
    EXPECT_EQ(after.reused - before.reused, static_cast<std::uint64_t>(c.reused));
    EXPECT_EQ(after.fresh - before.fresh, static_cast<std::uint64_t>(c.fresh));

    // The next bitmap starts black whatever its pixels held.
    CDC nextDc;
    ASSERT_TRUE(nextDc.CreateCompatibleDC(&screen.dc));
    nextDc.SelectObject(static_cast<HBITMAP>(next));
    EXPECT_EQ(nextDc.GetPixel(0, 0), kBlack);
    EXPECT_EQ(nextDc.GetPixel(c.nextWidth - 1, c.nextHeight - 1), kBlack);
    nextDc.FillSolidRect(CRect(0, 0, c.nextWidth, c.nextHeight), kRed);
    // A bitmap a context still holds keeps its own pixels.
    if (c.stillSelected) {
        EXPECT_EQ(first.GetPixel(0, 0), kWhite);
        EXPECT_EQ(first.GetPixel(c.width - 1, c.height - 1), kWhite);
    }
}

// Sizes no other test of the program uses, so that no bitmap of theirs is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapPixelsTest,
    ::testing::Values(KeepCase{"SameSize", 331, 211, false, 331, 211, 0, 1},
                      KeepCase{"SameBytesOtherShape", 332, 212, false, 212, 332, 1, 0},
                      KeepCase{"OtherSize", 333, 213, false, 334, 213, 1, 0},
                      KeepCase{"SmallOnesAreNeitherKeptNorCounted", 23, 17, false, 23, 17, 0, 0},
                      KeepCase{"StillSelectedKeepsItsPixels", 335, 215, true, 335, 215, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapPixels, EachKindOfBitmapTakesKeptPixelsAndStartsAsItsKindStarts)
{
    Canvas screen;
    struct Made {
        const char* kind;
        HBITMAP (*make)(HDC screen);
        COLORREF corner; // the pixels at two corners of the new bitmap
    };
    const Made made[] = {
        {"compatible", [](HDC dc) { return CreateCompatibleBitmap(dc, 301, 219); }, kBlack},
        {"plain", [](HDC) { return CreateBitmap(301, 219, 1, 32, nullptr); }, kBlack},
        {"from bits",
         [](HDC) {
             // Blue in 24-bit rows, each aligned to 16 bits.
             std::vector<std::uint8_t> bits(904 * 219, 0);
             for (int y = 0; y < 219; ++y)
                 for (int x = 0; x < 301; ++x) bits[static_cast<std::size_t>(y * 904 + x * 3)] = 255;
             return CreateBitmap(301, 219, 1, 24, bits.data());
         },
         RGB(0, 0, 255)},
        {"from an image",
         [](HDC) {
             QImage image(301, 219, QImage::Format_ARGB32);
             image.fill(QColor(0, 255, 0));
             return CreateBitmapFromImage(image);
         },
         RGB(0, 255, 0)},
    };
    for (const Made& m : made) {
        HBITMAP old = CreateCompatibleBitmap(&screen.dc, 301, 219);
        {
            CDC dc;
            dc.CreateCompatibleDC(&screen.dc);
            HGDIOBJ previous = dc.SelectObject(old);
            dc.FillSolidRect(CRect(0, 0, 301, 219), kWhite);
            dc.SelectObject(previous);
        }
        DeleteObject(old);
        const BitmapPixelCounts before = CountBitmapPixels();
        CBitmap bitmap;
        bitmap.Attach(m.make(&screen.dc));
        EXPECT_EQ(CountBitmapPixels().reused - before.reused, 1u) << m.kind;
        CDC dc;
        dc.CreateCompatibleDC(&screen.dc);
        dc.SelectObject(static_cast<HBITMAP>(bitmap));
        EXPECT_EQ(dc.GetPixel(0, 0), m.corner) << m.kind;
        EXPECT_EQ(dc.GetPixel(300, 218), m.corner) << m.kind;
    }
}

// Threads making, painting and deleting bitmaps of one size at once: each
// bitmap keeps the colour its own thread painted until it is deleted, so no
// pixels are lent while a bitmap still holds them.
TEST(BitmapPixels, ThreadsAtOnceNeverShareTheirPixels)
{
    constexpr int kThreads = 4, kRounds = 150;
    std::atomic<int> mixed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &mixed] {
            const COLORREF own = RGB(10 + t, 20, 30);
            for (int round = 0; round < kRounds; ++round) {
                CBitmap bitmap;
                bitmap.Attach(CreateBitmap(307, 223, 1, 32, nullptr));
                CDC dc;
                dc.CreateCompatibleDC(nullptr);
                dc.SelectObject(static_cast<HBITMAP>(bitmap));
                dc.FillSolidRect(CRect(0, 0, 307, 223), own);
                std::this_thread::yield();
                if (dc.GetPixel(0, 0) != own || dc.GetPixel(306, 222) != own) ++mixed;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mixed.load(), 0);
}

} // namespace
