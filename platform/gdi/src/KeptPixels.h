#pragma once
// Internal: the pixels of deleted bitmaps, kept for the next bitmap of the
// same size. Off-screen bitmaps are made and deleted at every painting of a
// window; pixels of that size, given back to the C library and asked for
// again, come back as fresh pages, each a fault, and a full window's bitmap is
// a thousand of them. Kept here, the next bitmap of the size takes them.
#include "platform/gdi/BitmapPixelCounts.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::gdi::detail {

class KeptPixels {
public:
    // The process's one store (never destroyed: bitmaps may be deleted
    // during static destruction).
    static KeptPixels& Instance();

    // A 32-bit RGB image of the size: kept pixels of that size when there
    // are (their old content left as it was), else fresh ones. Pixels
    // smaller than kSmallestKept are neither kept nor counted.
    QImage Take(int width, int height);
    // Keeps the image's pixels for a later Take of its size, when no other
    // image shares them and they are worth keeping; otherwise lets them go.
    void Give(QImage&& image);

    BitmapPixelCounts Counts() const;

    // Smaller pixels come cheaply from the C library; larger ones beyond
    // the budget are let go, the oldest first.
    static constexpr std::size_t kSmallestKept = 64 * 1024;
    static constexpr std::size_t kBudget = 48 * 1024 * 1024;

private:
    mutable std::mutex mutex_;
    std::vector<QImage> kept_; // oldest first
    std::size_t keptBytes_ = 0;
    BitmapPixelCounts counts_;
};

} // namespace platform::gdi::detail
