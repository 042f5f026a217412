// Device context: lines, shapes and single pixels.
#include "platform/gdi/CDC.h"

#include "DcImpl.h"
#include "PixelMask.h"
#include "StripedPolyline.h"

#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace platform::gdi {

using namespace detail;

namespace {

// On/off runs in pixels of the styled one-pixel pens.
std::vector<int> StylePattern(int style)
{
    // Even entries are painted runs and odd entries are gaps, so PS_DASHDOT paints 9, skips 6,
    // paints 3, skips 6 and repeats after 24 pixels. Stroke relies on each list having an even
    // length: wrapping from the last gap to the first run then keeps the parity right. An empty
    // list means a solid line.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Serves wide pens and curves, where Qt lays out the dashes itself in units of the pen width;
// one-pixel straight lines take their runs from StylePattern instead. Styles not listed here are
// drawn solid.
Qt::PenStyle QtStyle(int style)
{
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Builds one 8 by 8 cell of a hatch, which the brush repeats, so parallel lines lie 8 pixels
// apart. The diagonals run from corner to corner and therefore join up with those of the
// neighbouring cells.
QImage HatchTile(int hatch, QRgb color, std::optional<QRgb> back)
{
    QImage tile(8, 8, QImage::Format_ARGB32);
    // Without a background colour the gaps are fully transparent, and what lies under the hatch
    // stays visible.
    tile.fill(back ? *back : 0u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool h = y == 7, v = x == 7, f = x == y, b = x + y == 7;
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL: on = h; break;
            case HS_VERTICAL: on = v; break;
            case HS_FDIAGONAL: on = f; break;
            case HS_BDIAGONAL: on = b; break;
            case HS_CROSS: on = h || v; break;
            case HS_DIAGCROSS: on = f || b; break;
            default: break;
            }
            if (on) tile.setPixel(x, y, color);
        }
    }
    return tile;
}

// Counter-clockwise angle (1/16 degree, y up) of the radial from the centre through p.
int AngleOf(QPointF centre, QPoint p)
{
    // The y difference is negated because device y grows downwards while the angle counts upwards.
    // With centre (10, 10) and p (10, 0) this is atan2(10, 0), 90 degrees, returned as 1440.
    // Results lie between -2880 and 2880.
    const double degrees = std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / std::numbers::pi;
    return static_cast<int>(std::lround(degrees * 16.0));
}

// Below this many pixels a line is painted run by run as it is walked.
constexpr long long kFewestMaskedSteps = 4096;

// How many pixels the open path through points walks.
long long LineSteps(const std::vector<QPoint>& points)
{
    // A segment takes as many steps as the larger of its x and y distances, which is what
    // LinePixels yields without the end point. The differences are taken in long long so that far
    // apart coordinates can't overflow. The closing side of a closed path isn't counted; the sum
    // only helps Stroke choose a route.
    long long steps = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        steps += std::max(std::llabs(static_cast<long long>(points[i + 1].x()) - points[i].x()),
                          std::llabs(static_cast<long long>(points[i + 1].y()) - points[i].y()));
    return steps;
}

// Needs at least one point, since it starts from front(). Both corners belong to the result, so a
// single point gives a box of 1 by 1.
QRect BoundingBox(const std::vector<QPoint>& points)
{
    int left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (const QPoint& pt : points) {
        left = std::min(left, pt.x());
        right = std::max(right, pt.x());
        top = std::min(top, pt.y());
        bottom = std::max(bottom, pt.y());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The logical pixels the painter can still change (with a pixel to spare),
// when its mapping is a plain shift.
std::optional<QRect> PaintableArea(const QPainter& p)
{
    // Scaling or rotation gives no area, because one logical pixel would then no longer be one
    // device pixel. Otherwise the device rectangle is mapped back to logical coordinates, the
    // system in which clipBoundingRect reports the clip too.
    const QTransform t = p.combinedTransform();
    if (t.type() > QTransform::TxTranslate || !p.device()) return std::nullopt;
    QRect area = t.inverted().mapRect(QRect(0, 0, p.device()->width(), p.device()->height()));
    if (p.hasClipping()) area &= p.clipBoundingRect().toAlignedRect();
    return area.adjusted(-1, -1, 1, 1);
}

} // namespace

// Stroke asks this before it takes a route that may paint a pixel a different number of times than
// walking the line would.
bool CDC::Impl::RepaintHarmless() const
{
    // Rasters are drawn directly or onto a layer with plain copying.
    if (surface != Surface::Painter) return true;
    // In the modes listed a second application changes nothing, as with D & P. R2_XORPEN and
    // R2_NOT would undo the first pass, and P & ~D would turn into P & D on the second, so these
    // fall to the default.
    switch (s.rop2) {
    case R2_BLACK:
    case R2_WHITE:
    case R2_NOP:
    case R2_COPYPEN:
    case R2_NOTCOPYPEN:
    case R2_MASKPEN:
    case R2_MERGEPEN:
    case R2_MASKNOTPEN:
    case R2_MERGENOTPEN: return true;
    default: return false;
    }
}

// The result depends on the context's present colours, background mode and brush origin, so it has
// to be made anew for a drawing call and not kept across changes of state. An empty result means
// there is nothing to fill with: no brush, a pattern brush without its bitmap, or a style not
// handled here.
std::optional<QBrush> CDC::Impl::MakeBrush(const BrushObject* brush) const
{
    if (!brush) return std::nullopt;
    switch (brush->log.lbStyle) {
    case BS_SOLID: return QBrush(QColor(Resolve(brush->log.lbColor)));
    case BS_HATCHED: {
        std::optional<QRgb> back;
        if (s.bkMode == OPAQUE) back = Resolve(s.bkColor);
        QBrush b(HatchTile(static_cast<int>(brush->log.lbHatch), Resolve(brush->log.lbColor), back));
        // The origin isn't passed through the mapping, so it counts device pixels. With x = 3 the
        // vertical hatch lines, in column 7 of the tile, fall on columns 2, 10, 18 and so on.
        b.setTransform(QTransform::fromTranslate(s.brushOrg.x, s.brushOrg.y));
        return b;
    }
    case BS_PATTERN: {
        if (!brush->pattern) return std::nullopt;
        // The brush object is shared, so the recolouring below works on a deep copy and leaves the
        // pattern as it was.
        QImage tile = brush->pattern->image.copy();
        const bool mono = Mono();
        for (int y = 0; y < tile.height(); ++y) {
            // Reading a row as QRgb needs an image with 32 bits per pixel; a pattern stored in
            // another depth would be misread here.
            auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
            for (int x = 0; x < tile.width(); ++x) {
                // In a monochrome pattern black pixels take the text colour and the others the
                // background colour; the mask leaves alpha out of the test. A colour pattern is
                // changed only when the surface is monochrome, where each pixel becomes black or
                // white.
                if (brush->pattern->mono)
                    row[x] = (row[x] & 0xFFFFFF) ? Resolve(s.bkColor) : Resolve(s.textColor);
                else if (mono)
                    row[x] = ResolveOn(RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x])), true);
            }
        }
        QBrush b(tile);
        b.setTransform(QTransform::fromTranslate(s.brushOrg.x, s.brushOrg.y));
        return b;
    }
    default: return std::nullopt;
    }
}

