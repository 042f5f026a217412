/*
 * Cuts bitmap strips into pictures of one size, turns the key colour transparent, and draws or
 * returns the pictures by index.
 */
#include "platform/ui/ImageList.h"

#include <QPainter>

#include <algorithm>

namespace platform::ui {

int ImageList::Add(gdi::HBITMAP bitmap, COLORREF transparent)
{
    const QImage source = gdi::ImageFromBitmap(bitmap);
    if (source.isNull() || width_ <= 0 || height_ <= 0) return -1;
    const QRgb key = qRgb(gdi::GetRValue(transparent), gdi::GetGValue(transparent), gdi::GetBValue(transparent));
    const int first = Count();
    // A strip 50 wide at picture width 16 gives 3 pictures and loses its last 2 columns; one
    // narrower than 16 still gives one, transparent where the source ends.
    const int slices = std::max(1, source.width() / width_);
    for (int s = 0; s < slices; ++s) {
        QImage picture(width_, height_, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < std::min(height_, source.height()); ++y)
            for (int x = 0; x < width_ && s * width_ + x < source.width(); ++x) {
                // Alpha is forced to opaque because qRgb made the key opaque too; the comparison
                // then depends on colour alone.
                const QRgb pixel = source.pixel(s * width_ + x, y) | 0xFF000000u;
                if (pixel != key) picture.setPixel(x, y, pixel);
            }
        images_.push_back(std::move(picture));
    }
    return first;
}

void ImageList::Draw(QPainter& painter, int index, const QPoint& at) const
{
    if (index < 0 || index >= Count()) return;
    painter.drawImage(at, images_[static_cast<std::size_t>(index)]);
}

QImage ImageList::Image(int index) const
{
    return index < 0 || index >= Count() ? QImage() : images_[static_cast<std::size_t>(index)];
}

} // namespace platform::ui
