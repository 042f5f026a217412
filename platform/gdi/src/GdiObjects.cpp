/*
 * Creates, reads, combines and deletes drawing objects that callers know only by handle. Creators
 * check their input first and return null before anything is registered; otherwise they fill an
 * object and pass it to Register. Readers resolve handles through lookups that also check the
 * kind, so a deleted handle or one of another kind fails just as null does. Bitmaps are held as
 * 32-bit pixels whatever their source depth, with a flag marking monochrome ones.
 */
#include "platform/gdi/GdiObjects.h"

#include "GdiObjectTable.h"
#include "KeptPixels.h"
#include "platform/gdi/BitmapPixelCounts.h"

#include <QPainter>

#include <array>
#include <cstring>

namespace platform::gdi {

using namespace detail;

namespace {

// The flag is set before registration, so the handle is never visible in a deletable state.
template <class T>
HGDIOBJ MakeStock(std::shared_ptr<T> object)
{
    object->stock = true;
    return Register(std::move(object));
}

HGDIOBJ StockPen(int style, COLORREF color)
{
    auto pen = std::make_shared<PenObject>();
    pen->log = {style, 0, color};
    return MakeStock(pen);
}

HGDIOBJ StockBrush(unsigned style, COLORREF color)
{
    auto brush = std::make_shared<BrushObject>();
    brush->log = {style, color, 0};
    return MakeStock(brush);
}

HGDIOBJ StockFont(int height, int weight)
{
    auto font = std::make_shared<FontObject>();
    font->log.lfHeight = height;
    font->log.lfWeight = weight;
    return MakeStock(font);
}

// Reads one pixel of a monochrome row (16-bit aligned rows, most significant bit first).
bool MonoBit(const std::uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// Rounds a row up to whole 16-bit words: 17 pixels at 1 bit take 4 bytes, and 3 pixels at 24 bits
// take 10 rather than 9.
int AlignedRowBytes(int width, unsigned bitsPerPixel)
{
    return ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF color) { return CreatePenIndirect({style, width, color}); }

HPEN CreatePenIndirect(const LOGPEN& log)
{
    if (log.lopnStyle < PS_SOLID || log.lopnStyle > PS_INSIDEFRAME) return nullptr;
    auto pen = std::make_shared<PenObject>();
    pen->log = log;
    // A negative width is stored as 0, so GetObject returns 0 and not the value passed in.
    if (pen->log.lopnWidth < 0) pen->log.lopnWidth = 0;
    return static_cast<HPEN>(Register(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) { return CreateBrushIndirect({BS_SOLID, color, 0}); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // A negative hatch turns into a huge unsigned value here, which the upper bound check in
    // CreateBrushIndirect then rejects.
    return CreateBrushIndirect({BS_HATCHED, color, static_cast<std::uintptr_t>(hatch)});
}

HBRUSH CreatePatternBrush(HBITMAP pattern)
{
    // The bitmap handle travels in the hatch field. It has to be valid only during this call,
    // because the brush keeps its own copy of the pixels.
    return CreateBrushIndirect({BS_PATTERN, 0, reinterpret_cast<std::uintptr_t>(pattern)});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& log)
{
    auto brush = std::make_shared<BrushObject>();
    brush->log = log;
    switch (log.lbStyle) {
    case BS_SOLID:
    case BS_NULL: break;
    case BS_HATCHED:
        if (log.lbHatch > static_cast<std::uintptr_t>(HS_DIAGCROSS)) return nullptr;
        break;
    case BS_PATTERN: {
        auto bitmap = BitmapOf(reinterpret_cast<HBITMAP>(log.lbHatch));
        if (!bitmap || bitmap->image.isNull()) return nullptr;
        // Later changes to the bitmap do not change the brush.
        auto copy = std::make_shared<BitmapObject>();
        // A deep copy, not Qt's implicit sharing: KeptPixels refuses shared pixels, so sharing
        // would stop the source bitmap's pixels from being kept for reuse.
        copy->image = bitmap->image.copy();
        copy->mono = bitmap->mono;
        brush->pattern = copy;
        break;
    }
    default: return nullptr;
    }
    return static_cast<HBRUSH>(Register(brush));
}

HFONT CreateFontIndirect(const LOGFONT& log)
{
    auto font = std::make_shared<FontObject>();
    font->log = log;
    // Guarantees termination even if the caller filled the whole array; such a name loses its last
    // character.
    font->log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(Register(font));
}

HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1) return nullptr;
    const bool mono = bitsPerPixel == 1;
    if (!mono && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    auto bitmap = MakeBitmap(width, height, mono);
    // Without source bits the bitmap stays black, as MakeBitmap left it.
    if (bits) {
        const auto* data = static_cast<const std::uint8_t*>(bits);
        // The caller's buffer must hold height times this many bytes, top row first. Rows are
        // padded to 16 bits, at 24 bits per pixel too.
        const int rowBytes = AlignedRowBytes(width, bitsPerPixel);
        const int pixelBytes = static_cast<int>(bitsPerPixel) / 8;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * rowBytes;
            auto* out = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (mono) {
                    out[x] = MonoBit(row, x) ? 0xFFFFFFFFu : 0xFF000000u;
                } else {
                    const std::uint8_t* p = row + x * pixelBytes;
                    // Source bytes are in blue, green, red order: 0x10, 0x20, 0x30 become
                    // 0xFF302010. The fourth byte of a 32-bit pixel is ignored and the result is
                    // opaque.
                    out[x] = qRgb(p[2], p[1], p[0]);
                }
            }
        }
    }
    return static_cast<HBITMAP>(Register(bitmap));
}

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull()) return nullptr;
    auto bitmap = MakeBitmap(image.width(), image.height(), false);
    {
        // Painting over the black fill flattens transparency: fully transparent pixels come out
        // black. The inner scope ends the painter before the bitmap gets a handle.
        QPainter painter(&bitmap->image);
        painter.drawImage(0, 0, image);
    }
    return static_cast<HBITMAP>(Register(bitmap));
}