void CDC::Impl::FillPixels(QPainter& p, const std::vector<QPoint>& pixels, const QColor& color)
{
    // Runs are found by comparing successive entries, so the pixels should come in drawing order.
    // (5,2), (6,2), (7,2), (7,3) become a rectangle of 3 by 1 and one of 1 by 1. A rectangle
    // covers exactly the entries of its run, so a pixel is painted as often as it is listed, which
    // matters under XOR.
    std::size_t i = 0;
    while (i < pixels.size()) {
        // Neighbouring pixels of one row in one direction become one rectangle.
        std::size_t j = i + 1;
        // 0 until the second pixel of the run fixes it to 1 or -1. A line that turns back, or
        // repeats a pixel, ends the run there instead of being swallowed by it.
        int direction = 0;
        while (j < pixels.size() && pixels[j].y() == pixels[i].y()) {
            const int step = pixels[j].x() - pixels[j - 1].x();
            if ((step != 1 && step != -1) || (direction != 0 && step != direction)) break;
            direction = step;
            ++j;
        }
        const int x0 = std::min(pixels[i].x(), pixels[j - 1].x());
        const int x1 = std::max(pixels[i].x(), pixels[j - 1].x());
        p.fillRect(QRect(x0, pixels[i].y(), x1 - x0 + 1, 1), color);
        i = j;
    }
}

