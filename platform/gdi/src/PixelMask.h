#pragma once
// A set of pixels inside one rectangle, painted as horizontal runs. Long
// one-pixel lines through many readings paint most pixels several times;
// gathering them first paints each once, with a handful of rectangles a row.
#include <QColor>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class QPainter;

namespace platform::gdi::detail {

class PixelMask {
public:
    // Pixels outside `area` are left out.
    explicit PixelMask(QRect area);

    void Add(QPoint p);
    // The pixels LinePixels(a, b, includeEnd) gives, without making the list.
    void AddLine(QPoint a, QPoint b, bool includeEnd);
    // One rectangle per run of neighbouring pixels in a row.
    void Fill(QPainter& p, const QColor& color) const;

private:
    QRect area_;
    std::vector<std::uint8_t> set_;
    std::vector<int> rowFirst_, rowLast_; // the span of each row holding pixels
};

} // namespace platform::gdi::detail
