#pragma once
// Draws an open polyline with a wide pen as QPainter does in one call, but
// strip by strip. QPainter's fill of a wide stroke slows down with the square
// of the vertical edges that cross one row, which a polyline through thousands
// of close points has plenty of; a strip holds only the pieces of the polyline
// that reach it.
#include <QPainter>
#include <QPoint>

#include <vector>

namespace platform::gdi::detail {

// Whether DrawStriped gives the same pixels as one drawPolyline here: a
// raster painter without antialiasing and a plain shift, solid pen, points
// well inside the coordinates Qt rasterises without clipping the outline.
bool CanDrawStriped(const QPainter& p, const QPen& pen, const std::vector<QPoint>& points);

// Draws points (each at its pixel's centre) with `pen` (a solid pen whose caps
// and joins stay within its width), strip by strip. Every pixel of a strip is
// decided by the same outline pieces as in the one-call drawing; pixels may be
// painted more than once, so the painter's composition must allow it.
void DrawStriped(QPainter& p, const QPen& pen, const std::vector<QPoint>& points);

} // namespace platform::gdi::detail