// Wide pens go to Qt or to the striped painter. One-pixel pens are turned into exact pixels,
// through a mask when a solid path crosses itself a lot and through a list otherwise. includeLast
// matters only for open one-pixel paths; wide pens ignore it.
void CDC::Impl::Stroke(QPainter& p, const std::vector<QPoint>& points, bool closed, bool includeLast) const
{
    if (!HasPen() || points.empty()) return;
    const LOGPEN& log = s.pen->log;
    const QColor color(Resolve(log.lopnColor));
    // Width 0 means one device pixel under any mapping. Other widths are scaled but never drop
    // below 1, so a thin pen doesn't vanish when the mapping shrinks.
    const int width = log.lopnWidth == 0 ? 1 : std::max(1, DeviceWidth(log.lopnWidth));
    if (width > 1) {
        QPen pen(color, width, QtStyle(log.lopnStyle), Qt::RoundCap, Qt::RoundJoin);
        // The striped route is limited to open paths and to modes where painting a pixel twice
        // does no harm; other wide lines take the Qt route below.
        if (!closed && RepaintHarmless() && CanDrawStriped(p, pen, points)) {
            DrawStriped(p, pen, points);
            return;
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPolygonF poly;
        // Whole coordinates are pixel corners to Qt, so half a pixel is added to run the line
        // through the pixel centres.
        for (const QPoint& pt : points) poly << QPointF(pt.x() + 0.5, pt.y() + 0.5);
        if (closed)
            p.drawPolygon(poly);
        else
            p.drawPolyline(poly);
        return;
    }
    const std::vector<int> pattern = StylePattern(log.lopnStyle);
    // The mask route needs a solid pen, a mode that tolerates repeated painting and exact,
    // unsmoothed pixels. Without an area the pixel list further down does the work.
    const auto area = pattern.empty() && RepaintHarmless() && !Antialiased() ? PaintableArea(p) : std::nullopt;
    if (area) {
        // Pixels outside the paintable area can't show, so the mask needn't cover them. A box of
        // 200 by 200 sets the limit at 10000 steps; one of 100 by 100 would give 2500, so the
        // floor of 4096 applies.
        const QRect box = *area & BoundingBox(points);
        // Worth it when the lines cross many pixels, most of them more than once.
        if (LineSteps(points) > std::max<long long>(kFewestMaskedSteps, static_cast<long long>(box.width()) * box.height() / 4)) {
            // The same pixels as below, each painted once.
            PixelMask mask(box);
            // Each segment leaves out its end point because the next one starts there. The closing
            // side leaves out the first point for the same reason.
            for (std::size_t i = 0; i + 1 < points.size(); ++i) mask.AddLine(points[i], points[i + 1], false);
            if (closed && points.size() > 1)
                mask.AddLine(points.back(), points.front(), false);
            else if (includeLast || points.size() == 1)
                mask.Add(points.back());
            mask.Fill(p, color);
            return;
        }
    }
    // Joints are listed once here as well; under XOR a vertex painted twice would disappear. An
    // open path (0,0), (2,0), (2,2) without its last point gives (0,0), (1,0), (2,0), (2,1).
    std::vector<QPoint> pixels;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto line = LinePixels(points[i], points[i + 1], false);
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    if (closed && points.size() > 1) {
        const auto line = LinePixels(points.back(), points.front(), false);
        pixels.insert(pixels.end(), line.begin(), line.end());
    } else if (includeLast || points.size() == 1) {
        // A path of one point has no segments, so its pixel is added here even when the last point
        // is to be left out.
        pixels.push_back(points.back());
    }
    if (pattern.empty()) {
        FillPixels(p, pixels, color);
        return;
    }
    // The dash pattern runs over the joined list of pixels, so it continues around corners instead
    // of starting afresh at each vertex. With PS_DOT pixels 0 to 2 go to `on`, 3 to 5 to `off`, 6
    // to 8 to `on` again.
    std::vector<QPoint> on, off;
    std::size_t run = 0;
    int left = pattern[0];
    for (const QPoint& px : pixels) {
        (run % 2 == 0 ? on : off).push_back(px);
        if (--left == 0) {
            run = (run + 1) % pattern.size();
            left = pattern[run];
        }
    }
    FillPixels(p, on, color);
    // In transparent mode the gaps are left untouched.
    if (s.bkMode == OPAQUE) FillPixels(p, off, QColor(Resolve(s.bkColor)));
}

CPoint CDC::MoveTo(int x, int y)
{
    if (!m_impl) return {};
    // The position is stored in logical units and the previous one is handed back, so a caller can
    // restore it later.
    return std::exchange(m_impl->s.current, POINT{x, y});
}

CPoint CDC::GetCurrentPosition() const { return m_impl ? CPoint(m_impl->s.current) : CPoint(); }

bool CDC::LineTo(int x, int y)
{
    if (!m_impl) return false;
    // The start has to be read before the next line overwrites the current position.
    const QPoint from = m_impl->ToDevice(m_impl->s.current), to = m_impl->ToDevice(x, y);
    m_impl->s.current = {x, y};
    // The end pixel is left to the following line, so a chain of LineTo calls with a one-pixel pen
    // paints each joint once. When both ends map to the same pixel nothing is painted, yet the
    // current position has still moved.
    if (from != to) m_impl->Paint([&](QPainter& p) { m_impl->Stroke(p, {from, to}, false, false); }, true);
    return true;
}

bool CDC::Polyline(const POINT* points, int count)
{
    // The current position is neither used nor moved here, unlike in LineTo.
    if (!m_impl || !points || count < 2) return false;
    std::vector<QPoint> device;
    for (int i = 0; i < count; ++i) device.push_back(m_impl->ToDevice(points[i]));
    m_impl->Paint([&](QPainter& p) { m_impl->Stroke(p, device, false, false); }, true);
    return true;
}

bool CDC::Polygon(const POINT* points, int count)
{
    if (!m_impl || !points || count < 2) return false;
    std::vector<QPoint> device;
    QPolygon poly;
    for (int i = 0; i < count; ++i) {
        device.push_back(m_impl->ToDevice(points[i]));
        poly << device.back();
    }
    const auto brush = m_impl->HasBrush() ? m_impl->MakeBrush(m_impl->s.brush.get()) : std::nullopt;
    m_impl->Paint(
        [&](QPainter& p) {
            // The fill comes first and without a Qt pen, so that Stroke alone decides the outline
            // and draws it over the edge of the fill.
            if (brush) {
                p.setPen(Qt::NoPen);
                p.setBrush(*brush);
                // The two rules differ where the outline crosses itself: the middle of a
                // five-pointed star drawn in one stroke is filled with WINDING and left open with
                // ALTERNATE.
                p.drawPolygon(poly, m_impl->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            }
            m_impl->Stroke(p, device, true, true);
        },
        true);
    return true;
}

bool CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_impl) return false;
    const QRect r = m_impl->ToDevice(RECT{left, top, right, bottom});
    // An empty rectangle counts as success, with nothing painted.
    if (r.isEmpty()) return true;
    const auto brush = m_impl->HasBrush() ? m_impl->MakeBrush(m_impl->s.brush.get()) : std::nullopt;
    m_impl->Paint(
        [&](QPainter& p) {
            if (!m_impl->HasPen()) {
                // Without a pen the shape is one pixel smaller, as the outline would have been.
                if (brush) p.fillRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), *brush);
                return;
            }
            const LOGPEN& log = m_impl->s.pen->log;
            const int width = log.lopnWidth == 0 ? 1 : std::max(1, m_impl->DeviceWidth(log.lopnWidth));
            // The fill starts inside the outline, so with a one-pixel pen the two share no pixel
            // and a mode such as XOR doesn't mix them. A device rectangle of 10 by 10 gets an
            // inner fill of 8 by 8.
            if (brush) p.fillRect(r.adjusted(width, width, -width, -width), *brush);
            if (width == 1) {
                const QPoint a = r.topLeft(), b(r.left() + r.width() - 1, r.top() + r.height() - 1);
                m_impl->Stroke(p, {a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y())}, true, true);
                return;
            }
            // Wide outlines stay inside the rectangle.
            const QColor color(m_impl->Resolve(log.lopnColor));
            // Four solid bands form the frame, whatever the dash style of the pen. At a width of 3
            // in a rectangle covering columns 0 to 9, the right band begins at 9 - 3 + 1 = 7 and
            // covers 7, 8 and 9.
            p.fillRect(QRect(r.left(), r.top(), r.width(), width), color);
            p.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), color);
            p.fillRect(QRect(r.left(), r.top(), width, r.height()), color);
            p.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), color);
        },
        true);
    return true;
}