QImage ImageFromBitmap(HBITMAP handle)
{
    auto bitmap = BitmapOf(handle);
    // The caller gets its own pixels, so neither side sees the other's later changes. An invalid
    // handle gives a null image.
    return bitmap ? bitmap->image.copy() : QImage();
}

BitmapPixelCounts CountBitmapPixels() { return KeptPixels::Instance().Counts(); }

bool IsMonochromeBitmap(HBITMAP handle)
{
    auto bitmap = BitmapOf(handle);
    return bitmap && bitmap->mono;
}

HPALETTE CreatePalette(const LOGPALETTE& log)
{
    if (log.palVersion != 0x300 || log.palPalEntry.empty()) return nullptr;
    auto palette = std::make_shared<PaletteObject>();
    palette->entries = log.palPalEntry;
    return static_cast<HPALETTE>(Register(palette));
}

unsigned GetPaletteEntries(HPALETTE handle, unsigned start, unsigned count, PALETTEENTRY* entries)
{
    auto palette = PaletteOf(handle);
    if (!palette) return 0;
    const auto size = static_cast<unsigned>(palette->entries.size());
    // A null buffer asks for the palette's total size; start and count are then ignored.
    if (!entries) return size;
    unsigned copied = 0;
    // Stops at the end of the palette or of the request, whichever comes first: with 16 entries,
    // start 14 and count 10 copy 2. A start beyond the end copies none.
    for (unsigned i = start; i < size && copied < count; ++i, ++copied) entries[copied] = palette->entries[i];
    return copied;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_shared<RegionObject>();
    CRect r(left, top, right, bottom);
    // Corners may come in either order: (10, 10, 0, 0) covers the same area as (0, 0, 10, 10). An
    // empty rectangle still yields a valid handle, to an empty region.
    r.NormalizeRect();
    if (!r.IsRectEmpty()) region->region = QRegion(r.left, r.top, r.Width(), r.Height());
    return static_cast<HRGN>(Register(region));
}

HRGN CreateRectRgnIndirect(const RECT& rect) { return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom); }

