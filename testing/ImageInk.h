#pragma once
// Where something was painted on an image: the bounding box of the pixels
// that differ from the background, antialiased edges included.
#include <QImage>
#include <QRect>

namespace beacon_testing {

// The box of the pixels inside `area` of `image` that are not `back`; empty when none.
inline QRect InkBox(const QImage& image, const QRect& area, QRgb back)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace beacon_testing