namespace {

enum class Curve { Ellipse, Arc, Pie, Chord, RoundRect };

} // namespace

// Shared body of the five curved shapes. start and end matter only to Arc, Pie and Chord, and
// corner only to RoundRect; callers pass empty points for the rest, and the angles computed from
// them go unused.
static bool DrawCurve(CDC::Impl& impl, Curve kind, const RECT& rect, POINT start, POINT end, POINT corner)
{
    const QRect r = impl.ToDevice(rect);
    if (r.width() < 2 || r.height() < 2) return true;
    // A one-pixel outline drawn by Qt covers one column and one row more than its box. A device
    // rectangle 10 wide thus gets a box of 9 and an outline of 10 columns.
    const QRect box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    const QPointF centre(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0);
    const int a0 = AngleOf(centre, impl.ToDevice(start));
    // Qt draws a positive span counter-clockwise, so whole turns are added until the span is above
    // zero. From 90 degrees (1440) to 0 the difference is -1440, which becomes 4320, or 270
    // degrees. Equal angles give the full turn, 5760.
    int span = AngleOf(centre, impl.ToDevice(end)) - a0;
    while (span <= 0) span += 360 * 16;
    const auto brush = impl.HasBrush() ? impl.MakeBrush(impl.s.brush.get()) : std::nullopt;
    impl.Paint(
        [&](QPainter& p) {
            if (impl.HasPen()) {
                const LOGPEN& log = impl.s.pen->log;
                const int width = log.lopnWidth == 0 ? 1 : std::max(1, impl.DeviceWidth(log.lopnWidth));
                p.setPen(QPen(QColor(impl.Resolve(log.lopnColor)), width, QtStyle(log.lopnStyle)));
            } else {
                p.setPen(Qt::NoPen);
            }
            // An arc is an open curve and is never filled, even with a brush selected.
            p.setBrush(kind != Curve::Arc && brush ? *brush : QBrush(Qt::NoBrush));
            switch (kind) {
            case Curve::Ellipse: p.drawEllipse(box); break;
            case Curve::Arc: p.drawArc(box, a0, span); break;
            case Curve::Pie: p.drawPie(box, a0, span); break;
            case Curve::Chord: p.drawChord(box, a0, span); break;
            case Curve::RoundRect:
                // corner holds the full width and height of the rounding ellipse while Qt wants
                // radii, hence the halves: 16 by 8 device pixels become radii of 8 and 4.
                p.drawRoundedRect(box, impl.DeviceWidth(corner.x) / 2.0, impl.DeviceHeight(corner.y) / 2.0);
                break;
            }
        },
        true);
    return true;
}