int CombineRgn(HRGN destHandle, HRGN aHandle, HRGN bHandle, int mode)
{
    auto dest = RegionOf(destHandle);
    auto a = RegionOf(aHandle);
    if (!dest || !a) return RGN_ERROR;
    // Handled before the second source is looked up, so a copy works with a null bHandle.
    if (mode == RGN_COPY) {
        dest->region = a->region;
        return RegionType(dest->region);
    }
    auto b = RegionOf(bHandle);
    if (!b) return RGN_ERROR;
    // Each result is computed in full before it is assigned, so the destination may also be one of
    // the sources. An unknown mode leaves it unchanged.
    switch (mode) {
    case RGN_AND: dest->region = a->region.intersected(b->region); break;
    case RGN_OR: dest->region = a->region.united(b->region); break;
    case RGN_XOR: dest->region = a->region.xored(b->region); break;
    case RGN_DIFF: dest->region = a->region.subtracted(b->region); break;
    default: return RGN_ERROR;
    }
    return RegionType(dest->region);
}

int OffsetRgn(HRGN handle, int dx, int dy)
{
    auto region = RegionOf(handle);
    if (!region) return RGN_ERROR;
    region->region.translate(dx, dy);
    return RegionType(region->region);
}

bool PtInRegion(HRGN handle, int x, int y)
{
    auto region = RegionOf(handle);
    return region && region->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN handle, RECT* box)
{
    auto region = RegionOf(handle);
    if (!region || !box) return RGN_ERROR;
    // QRect::right() is one less than left plus width, so the box adds the width to get an
    // exclusive edge: a region from 0 to 10 reports right as 10. An empty region gives a zero box
    // and NULLREGION, not an error.
    const QRect r = region->region.boundingRect();
    *box = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return RegionType(region->region);
}

// Returns false for null, unknown and stock handles. An object still selected in a context lives
// on until that context lets go of it.
bool DeleteObject(HGDIOBJ object) { return object && Unregister(object); }

HGDIOBJ GetStockObject(int index)
{
    // Built once, on the first call, so repeated requests return the same handles. Slots not
    // assigned below stay null, like indexes out of range.
    static const std::array<HGDIOBJ, 18> stock = [] {
        std::array<HGDIOBJ, 18> s{};
        s[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
        s[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
        s[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
        s[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
        s[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
        s[NULL_BRUSH] = StockBrush(BS_NULL, 0);
        s[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
        s[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
        s[NULL_PEN] = StockPen(PS_NULL, 0);
        // The classic system font: 16-pixel cells, bold; the GUI font: 8 points at 96 dpi.
        s[SYSTEM_FONT] = StockFont(16, FW_BOLD);
        // 8 points at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11; the minus sign marks a
        // character height rather than a cell height.
        s[DEFAULT_GUI_FONT] = StockFont(-11, FW_NORMAL);
        return s;
    }();
    return index >= 0 && index < static_cast<int>(stock.size()) ? stock[static_cast<std::size_t>(index)] : nullptr;
}

bool GetObject(HPEN handle, LOGPEN& out)
{
    auto pen = PenOf(handle);
    // On failure the output is left untouched, as in the brush and font overloads.
    if (pen) out = pen->log;
    return pen != nullptr;
}

bool GetObject(HBRUSH handle, LOGBRUSH& out)
{
    auto brush = BrushOf(handle);
    if (brush) out = brush->log;
    return brush != nullptr;
}

bool GetObject(HFONT handle, LOGFONT& out)
{
    auto font = FontOf(handle);
    if (font) out = font->log;
    return font != nullptr;
}

bool GetObject(HBITMAP handle, BITMAP& out)
{
    auto bitmap = BitmapOf(handle);
    if (!bitmap) return false;
    // Reports the depth of the stored pixels, so a bitmap created from 24-bit data reads back as
    // 32. A width of 10 then gives 40 row bytes.
    const unsigned bits = bitmap->mono ? 1 : 32;
    out = {};
    out.bmWidth = bitmap->image.width();
    out.bmHeight = bitmap->image.height();
    out.bmBitsPixel = static_cast<std::uint16_t>(bits);
    out.bmWidthBytes = AlignedRowBytes(out.bmWidth, bits);
    return true;
}

} // namespace platform::gdi
