#pragma once
// A raster with a device context on it (96 dpi, no antialiasing), for exact
// pixel checks of painting code.
#include "platform/gdi/CDC.h"

#include <QImage>

#include <set>
#include <utility>

struct Canvas {
    explicit Canvas(int width = 40, int height = 30, COLORREF fill = platform::gdi::RGB(255, 255, 255))
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(
            QColor(platform::gdi::GetRValue(fill), platform::gdi::GetGValue(fill), platform::gdi::GetBValue(fill)));
        platform::gdi::DeviceCaps caps;
        caps.horzRes = width;
        caps.vertRes = height;
        dc.CreateForImage(image, caps);
    }
    COLORREF At(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return platform::gdi::RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Every pixel of the colour.
    std::set<std::pair<int, int>> PixelsOf(COLORREF color) const
    {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(x, y) == color) found.emplace(x, y);
        return found;
    }
    // Bounding rectangle (exclusive) of the pixels that differ from `back`.
    platform::gdi::CRect InkBox(COLORREF back = platform::gdi::RGB(255, 255, 255)) const
    {
        platform::gdi::CRect box(image.width(), image.height(), -1, -1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(x, y) != back) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box.right < 0 ? platform::gdi::CRect() : box;
    }

    QImage image;
    platform::gdi::CDC dc;
};

// A new 16x16 bitmap of one colour whose four corner pixels have another
// (the transparent key, in the tests of keyed drawing).
inline platform::gdi::HBITMAP CornerBitmap(QRgb fill, QRgb corner)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(fill);
    for (const QPoint p : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)}) image.setPixel(p, corner);
    return platform::gdi::CreateBitmapFromImage(image);
}