bool CDC::Ellipse(int left, int top, int right, int bottom)
{
    return m_impl && DrawCurve(*m_impl, Curve::Ellipse, RECT{left, top, right, bottom}, {}, {}, {});
}

bool CDC::RoundRect(const RECT& rect, POINT corner)
{
    return m_impl && DrawCurve(*m_impl, Curve::RoundRect, rect, {}, {}, corner);
}

bool CDC::Arc(const RECT& rect, POINT start, POINT end)
{
    return m_impl && DrawCurve(*m_impl, Curve::Arc, rect, start, end, {});
}

bool CDC::Pie(const RECT& rect, POINT start, POINT end)
{
    return m_impl && DrawCurve(*m_impl, Curve::Pie, rect, start, end, {});
}

bool CDC::Chord(const RECT& rect, POINT start, POINT end)
{
    return m_impl && DrawCurve(*m_impl, Curve::Chord, rect, start, end, {});
}

// Fills with the brush passed in, not the selected one, and plainly: Paint is called without the
// binary raster operation. An unknown handle or a null brush paints nothing.
void CDC::FillRect(const RECT& rect, HBRUSH handle)
{
    if (!m_impl) return;
    const auto object = BrushOf(handle);
    const auto brush = object && object->log.lbStyle != BS_NULL ? m_impl->MakeBrush(object.get()) : std::nullopt;
    const QRect r = m_impl->ToDevice(rect);
    if (brush && !r.isEmpty()) m_impl->Paint([&](QPainter& p) { p.fillRect(r, *brush); });
}

// The colour goes straight to the fill; the background colour of the context stays as it was.
void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    if (!m_impl) return;
    const QRect r = m_impl->ToDevice(rect);
    const QColor c(m_impl->Resolve(color));
    if (!r.isEmpty()) m_impl->Paint([&](QPainter& p) { p.fillRect(r, c); });
}

