#include "PixelMask.h"

#include "DcImpl.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::gdi::detail {

PixelMask::PixelMask(QRect area)
    : area_(area.isValid() ? area : QRect()),
      set_(static_cast<std::size_t>(area_.width()) * static_cast<std::size_t>(area_.height()), 0),
      rowFirst_(static_cast<std::size_t>(area_.height()), std::numeric_limits<int>::max()),
      rowLast_(static_cast<std::size_t>(area_.height()), std::numeric_limits<int>::min())
{
}

void PixelMask::Add(QPoint p)
{
    if (!area_.contains(p)) return;
    const int x = p.x() - area_.left(), y = p.y() - area_.top();
    set_[static_cast<std::size_t>(y) * static_cast<std::size_t>(area_.width()) + static_cast<std::size_t>(x)] = 1;
    rowFirst_[static_cast<std::size_t>(y)] = std::min(rowFirst_[static_cast<std::size_t>(y)], x);
    rowLast_[static_cast<std::size_t>(y)] = std::max(rowLast_[static_cast<std::size_t>(y)], x);
}

void PixelMask::AddLine(QPoint a, QPoint b, bool includeEnd)
{
    // A line whose box misses the area adds nothing.
    const QRect box = QRect(a, b).normalized();
    if (!box.intersects(area_)) return;
    if (a.x() == b.x() && a != b) {
        // Up or down a column: the rows from a to b (b itself or not), cut to the area.
        const int step = b.y() > a.y() ? 1 : -1;
        const int last = includeEnd ? b.y() : b.y() - step;
        const int top = std::max(std::min(a.y(), last), area_.top());
        const int bottom = std::min(std::max(a.y(), last), area_.bottom());
        const int x = a.x() - area_.left();
        for (int y = top - area_.top(); y <= bottom - area_.top(); ++y) {
            const auto row = static_cast<std::size_t>(y);
            set_[row * static_cast<std::size_t>(area_.width()) + static_cast<std::size_t>(x)] = 1;
            rowFirst_[row] = std::min(rowFirst_[row], x);
            rowLast_[row] = std::max(rowLast_[row], x);
        }
        return;
    }
    WalkLine(a, b, includeEnd, [this](int x, int y) { Add(QPoint(x, y)); });
}

namespace {

// Whether the painter paints pixels as they are: a raster device, plain
// painting of an opaque colour, no transformation but whole-pixel moves.
bool PaintsPixels(const QPainter& p, const QColor& color)
{
    const QPaintDevice* device = p.device();
    if (!device || color.alpha() != 255 || p.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const int type = device->devType();
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) return false;
    const QTransform& t = p.worldTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

} // namespace

void PixelMask::Fill(QPainter& p, const QColor& color) const
{
    // On a raster device one image of the pixels paints them all at once; a
    // printer or a PDF file takes the rows' rectangles, as drawing, and so
    // does an area of a page so large that its image would cost much memory.
    constexpr long long kLargestImagePixels = 4'000'000;
    if (!area_.isEmpty() && static_cast<long long>(area_.width()) * area_.height() <= kLargestImagePixels &&
        PaintsPixels(p, color)) {
        QImage pixels(area_.size(), QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        const QRgb opaque = color.rgba();
        for (int y = 0; y < area_.height(); ++y) {
            const auto row = static_cast<std::size_t>(y);
            const std::uint8_t* line = set_.data() + row * static_cast<std::size_t>(area_.width());
            auto* out = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = rowFirst_[row]; x <= rowLast_[row]; ++x)
                if (line[x]) out[x] = opaque;
        }
        p.drawImage(area_.topLeft(), pixels);
        return;
    }
    const int width = area_.width();
    for (int y = 0; y < area_.height(); ++y) {
        const auto row = static_cast<std::size_t>(y);
        const std::uint8_t* line = set_.data() + row * static_cast<std::size_t>(width);
        int x = rowFirst_[row];
        while (x <= rowLast_[row]) {
            if (!line[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= rowLast_[row] && line[x]) ++x;
            p.fillRect(QRect(area_.left() + start, area_.top() + y, x - start, 1), color);
        }
    }
}

} // namespace platform::gdi::detail
