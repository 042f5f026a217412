#pragma once
// Internal state of a device context and the helpers its parts share.
#include "platform/gdi/CDC.h"

#include "GdiObjectTable.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <optional>
#include <vector>

namespace platform::gdi {

namespace detail {

// Everything SaveDC keeps.
struct DcState {
    HPEN penHandle = nullptr;
    std::shared_ptr<const PenObject> pen;
    HBRUSH brushHandle = nullptr;
    std::shared_ptr<const BrushObject> brush;
    HFONT fontHandle = nullptr;
    std::shared_ptr<const FontObject> font;
    HBITMAP bitmapHandle = nullptr;
    std::shared_ptr<BitmapObject> bitmap;
    HPALETTE paletteHandle = nullptr;
    std::shared_ptr<const PaletteObject> palette;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    unsigned textAlign = TA_LEFT | TA_TOP;
    POINT current;
    POINT brushOrg;
    int mapMode = MM_TEXT;
    POINT windowOrg;
    POINT viewportOrg;
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    std::optional<QRegion> clip; // device coordinates
};

enum class Surface { None, Image, Memory, Painter };

// Rounds a * b / c to the nearest integer, halves away from zero; 0 when c is 0.
int MulDivRound(long long a, long long b, long long c);

// Calls visit(x, y) for each pixel of a line from a to b in drawing order
// (Bresenham), with or without b.
template <class Visit>
void WalkLine(QPoint a, QPoint b, bool includeEnd, Visit&& visit)
{
    int x = a.x(), y = a.y();
    const int dx = b.x() > x ? b.x() - x : x - b.x(), dy = -(b.y() > y ? b.y() - y : y - b.y());
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (true) {
        if (x == b.x() && y == b.y()) {
            if (includeEnd) visit(x, y);
            break;
        }
        visit(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Pixels of a line from a to b in drawing order (Bresenham), with or without b.
std::vector<QPoint> LinePixels(QPoint a, QPoint b, bool includeEnd);

// Applies a ternary raster operation to 24-bit colours.
std::uint32_t Rop3(std::uint32_t rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest);
// Applies a binary raster operation (R2_*) of pen colour onto destination.
std::uint32_t Rop2(int mode, std::uint32_t pen, std::uint32_t dest);

} // namespace detail

struct CDC::Impl {
    detail::Surface surface = detail::Surface::None;
    QImage* image = nullptr;     // Surface::Image
    QPainter* painter = nullptr; // Surface::Painter
    QTransform origin;           // the painter's transform when the context was made
    DeviceCaps caps;
    detail::DcState s;
    std::vector<detail::DcState> saved;
    // Cache of the device font made for the selected font.
    mutable std::shared_ptr<const detail::FontObject> cachedFontObject;
    mutable int cachedFontHeight = 0;
    mutable bool cachedFontAntialiased = true;
    mutable std::optional<QFont> cachedFont;
    // A new device font for the logical font at `height` device pixels.
    QFont MakeDeviceFont(const LOGFONT& lf, int height, bool antialiased) const;

    void InitState();

    // The raster the context draws on and reads from, if any.
    QImage* Pixels() const;
    bool Mono() const;
    // Shapes are antialiased on printers only, so raster pixels stay exact;
    // text is drawn as Qt draws it everywhere but on monochrome bitmaps.
    bool Antialiased() const { return surface == detail::Surface::Painter && caps.IsPrinter(); }
    bool TextAntialiased() const { return !Mono(); }
    QRect Bounds() const;
    QRegion Visible() const;

    // Mapping.
    QPoint ToDevice(int x, int y) const;
    QPoint ToDevice(POINT p) const { return ToDevice(p.x, p.y); }
    QRect ToDevice(const RECT& r) const; // normalized, exclusive
    QPoint ToLogical(QPoint p) const;
    int DeviceWidth(int logical) const;
    int DeviceHeight(int logical) const;
    int LogicalWidth(int device) const;
    int LogicalHeight(int device) const;

    // Colours as drawn on this surface: flags removed, palette indices
    // resolved, and black or white on monochrome surfaces.
    QRgb Resolve(COLORREF color) const;
    QRgb ResolveOn(COLORREF color, bool mono) const;

    // Runs `draw` with a painter set up for the surface (clip, shapes without
    // antialiasing on rasters). With `useRop2` the context's binary raster
    // operation combines what `draw` paints with the surface.
    template <class F>
    void Paint(F&& draw, bool useRop2 = false);
    void PaintWith(const std::function<void(QPainter&)>& draw, bool useRop2);

    // Pens and brushes.
    bool HasPen() const { return s.pen && s.pen->log.lopnStyle != PS_NULL; }
    bool HasBrush() const { return s.brush && s.brush->log.lbStyle != BS_NULL; }
    std::optional<QBrush> MakeBrush(const detail::BrushObject* brush) const;
    // Whether painting a pixel twice in one stroke leaves what painting it
    // once does (true of plain copying and of the idempotent mixes).
    bool RepaintHarmless() const;
    // Strokes a path of device points with the selected pen.
    void Stroke(QPainter& p, const std::vector<QPoint>& points, bool closed, bool includeLast) const;
    // Fills the pixels with one colour (runs of a row become one rectangle).
    static void FillPixels(QPainter& p, const std::vector<QPoint>& pixels, const QColor& color);

    // Text.
    bool CanMeasureText() const;
    QFont DeviceFont() const;
};

template <class F>
void CDC::Impl::Paint(F&& draw, bool useRop2)
{
    PaintWith(std::function<void(QPainter&)>(std::forward<F>(draw)), useRop2);
}

} // namespace platform::gdi
