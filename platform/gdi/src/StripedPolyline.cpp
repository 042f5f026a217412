#include "StripedPolyline.h"

#include <algorithm>
#include <cstdlib>

namespace platform::gdi::detail {

namespace {

// Strip width in pixels: narrow enough that few edges cross a row, wide
// enough that few pieces are drawn twice.
constexpr int kStripWidth = 32;
// Shorter polylines are drawn in one call.
constexpr std::size_t kFewestPoints = 64;
// Qt clips outlines beyond about 32,000 pixels, which would change pieces.
constexpr int kCoordinateLimit = 16000;

} // namespace

bool CanDrawStriped(const QPainter& p, const QPen& pen, const std::vector<QPoint>& points)
{
    if (points.size() < kFewestPoints || pen.style() != Qt::SolidLine) return false;
    if (p.testRenderHint(QPainter::Antialiasing) || p.combinedTransform().type() > QTransform::TxTranslate)
        return false;
    const QPointF shift(p.combinedTransform().dx(), p.combinedTransform().dy());
    const int limit = kCoordinateLimit - pen.width();
    if (!std::all_of(points.begin(), points.end(), [&](QPoint q) {
            return std::abs(q.x() + shift.x()) < limit && std::abs(q.y() + shift.y()) < limit;
        }))
        return false;
    // A polyline that goes back and forth across the width would be drawn
    // nearly whole in every strip: one call is quicker then.
    const int margin = pen.width() + 2;
    std::size_t pieces = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        pieces += static_cast<std::size_t>(std::abs(points[i + 1].x() - points[i].x()) + 2 * margin) / kStripWidth + 1;
    return pieces <= 4 * points.size();
}

void DrawStriped(QPainter& p, const QPen& pen, const std::vector<QPoint>& points)
{
    const auto [least, most] = std::minmax_element(points.begin(), points.end(),
                                                   [](QPoint a, QPoint b) { return a.x() < b.x(); });
    // A segment belongs to every strip its stroke comes near; the margin
    // keeps the caps of a piece's ends away from the strip.
    const int margin = pen.width() + 2;
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPolygonF piece;
    const auto flush = [&] {
        if (piece.size() >= 2) p.drawPolyline(piece);
        piece.clear();
    };
    for (int left = least->x() - margin; left <= most->x() + margin; left += kStripWidth) {
        const int right = left + kStripWidth; // exclusive
        p.save();
        p.setClipRect(QRect(left, -kCoordinateLimit, kStripWidth, 2 * kCoordinateLimit), Qt::IntersectClip);
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const int from = std::min(points[i].x(), points[i + 1].x()) - margin;
            const int to = std::max(points[i].x(), points[i + 1].x()) + margin;
            if (to < left || from >= right) {
                flush();
                continue;
            }
            if (piece.isEmpty()) piece << QPointF(points[i].x() + 0.5, points[i].y() + 0.5);
            piece << QPointF(points[i + 1].x() + 0.5, points[i + 1].y() + 0.5);
        }
        flush();
        p.restore();
    }
}

} // namespace platform::gdi::detail
