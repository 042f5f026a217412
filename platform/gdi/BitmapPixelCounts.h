#pragma once
#include <cstdint>

namespace platform::gdi {

// Where bitmaps of the process took their pixels from, counted from its start:
// fresh memory, or the pixels of a deleted bitmap of the same size that no
// other image shared (kept for reuse, so painting through an off-screen bitmap
// again and again takes no fresh memory). Only bitmaps of 64 KiB of pixels
// and more are kept and counted: smaller ones come from blocks the C library
// reuses by itself, not as fresh pages.
struct BitmapPixelCounts {
    std::uint64_t fresh = 0;
    std::uint64_t reused = 0;
};
BitmapPixelCounts CountBitmapPixels();

} // namespace platform::gdi
