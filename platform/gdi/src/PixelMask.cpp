#include "PixelMask.h"

#include "DcImpl.h"

#include <QPainter>

#include <algorithm>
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
    WalkLine(a, b, includeEnd, [this](int x, int y) { Add(QPoint(x, y)); });
}

void PixelMask::Fill(QPainter& p, const QColor& color) const
{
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
