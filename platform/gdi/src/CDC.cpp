// Device context: creation, selection, state, clipping and mapping.
#include "platform/gdi/CDC.h"

#include "DcImpl.h"

#include <QGuiApplication>

#include <cstdlib>

namespace platform::gdi {

using namespace detail;

// Resets everything that SaveDC copies and then selects the stock objects. Each creation function
// calls it last, because the test for a memory surface below reads the surface they have just set.
void CDC::Impl::InitState()
{
    s = DcState{};
    s.penHandle = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    s.pen = PenOf(s.penHandle);
    s.brushHandle = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    s.brush = BrushOf(s.brushHandle);
    s.fontHandle = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    s.font = FontOf(s.fontHandle);
    // A bitmap is selected on memory surfaces alone. Starting from the default bitmap gives
    // Pixels() something to return before the caller selects a bitmap.
    if (surface == Surface::Memory) {
        s.bitmapHandle = DefaultBitmap();
        s.bitmap = BitmapOf(s.bitmapHandle);
    }
}

// Tells callers which drawing route to take: a pointer means the pixels can be read and written
// directly, null means a painter surface, an information context or a surface without an image.
QImage* CDC::Impl::Pixels() const
{
    switch (surface) {
    case Surface::Image: return image;
    case Surface::Memory: return s.bitmap ? &s.bitmap->image : nullptr;
    default: return nullptr;
    }
}

bool CDC::Impl::Mono() const { return surface == Surface::Memory && s.bitmap && s.bitmap->mono; }

// The drawable area in device units. A painter has no pixels to measure, so the capabilities
// supply its size; an information context gets an empty rectangle, which makes Visible() empty
// too.
QRect CDC::Impl::Bounds() const
{
    if (const QImage* pixels = Pixels()) return pixels->rect();
    if (surface == Surface::Painter) return QRect(0, 0, caps.horzRes, caps.vertRes);
    return {};
}

// The clip is kept in device units and cut to the bounds at each call, so a selected clip region
// may reach beyond the surface.
QRegion CDC::Impl::Visible() const
{
    const QRegion bounds(Bounds());
    return s.clip ? s.clip->intersected(bounds) : bounds;
}

// Takes off the window origin, scales by viewport extent over window extent, then adds the
// viewport origin. With origins at 0, a window extent of 100 and a viewport extent of 96, logical
// 50 becomes 50 * 96 / 100 = 48. The window extents are divisors, so they must not be zero.
QPoint CDC::Impl::ToDevice(int x, int y) const
{
    return {MulDivRound(x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x,
            MulDivRound(y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y};
}

// Maps two opposite corners and then sorts them, because a negative extent turns top and bottom
// round. Right and bottom are exclusive, so the size is the plain difference of the edges.
QRect CDC::Impl::ToDevice(const RECT& r) const
{
    const QPoint a = ToDevice(r.left, r.top), b = ToDevice(r.right, r.bottom);
    CRect d(a.x(), a.y(), b.x(), b.y());
    d.NormalizeRect();
    return QRect(d.left, d.top, d.Width(), d.Height());
}

// The inverse of ToDevice, with the extents swapped. Here the viewport extents are the divisors
// and must not be zero either. Rounding means a round trip need not give back the same point.
QPoint CDC::Impl::ToLogical(QPoint p) const
{
    return {MulDivRound(p.x() - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x,
            MulDivRound(p.y() - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y};
}

// The four length helpers leave the origins out and drop the sign, so a y-up mapping still gives a
// positive length.
int CDC::Impl::DeviceWidth(int logical) const
{
    return std::abs(MulDivRound(logical, s.viewportExt.cx, s.windowExt.cx));
}
int CDC::Impl::DeviceHeight(int logical) const
{
    return std::abs(MulDivRound(logical, s.viewportExt.cy, s.windowExt.cy));
}
int CDC::Impl::LogicalWidth(int device) const
{
    return std::abs(MulDivRound(device, s.windowExt.cx, s.viewportExt.cx));
}
int CDC::Impl::LogicalHeight(int device) const
{
    return std::abs(MulDivRound(device, s.windowExt.cy, s.viewportExt.cy));
}

QRgb CDC::Impl::Resolve(COLORREF color) const { return ResolveOn(color, Mono()); }

// Takes the monochrome choice as a parameter so that a caller can ask for the full colour even on
// a monochrome context, as SourceFor does when it compares colours.
QRgb CDC::Impl::ResolveOn(COLORREF color, bool mono) const
{
    // The high byte says what kind of colour this is and is not part of the RGB value.
    COLORREF rgb = color & 0xFFFFFF;
    if ((color >> 24) == 0x01) {
        // A palette index: the entry of the selected palette, black without one.
        const auto index = static_cast<std::size_t>(color & 0xFFFF);
        rgb = 0;
        if (s.palette && index < s.palette->entries.size()) {
            const PALETTEENTRY& e = s.palette->entries[index];
            rgb = RGB(e.peRed, e.peGreen, e.peBlue);
        }
    }
    const QRgb plain = qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    // A monochrome bitmap holds just opaque black and opaque white, so other colours are reduced
    // to one of the two before they are drawn.
    if (mono) return NearerWhite(plain) ? 0xFFFFFFFFu : 0xFF000000u;
    return plain;
}

// Runs the drawing callback by one of three routes: straight onto the pixels, through a layer when
// a raster operation has to combine pixels, or on the caller's painter. With useRop2 false the
// selected mode is ignored and the drawing simply covers.
void CDC::Impl::PaintWith(const std::function<void(QPainter&)>& draw, bool useRop2)
{
    const int rop = useRop2 ? s.rop2 : R2_COPYPEN;
    // This mode leaves the destination as it is, so the callback need not run at all.
    if (rop == R2_NOP) return;
    auto setUp = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, Antialiased());
        p.setRenderHint(QPainter::TextAntialiasing, TextAntialiased());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    };
    if (QImage* pixels = Pixels()) {
        if (pixels->isNull()) return;
        const QRegion visible = Visible();
        // Plain covering needs no look at the old pixels, so the painter works on the surface
        // itself and blends antialiased edges as usual.
        if (rop == R2_COPYPEN) {
            QPainter p(pixels);
            setUp(p);
            p.setClipRegion(visible);
            draw(p);
            return;
        }
        // Draw onto a transparent layer, then combine its pixels with the surface.
        QImage layer(pixels->size(), QImage::Format_ARGB32);
        // Zero alpha marks a pixel as untouched; the loop below relies on this to leave the
        // surface alone where nothing was drawn.
        layer.fill(0);
        {
            // This painter lives in its own block so that it has finished with the layer before
            // the layer's rows are read.
            QPainter p(&layer);
            setUp(p);
            p.setClipRegion(visible);
            draw(p);
        }
        for (const QRect& r : visible) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
                auto* dst = reinterpret_cast<QRgb*>(pixels->scanLine(y));
                for (int x = r.left(); x <= r.right(); ++x) {
                    // Any alpha above zero counts as drawn and the alpha is then dropped, so a
                    // partly covered edge pixel takes part in the operation with its full colour.
                    if (qAlpha(src[x]) == 0) continue;
                    const std::uint32_t pen = src[x] & 0xFFFFFF, dest = dst[x] & 0xFFFFFF;
                    // The operation works on the 24 colour bits; the top byte is set again because
                    // the surface pixels are kept opaque.
                    dst[x] = 0xFF000000u | Rop2(rop, pen, dest);
                }
            }
        }
        return;
    }
    if (surface != Surface::Painter || !painter) return;
    QPainter& p = *painter;
    // The painter belongs to the caller, so transform, clip, hints and composition mode are
    // changed between save and restore.
    p.save();
    // Coordinates reach the painter already mapped to device units, so it gets just the transform
    // it had at creation. Adding the mapping here would apply it twice.
    p.setWorldTransform(origin);
    setUp(p);
    // Intersecting keeps any clip the caller had set on the painter. Without a selected clip that
    // one applies unchanged.
    if (s.clip) p.setClipRegion(*s.clip, Qt::IntersectClip);
    static const std::pair<int, QPainter::CompositionMode> kModes[] = {
        {R2_BLACK, QPainter::RasterOp_ClearDestination},
        {R2_NOTMERGEPEN, QPainter::RasterOp_NotSourceAndNotDestination},
        {R2_MASKNOTPEN, QPainter::RasterOp_NotSourceAndDestination},
        {R2_NOTCOPYPEN, QPainter::RasterOp_NotSource},
        {R2_MASKPENNOT, QPainter::RasterOp_SourceAndNotDestination},
        {R2_NOT, QPainter::RasterOp_NotDestination},
        {R2_XORPEN, QPainter::RasterOp_SourceXorDestination},
        {R2_NOTMASKPEN, QPainter::RasterOp_NotSourceOrNotDestination},
        {R2_MASKPEN, QPainter::RasterOp_SourceAndDestination},
        {R2_NOTXORPEN, QPainter::RasterOp_NotSourceXorDestination},
        {R2_MERGENOTPEN, QPainter::RasterOp_NotSourceOrDestination},
        {R2_MERGEPENNOT, QPainter::RasterOp_SourceOrNotDestination},
        {R2_MERGEPEN, QPainter::RasterOp_SourceOrDestination},
        {R2_WHITE, QPainter::RasterOp_SetDestination},
    };
    // R2_COPYPEN has no entry in the table, so plain drawing keeps the painter's own composition
    // mode.
    for (const auto& [code, mode] : kModes) {
        if (code == rop) p.setCompositionMode(mode);
    }
    draw(p);
    p.restore();
}

CDC::CDC() = default;
CDC::~CDC() = default;

// Uses the screen's capabilities but with the image's size, so that size queries describe the
// image and not the screen.
bool CDC::CreateForImage(QImage& image)
{
    DeviceCaps caps = ScreenDeviceCaps();
    caps.horzRes = image.width();
    caps.vertRes = image.height();
    return CreateForImage(image, caps);
}

bool CDC::CreateForImage(QImage& image, const DeviceCaps& caps)
{
    // Refused before the old implementation is replaced, so a failed call leaves an existing
    // context as it was.
    if (image.isNull()) return false;
    // Pixel rows are read and written as 32-bit QRgb values, so another format is converted first.
    // The conversion replaces the caller's own image.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    m_impl = std::make_unique<Impl>();
    m_impl->surface = Surface::Image;
    // Just the address is kept: the image must stay alive and in place for as long as the context
    // draws on it.
    m_impl->image = &image;
    m_impl->caps = caps;
    m_impl->InitState();
    return true;
}

// The painter is borrowed, so it must outlive its use here and stay active. Its transform is
// recorded now, and PaintWith goes back to it for each drawing; a transform set on the painter
// later has no effect on that drawing.
bool CDC::CreateForPainter(QPainter& painter, const DeviceCaps& caps)
{
    if (!painter.isActive()) return false;
    m_impl = std::make_unique<Impl>();
    m_impl->surface = Surface::Painter;
    m_impl->painter = &painter;
    m_impl->origin = painter.worldTransform();
    m_impl->caps = caps;
    m_impl->InitState();
    return true;
}

// Assigns no surface, so the new Impl keeps its default one. The state is still set up, which lets
// selection, mapping and capability queries work.
bool CDC::CreateIC(const DeviceCaps& caps)
{
    m_impl = std::make_unique<Impl>();
    m_impl->caps = caps;
    m_impl->InitState();
    return true;
}

bool CDC::CreateCompatibleDC(CDC* reference)
{
    // The capabilities are copied before m_impl is replaced, so the reference may be this very
    // context. Nothing else is taken over: selections, mapping and clip start afresh.
    DeviceCaps caps = reference && reference->m_impl ? reference->m_impl->caps : ScreenDeviceCaps();
    m_impl = std::make_unique<Impl>();
    m_impl->surface = Surface::Memory;
    m_impl->caps = caps;
    m_impl->InitState();
    return true;
}

// The result tells whether there was a context to delete; a second call returns false.
bool CDC::DeleteDC()
{
    const bool had = m_impl != nullptr;
    m_impl.reset();
    return had;
}

bool CDC::IsPrinting() const { return m_impl && m_impl->surface == Surface::Painter && m_impl->caps.IsPrinter(); }
bool CDC::IsMemoryDC() const { return m_impl && m_impl->surface == Surface::Memory; }
bool CDC::IsInformationContext() const { return m_impl && m_impl->surface == Surface::None; }
int CDC::GetDeviceCaps(int index) const { return m_impl ? m_impl->caps.Value(index) : 0; }

namespace {

// Swaps a selected object for a new one when the handle is live.
template <class H, class Ptr>
H Swap(H& slotHandle, Ptr& slot, H handle, Ptr object)
{
    // A handle without a live object changes nothing, and the null result tells the caller that
    // the selection failed.
    if (!object) return nullptr;
    H previous = slotHandle;
    slotHandle = handle;
    slot = std::move(object);
    return previous;
}

} // namespace

HPEN CDC::SelectObject(HPEN pen)
{
    // The lookup result is converted to the slot's exact pointer type, because Swap deduces one
    // type from both arguments. Shared ownership keeps the pen object in existence while it is
    // selected.
    return m_impl ? Swap(m_impl->s.penHandle, m_impl->s.pen, pen, std::shared_ptr<const PenObject>(PenOf(pen)))
                  : nullptr;
}

HBRUSH CDC::SelectObject(HBRUSH brush)
{
    return m_impl
               ? Swap(m_impl->s.brushHandle, m_impl->s.brush, brush, std::shared_ptr<const BrushObject>(BrushOf(brush)))
               : nullptr;
}

HFONT CDC::SelectObject(HFONT font)
{
    return m_impl ? Swap(m_impl->s.fontHandle, m_impl->s.font, font, std::shared_ptr<const FontObject>(FontOf(font)))
                  : nullptr;
}

HBITMAP CDC::SelectObject(HBITMAP bitmap)
{
    // The other surfaces bring their own drawing target, so a bitmap cannot be selected into them.
    if (!m_impl || m_impl->surface != Surface::Memory) return nullptr;
    return Swap(m_impl->s.bitmapHandle, m_impl->s.bitmap, bitmap, BitmapOf(bitmap));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    // The untyped handle is looked up first to learn its kind, then passed to the matching
    // overload. A dead handle or a kind not listed gives null; palettes go through SelectPalette.
    const auto found = Lookup(object);
    if (!found) return nullptr;
    switch (found->kind) {
    case Kind::Pen: return SelectObject(static_cast<HPEN>(object));
    case Kind::Brush: return SelectObject(static_cast<HBRUSH>(object));
    case Kind::Font: return SelectObject(static_cast<HFONT>(object));
    case Kind::Bitmap: return SelectObject(static_cast<HBITMAP>(object));
    default: return nullptr;
    }
}

// The second argument has no effect. Changing the palette alters no pixels already drawn; it
// matters the next time Resolve meets a palette index.
HPALETTE CDC::SelectPalette(HPALETTE palette, bool)
{
    if (!m_impl) return nullptr;
    return Swap(m_impl->s.paletteHandle, m_impl->s.palette, palette,
                std::shared_ptr<const PaletteObject>(PaletteOf(palette)));
}

// There is nothing to realize: ResolveOn reads the palette entries directly each time, so no
// entries are ever remapped and the count is 0.
unsigned CDC::RealizePalette() { return 0; }
HPEN CDC::GetCurrentPen() const { return m_impl ? m_impl->s.penHandle : nullptr; }
HBRUSH CDC::GetCurrentBrush() const { return m_impl ? m_impl->s.brushHandle : nullptr; }
HFONT CDC::GetCurrentFont() const { return m_impl ? m_impl->s.fontHandle : nullptr; }
HBITMAP CDC::GetCurrentBitmap() const { return m_impl ? m_impl->s.bitmapHandle : nullptr; }
HPALETTE CDC::GetCurrentPalette() const { return m_impl ? m_impl->s.paletteHandle : nullptr; }

namespace {

template <class T>
T Exchange(T& slot, T value)
{
    return std::exchange(slot, value);
}

} // namespace

// The setters from here on return the previous value so that the caller can put it back later.
// CLR_INVALID stands for a missing context, as 0 would be a valid black.
COLORREF CDC::SetTextColor(COLORREF color) { return m_impl ? Exchange(m_impl->s.textColor, color) : CLR_INVALID; }
COLORREF CDC::GetTextColor() const { return m_impl ? m_impl->s.textColor : CLR_INVALID; }
COLORREF CDC::SetBkColor(COLORREF color) { return m_impl ? Exchange(m_impl->s.bkColor, color) : CLR_INVALID; }
COLORREF CDC::GetBkColor() const { return m_impl ? m_impl->s.bkColor : CLR_INVALID; }

int CDC::SetBkMode(int mode)
{
    // An unknown mode is refused and the present one stays; 0 reports the failure.
    if (!m_impl || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return Exchange(m_impl->s.bkMode, mode);
}

int CDC::GetBkMode() const { return m_impl ? m_impl->s.bkMode : 0; }

int CDC::SetROP2(int mode)
{
    // The modes form one unbroken range from R2_BLACK to R2_WHITE, so two comparisons are enough
    // to check them.
    if (!m_impl || mode < R2_BLACK || mode > R2_WHITE) return 0;
    return Exchange(m_impl->s.rop2, mode);
}

int CDC::GetROP2() const { return m_impl ? m_impl->s.rop2 : 0; }

int CDC::SetPolyFillMode(int mode)
{
    if (!m_impl || (mode != ALTERNATE && mode != WINDING)) return 0;
    return Exchange(m_impl->s.polyFill, mode);
}

// The flags are stored unchecked. The 0 returned without a context can also be a real earlier
// alignment.
unsigned CDC::SetTextAlign(unsigned align) { return m_impl ? Exchange(m_impl->s.textAlign, align) : 0; }
unsigned CDC::GetTextAlign() const { return m_impl ? m_impl->s.textAlign : 0; }

CPoint CDC::SetBrushOrg(int x, int y)
{
    if (!m_impl) return {};
    return Exchange(m_impl->s.brushOrg, POINT{x, y});
}

// Pushes a copy of the state: selections, colours, modes, clip and mapping. Surface and
// capabilities lie outside it and are not saved. The new depth is returned and serves as the level
// for RestoreDC, so the first save gives 1.
int CDC::SaveDC()
{
    if (!m_impl) return 0;
    m_impl->saved.push_back(m_impl->s);
    return static_cast<int>(m_impl->saved.size());
}

bool CDC::RestoreDC(int saved)
{
    if (!m_impl) return false;
    auto& stack = m_impl->saved;
    const int depth = static_cast<int>(stack.size());
    // Negative values count back from the newest save. With three saved states, -1 gives 3 - 1 + 1
    // = 3 and -3 gives 1; 0 and anything out of range fail below without changing the state.
    const int level = saved < 0 ? depth + saved + 1 : saved;
    if (level < 1 || level > depth) return false;
    m_impl->s = stack[static_cast<std::size_t>(level - 1)];
    // The restored level goes as well as those above it: restoring level 2 of 3 leaves one saved
    // state.
    stack.resize(static_cast<std::size_t>(level - 1));
    return true;
}

int CDC::SelectClipRgn(HRGN region)
{
    if (!m_impl) return RGN_ERROR;
    // A null handle lifts the clip altogether, which differs from selecting an empty region, where
    // nothing could be drawn.
    if (!region) {
        m_impl->s.clip.reset();
        return SIMPLEREGION;
    }
    auto object = RegionOf(region);
    if (!object) return RGN_ERROR;
    // The region is copied as it stands, in device units and with no mapping, so later changes to
    // the mapping do not move it.
    m_impl->s.clip = object->region;
    return RegionType(m_impl->Visible());
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_impl) return RGN_ERROR;
    const QRect r = m_impl->ToDevice(RECT{left, top, right, bottom});
    // Starts from the visible area, which also covers the case of no clip yet. The stored result
    // is therefore cut to the bounds the surface has now.
    m_impl->s.clip = m_impl->Visible().intersected(r);
    return RegionType(*m_impl->s.clip);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (!m_impl) return RGN_ERROR;
    const QRect r = m_impl->ToDevice(RECT{left, top, right, bottom});
    // Without a clip there would be nothing to take the rectangle from, so the visible area serves
    // as the start.
    m_impl->s.clip = m_impl->Visible().subtracted(r);
    return RegionType(*m_impl->s.clip);
}

int CDC::GetClipBox(RECT* box) const
{
    if (!m_impl || !box) return RGN_ERROR;
    const QRegion visible = m_impl->Visible();
    const QRect b = visible.boundingRect();
    // An empty area is reported as a zero rectangle; passing it through the mapping could give a
    // non-zero position.
    if (b.isEmpty()) {
        *box = {};
        return NULLREGION;
    }
    const QPoint a = m_impl->ToLogical(b.topLeft());
    // QRect::right() and bottom() name the last pixel inside, so the exclusive corner is worked
    // out from the size. A box 100 pixels wide at 0 gives 100, not 99.
    const QPoint c = m_impl->ToLogical(QPoint(b.left() + b.width(), b.top() + b.height()));
    CRect r(a.x(), a.y(), c.x(), c.y());
    // In a mapping with y upwards the device top has the larger logical y, so the corners are
    // sorted before they are returned.
    r.NormalizeRect();
    *box = r;
    return RegionType(visible);
}

bool CDC::PtVisible(int x, int y) const { return m_impl && m_impl->Visible().contains(m_impl->ToDevice(x, y)); }

bool CDC::RectVisible(const RECT& rect) const { return m_impl && m_impl->Visible().intersects(m_impl->ToDevice(rect)); }

// Sets the extents for the chosen mode and leaves both origins alone. An unknown mode returns 0
// and changes nothing.
int CDC::SetMapMode(int mode)
{
    if (!m_impl || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    auto& s = m_impl->s;
    const int previous = s.mapMode;
    s.mapMode = mode;
    // Fixed modes: logical units per inch; y grows upwards.
    int unitsPerInch = 0;
    switch (mode) {
    case MM_TEXT:
        s.windowExt = {1, 1};
        s.viewportExt = {1, 1};
        break;
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    default: break; // isotropic and anisotropic keep the present extents
    }
    if (unitsPerInch) {
        s.windowExt = {unitsPerInch, unitsPerInch};
        // The viewport extent is the number of device pixels in an inch, the window extent the
        // number of units in one. The minus sign turns y upwards: at 96 pixels per inch in
        // MM_LOENGLISH, logical y 100 maps to 100 * -96 / 100 = -96.
        s.viewportExt = {m_impl->caps.logPixelsX, -m_impl->caps.logPixelsY};
    }
    return previous;
}

int CDC::GetMapMode() const { return m_impl ? m_impl->s.mapMode : 0; }

CPoint CDC::SetWindowOrg(int x, int y) { return m_impl ? Exchange(m_impl->s.windowOrg, POINT{x, y}) : CPoint(); }
CPoint CDC::SetViewportOrg(int x, int y) { return m_impl ? Exchange(m_impl->s.viewportOrg, POINT{x, y}) : CPoint(); }

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    if (!m_impl) return {};
    const POINT o = m_impl->s.windowOrg;
    // Going through the setter also returns the origin from before the move.
    return SetWindowOrg(o.x + dx, o.y + dy);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    if (!m_impl) return {};
    const POINT o = m_impl->s.viewportOrg;
    return SetViewportOrg(o.x + dx, o.y + dy);
}

namespace {

// Isotropic mode keeps one unit the same size in x and y by shrinking the
// larger viewport extent (signs stay).
void MakeIsotropic(DcState& s)
{
    // Does nothing in the other modes, so callers need not check first. Zero window extents are
    // kept out because they are divisors below.
    if (s.mapMode != MM_ISOTROPIC || !s.windowExt.cx || !s.windowExt.cy) return;
    const double sx = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
    const double sy = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
    // Compares pixels per unit on both axes and reduces the larger. A window of 100 by 100 with a
    // viewport of 400 by 200 gives scales 4 and 2, so the viewport width becomes 100 * 200 / 100 =
    // 200.
    if (sx > sy) {
        const int cx = MulDivRound(std::abs(s.windowExt.cx), std::abs(s.viewportExt.cy), std::abs(s.windowExt.cy));
        s.viewportExt.cx = s.viewportExt.cx < 0 ? -cx : cx;
    } else if (sy > sx) {
        const int cy = MulDivRound(std::abs(s.windowExt.cy), std::abs(s.viewportExt.cx), std::abs(s.windowExt.cx));
        s.viewportExt.cy = s.viewportExt.cy < 0 ? -cy : cy;
    }
}

bool ScalableMode(const DcState& s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

} // namespace

CSize CDC::SetWindowExt(int cx, int cy)
{
    if (!m_impl) return {};
    auto& s = m_impl->s;
    const SIZE previous = s.windowExt;
    // Fixed modes own their extents, so the call changes nothing there. Zero is refused because
    // the extents are divisors in the mapping. The present extent is returned in either case.
    if (ScalableMode(s) && cx && cy) {
        s.windowExt = {cx, cy};
        // A new window extent changes the scale, so the viewport may have to shrink. The shrunken
        // value replaces the stored one, and a later window extent starts from it; set the window
        // extent before the viewport extent.
        MakeIsotropic(s);
    }
    return previous;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    if (!m_impl) return {};
    auto& s = m_impl->s;
    // In isotropic mode this can be a shrunken extent and not the one last passed in.
    const SIZE previous = s.viewportExt;
    if (ScalableMode(s) && cx && cy) {
        s.viewportExt = {cx, cy};
        MakeIsotropic(s);
    }
    return previous;
}

CPoint CDC::GetWindowOrg() const { return m_impl ? CPoint(m_impl->s.windowOrg) : CPoint(); }
CPoint CDC::GetViewportOrg() const { return m_impl ? CPoint(m_impl->s.viewportOrg) : CPoint(); }
CSize CDC::GetWindowExt() const { return m_impl ? CSize(m_impl->s.windowExt) : CSize(); }
CSize CDC::GetViewportExt() const { return m_impl ? CSize(m_impl->s.viewportExt) : CSize(); }

// Converts the points in place; without a context they stay as they are.
void CDC::LPtoDP(POINT* points, int count) const
{
    if (!m_impl || !points) return;
    for (int i = 0; i < count; ++i) {
        const QPoint d = m_impl->ToDevice(points[i]);
        points[i] = {d.x(), d.y()};
    }
}

// Converts the corners without sorting them, unlike the ToDevice overload for rectangles. With y
// upwards, the resulting top can be greater than the bottom.
void CDC::LPtoDP(RECT* rect) const
{
    if (!rect) return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    LPtoDP(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// A size has no position, so the origins are left out. Unlike DeviceWidth and DeviceHeight, the
// sign is kept, and a y-up mapping gives a negative height.
void CDC::LPtoDP(SIZE* size) const
{
    if (!m_impl || !size) return;
    const auto& s = m_impl->s;
    size->cx = MulDivRound(size->cx, s.viewportExt.cx, s.windowExt.cx);
    size->cy = MulDivRound(size->cy, s.viewportExt.cy, s.windowExt.cy);
}

void CDC::DPtoLP(POINT* points, int count) const
{
    if (!m_impl || !points) return;
    for (int i = 0; i < count; ++i) {
        const QPoint l = m_impl->ToLogical(QPoint(points[i].x, points[i].y));
        points[i] = {l.x(), l.y()};
    }
}

void CDC::DPtoLP(RECT* rect) const
{
    if (!rect) return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    DPtoLP(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!m_impl || !size) return;
    const auto& s = m_impl->s;
    size->cx = MulDivRound(size->cx, s.windowExt.cx, s.viewportExt.cx);
    size->cy = MulDivRound(size->cy, s.windowExt.cy, s.viewportExt.cy);
}

bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // The full qualification is needed because the member function of the same name hides the free
    // one.
    return Attach(platform::gdi::CreateCompatibleBitmap(dc, width, height));
}

} // namespace platform::gdi
