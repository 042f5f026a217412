#include "KeptPixels.h"

#include <algorithm>

namespace platform::gdi::detail {

KeptPixels& KeptPixels::Instance()
{
    static KeptPixels* store = new KeptPixels;
    return *store;
}

QImage KeptPixels::Take(int width, int height)
{
    // Small pixels come from blocks the C library reuses by itself.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 < kSmallestKept)
        return QImage(width, height, QImage::Format_RGB32);
    {
        std::lock_guard lock(mutex_);
        // The newest of the size: the likeliest still in the processor's caches.
        const auto it = std::find_if(kept_.rbegin(), kept_.rend(),
                                     [&](const QImage& image) { return image.width() == width && image.height() == height; });
        if (it != kept_.rend()) {
            QImage image = std::move(*it);
            kept_.erase(std::next(it).base());
            keptBytes_ -= static_cast<std::size_t>(image.sizeInBytes());
            ++counts_.reused;
            return image;
        }
        ++counts_.fresh;
    }
    return QImage(width, height, QImage::Format_RGB32);
}

void KeptPixels::Give(QImage&& image)
{
    // Pixels another image still shares are that image's; they cannot be lent.
    if (image.isNull() || !image.isDetached() || image.format() != QImage::Format_RGB32) return;
    const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
    if (bytes < kSmallestKept || bytes > kBudget) return;
    std::vector<QImage> dropped; // freed outside the lock
    {
        std::lock_guard lock(mutex_);
        while (keptBytes_ + bytes > kBudget && !kept_.empty()) {
            keptBytes_ -= static_cast<std::size_t>(kept_.front().sizeInBytes());
            dropped.push_back(std::move(kept_.front()));
            kept_.erase(kept_.begin());
        }
        keptBytes_ += bytes;
        kept_.push_back(std::move(image));
    }
}

BitmapPixelCounts KeptPixels::Counts() const
{
    std::lock_guard lock(mutex_);
    return counts_;
}

} // namespace platform::gdi::detail