void CDC::FillSolidRects(std::span<const std::pair<RECT, COLORREF>> rects)
{
    if (!m_impl) return;
    // Rectangles and colours are converted beforehand so that one Paint call serves the whole
    // batch. They are filled in the order given, so a later rectangle covers an earlier one, and a
    // batch with only empty ones doesn't start a painter.
    std::vector<std::pair<QRect, QColor>> fills;
    fills.reserve(rects.size());
    for (const auto& [rect, color] : rects) {
        const QRect r = m_impl->ToDevice(rect);
        if (!r.isEmpty()) fills.emplace_back(r, QColor(m_impl->Resolve(color)));
    }
    if (!fills.empty())
        m_impl->Paint([&](QPainter& p) {
            for (const auto& [r, c] : fills) p.fillRect(r, c);
        });
}

void CDC::FrameRect(const RECT& rect, HBRUSH handle)
{
    if (!m_impl) return;
    const auto object = BrushOf(handle);
    const auto brush = object && object->log.lbStyle != BS_NULL ? m_impl->MakeBrush(object.get()) : std::nullopt;
    const QRect r = m_impl->ToDevice(rect);
    if (!brush || r.isEmpty()) return;
    m_impl->Paint([&](QPainter& p) {
        // The frame is one device pixel thick under any mapping. The strips share their corner
        // pixels, which does no harm because the binary raster operation isn't applied here.
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), *brush);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), *brush);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), *brush);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), *brush);
    });
}

void CDC::InvertRect(const RECT& rect)
{
    if (!m_impl) return;
    const QRect r = m_impl->ToDevice(rect);
    // Paint takes the operation from the context state, so it is swapped in before the call and
    // put back after it. R2_NOT ignores the pen colour, so the white below has no influence;
    // inverting twice restores the surface.
    const int rop = std::exchange(m_impl->s.rop2, R2_NOT);
    m_impl->Paint([&](QPainter& p) { p.fillRect(r, Qt::white); }, true);
    m_impl->s.rop2 = rop;
}

void CDC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    // Works in logical units through FillSolidRect, which also handles a missing context. For a
    // rectangle from 0 to 10 the top and left bars stop at 9, so the top right and bottom left
    // corners take the bottomRight colour.
    const int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    FillSolidRect(RECT{x, y, x + cx - 1, y + 1}, topLeft);
    FillSolidRect(RECT{x, y, x + 1, y + cy - 1}, topLeft);
    FillSolidRect(RECT{x + cx - 1, y, x + cx, y + cy}, bottomRight);
    FillSolidRect(RECT{x, y + cy - 1, x + cx, y + cy}, bottomRight);
}

void CDC::DrawFocusRect(const RECT& rect)
{
    if (!m_impl) return;
    const QRect r = m_impl->ToDevice(rect);
    if (r.isEmpty()) return;
    // Every other pixel of the frame, so a second call restores the surface.
    std::vector<QPoint> dots;
    // The test uses device coordinates, so the dots depend on their place on the surface and not
    // on the corner of the rectangle. It holds for negative sums as well.
    auto add = [&](int x, int y) {
        if ((x + y) % 2 == 0) dots.emplace_back(x, y);
    };
    // Under XOR a dot listed twice would cancel itself. The rows therefore own the corners, the
    // columns begin one pixel further in, and the size checks keep a frame one pixel high or wide
    // from being listed twice.
    for (int x = r.left(); x <= r.right(); ++x) {
        add(x, r.top());
        if (r.height() > 1) add(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        add(r.left(), y);
        if (r.width() > 1) add(r.right(), y);
    }
    const int rop = std::exchange(m_impl->s.rop2, R2_XORPEN);
    m_impl->Paint([&](QPainter& p) { Impl::FillPixels(p, dots, Qt::white); }, true);
    m_impl->s.rop2 = rop;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_impl) return CLR_INVALID;
    const QPoint d = m_impl->ToDevice(x, y);
    const QRgb c = m_impl->Resolve(color);
    m_impl->Paint([&](QPainter& p) { p.fillRect(QRect(d, QSize(1, 1)), QColor(c)); });
    // Returns the colour as resolved for the surface, which can differ from the one asked for: on
    // a monochrome surface it is black or white. The selected raster operation plays no part.
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_impl) return CLR_INVALID;
    const QImage* pixels = m_impl->Pixels();
    const QPoint d = m_impl->ToDevice(x, y);
    // Contexts without a raster to read from, and points outside the visible region, give
    // CLR_INVALID before the image is touched.
    if (!pixels || !m_impl->Visible().contains(d)) return CLR_INVALID;
    const QRgb c = pixels->pixel(d);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

} // namespace platform::gdi
