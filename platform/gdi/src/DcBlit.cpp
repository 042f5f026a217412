// Device context: block transfers, bitmaps and device-independent bits.
#include "platform/gdi/CDC.h"

#include "DcImpl.h"

#include <cstring>

namespace platform::gdi {

using namespace detail;

namespace {

// Bits 16 to 23 of the code hold the result for each combination of pattern, source and
// destination. Entries two bits apart differ just in the source, so the source matters if any such
// pair differs. SRCCOPY has 0xCC there, whose pairs differ; PATCOPY has 0xF0, whose pairs agree.
bool UsesSource(std::uint32_t rop) { return (((rop >> 2) ^ rop) & 0x330000u) != 0; }
// The same test for the pattern, whose entries lie four bits apart. DSTINVERT has 0x55 there: both
// halves are 5, so the pattern plays no part.
bool UsesPattern(std::uint32_t rop) { return (((rop >> 4) ^ rop) & 0x0F0000u) != 0; }

std::uint32_t Rgb24(QRgb c) { return c & 0xFFFFFFu; }

// The selected brush as a pattern sampler over device coordinates.
struct Pattern {
    // Used when there is no tile. The initial 0 means a context without a brush paints black.
    std::uint32_t solid = 0;
    QImage tile;
    QPoint origin;
    std::uint32_t At(int x, int y) const
    {
        if (tile.isNull()) return solid;
        // The remainder in C++ takes the sign of the dividend, so the width is added and the
        // remainder taken again. For -3 and a tile 8 wide: -3 + 8 = 5, a valid column.
        const int tx = ((x - origin.x()) % tile.width() + tile.width()) % tile.width();
        const int ty = ((y - origin.y()) % tile.height() + tile.height()) % tile.height();
        return Rgb24(tile.pixel(tx, ty));
    }
};

Pattern PatternOf(const CDC::Impl& d)
{
    Pattern pattern;
    if (!d.HasBrush()) return pattern;
    const auto brush = d.MakeBrush(d.s.brush.get());
    if (!brush) return pattern;
    if (brush->style() == Qt::TexturePattern) {
        pattern.tile = brush->textureImage().convertToFormat(QImage::Format_RGB32);
        // The brush origin is used without mapping, since At() is asked in device coordinates.
        pattern.origin = QPoint(d.s.brushOrg.x, d.s.brushOrg.y);
    } else {
        pattern.solid = Rgb24(brush->color().rgb());
    }
    return pattern;
}

// The source area as the destination sees it: colours converted between
// monochrome and colour, scaled to the destination size and mirrored.
// Taken as it stands, the area is read where it lies, not copied: a window's
// off-screen bitmap copied at every painting would cost as many fresh pages
// as the bitmap itself. A copy is taken where the colours change, where the
// area reaches beyond the source, and where the source's pixels are the
// destination's, which the transfer overwrites as it reads.
QImage SourceFor(const CDC::Impl& dst, const CDC::Impl& src, const QRect& area, QSize size, bool flipX, bool flipY)
{
    const QImage* pixels = src.Pixels();
    // A source without readable pixels, such as a painter surface, gives a null image, which Blit
    // reports as a failure.
    if (!pixels || pixels->isNull()) return {};
    const QImage* out = dst.Pixels();
    const bool converted = src.Mono() != dst.Mono();
    // Two separate QImage objects can share one pixel buffer, so the buffer addresses are compared
    // as well as the objects.
    const bool sameSurface = out && (out == pixels || out->constBits() == pixels->constBits());
    QImage part;
    // The view borrows the source's memory, so the source must stay alive and unchanged until the
    // transfer is done. It keeps the full row stride to step from row to row, and the 4 bytes per
    // pixel in the offset hold for this format alone.
    if (!converted && !sameSurface && pixels->format() == QImage::Format_RGB32 && pixels->rect().contains(area)) {
        // Read-only over the source's pixels: any change makes its own copy.
        part = QImage(pixels->constScanLine(area.top()) + static_cast<std::ptrdiff_t>(area.left()) * 4, area.width(),
                      area.height(), pixels->bytesPerLine(), pixels->format());
    } else {
        // QImage::copy accepts an area reaching past the edges and fills the part outside with
        // zero pixels, so the result has the full size requested.
        part = pixels->copy(area);
    }
    // From monochrome to colour, white pixels take the destination's background colour and black
    // ones its text colour: with red text on white, black turns red. The other way round, pixels
    // equal to the source's background become white and all others black.
    if (converted) {
        const QRgb fore = dst.Resolve(dst.s.textColor), back = dst.Resolve(dst.s.bkColor);
        // Resolved as a full colour, since it is compared with colour pixels.
        const std::uint32_t srcBack = Rgb24(src.ResolveOn(src.s.bkColor, false));
        for (int y = 0; y < part.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x) {
                if (src.Mono())
                    row[x] = Rgb24(row[x]) ? back : fore;
                else
                    row[x] = Rgb24(row[x]) == srcBack ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    // Fast scaling picks existing pixels and does not blend them. Blended colours would miss the
    // transparent key and add greys to a monochrome result.
    if (part.size() != size) part = part.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    return part;
}

// Covers the operations that combine just source and destination and have a painter counterpart.
// SRCCOPY maps to SourceOver so that pixels made transparent by a key leave the destination
// visible.
QPainter::CompositionMode ModeFor(std::uint32_t rop, bool& supported)
{
    supported = true;
    switch (rop) {
    case SRCCOPY: return QPainter::CompositionMode_SourceOver;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    default: supported = false; return QPainter::CompositionMode_SourceOver;
    }
}

// Writes the transfer into the destination area (device rectangle).
bool Transfer(CDC::Impl& dst, const QRect& area, const QImage* source, std::uint32_t rop,
              std::optional<std::uint32_t> key)
{
    if (area.isEmpty()) return true;
    if (QImage* out = dst.Pixels()) {
        // Building the pattern may convert a texture image, so it is done just for operations that
        // depend on it.
        const Pattern pattern = UsesPattern(rop) ? PatternOf(dst) : Pattern{};
        // Clipping happens in device coordinates, while the source image starts at the corner of
        // the unclipped area. That is why area.top() and area.left() are subtracted below: with an
        // area starting at x = 10 and clipped to 15, reading starts at source column 5.
        for (const QRect& r : dst.Visible().intersected(area)) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(out->scanLine(y));
                const QRgb* srcRow =
                    source ? reinterpret_cast<const QRgb*>(source->constScanLine(y - area.top())) : nullptr;
                for (int x = r.left(); x <= r.right(); ++x) {
                    // Without a source the value is 0; Blit passes none just for operations whose
                    // result does not depend on it.
                    const std::uint32_t s = srcRow ? Rgb24(srcRow[x - area.left()]) : 0;
                    // A pixel in the key colour is skipped, so the destination shows through.
                    if (key && s == *key) continue;
                    // The plain copy, for which the result is the source itself, avoids the
                    // general operation for each pixel.
                    const std::uint32_t value = rop == SRCCOPY ? s : Rop3(rop, pattern.At(x, y), s, Rgb24(row[x]));
                    row[x] = 0xFF000000u | value;
                }
            }
        }
        return true;
    }
    // An information context accepts the transfer and draws nothing. Other surfaces that have no
    // pixels report failure.
    if (dst.surface != Surface::Painter) return dst.surface == Surface::None;
    // Painters on widgets and printers: the operations they can express.
    if (!source) {
        if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
            const Pattern pattern = PatternOf(dst);
            const QColor color = rop == BLACKNESS   ? QColor(Qt::black)
                                 : rop == WHITENESS ? QColor(Qt::white)
                                                    : QColor(QRgb(pattern.solid));
            dst.Paint([&](QPainter& p) { p.fillRect(area, color); });
            return true;
        }
        // Inverting depends on the destination alone, so the fill colour does not affect the
        // result.
        if (rop == DSTINVERT) {
            dst.Paint([&](QPainter& p) {
                p.setCompositionMode(QPainter::RasterOp_NotDestination);
                p.fillRect(area, Qt::white);
            });
            return true;
        }
        return false;
    }
    bool supported = false;
    const QPainter::CompositionMode mode = ModeFor(rop, supported);
    if (!supported) return false;
    QImage image = *source;
    // An alpha channel is added so that key pixels can be made fully transparent. The work is done
    // on a copy, which leaves the caller's source image unchanged.
    if (key) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (Rgb24(row[x]) == *key) row[x] = 0;
            }
        }
    }
    dst.Paint([&](QPainter& p) {
        p.setCompositionMode(mode);
        p.drawImage(area.topLeft(), image);
    });
    return true;
}

// Device rectangle of a logical area and whether it runs backwards.
QRect DeviceArea(const CDC::Impl& d, int x, int y, int w, int h, bool& flipX, bool& flipY)
{
    // Maps both corners instead of the size, so areas that touch in logical units also touch in
    // device units after rounding. In MM_TEXT, x = 10 and w = -4 give the corners 10 and 6: left
    // 6, width 4, flipX set.
    const QPoint a = d.ToDevice(x, y), b = d.ToDevice(x + w, y + h);
    flipX = b.x() < a.x();
    flipY = b.y() < a.y();
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

bool Blit(CDC::Impl& dst, int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh, std::uint32_t rop,
          std::optional<COLORREF> key)
{
    bool dFlipX = false, dFlipY = false;
    const QRect area = DeviceArea(dst, x, y, w, h, dFlipX, dFlipY);
    // With neither a source operation nor a key, the source context is not looked at and may be
    // null.
    if (!UsesSource(rop) && !key) return Transfer(dst, area, nullptr, rop, std::nullopt);
    if (!source || !source->GetSafeHdc()) return false;
    const CDC::Impl& src = source->GetImpl();
    bool sFlipX = false, sFlipY = false;
    const QRect from = DeviceArea(src, sx, sy, sw, sh, sFlipX, sFlipY);
    // Nothing to read or write counts as success. The test also keeps an empty size out of the
    // scaling in SourceFor.
    if (from.isEmpty() || area.isEmpty()) return true;
    // The image is mirrored just when one side runs backwards and the other does not; two
    // reversals cancel out.
    const QImage image = SourceFor(dst, src, from, area.size(), dFlipX != sFlipX, dFlipY != sFlipY);
    if (image.isNull()) return false;
    std::optional<std::uint32_t> keyRgb;
    // The key has to be in the colours the image has after SourceFor. If both sides are of the
    // same kind, the source resolves it; if the pixels were converted, they now hold the
    // destination's colours, and the destination resolves it.
    if (key) keyRgb = Rgb24(dst.Mono() == src.Mono() ? src.ResolveOn(*key, src.Mono()) : dst.Resolve(*key));
    return Transfer(dst, area, &image, rop, keyRgb);
}

} // namespace

bool CDC::PatBlt(int x, int y, int width, int height, std::uint32_t rop)
{
    // Operations that need a source are refused here, as there is none to give.
    return m_impl && !UsesSource(rop) && Blit(*m_impl, x, y, width, height, nullptr, 0, 0, 0, 0, rop, std::nullopt);
}

bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, std::uint32_t rop)
{
    // Without a usable source, operations that do not need one are still carried out through
    // PatBlt; the rest fail.
    if (!m_impl || !source || !source->m_impl) return m_impl && !UsesSource(rop) && PatBlt(x, y, width, height, rop);
    // The source area has the same size in device units as the destination.
    bool fx = false, fy = false;
    const QRect area = DeviceArea(*m_impl, x, y, width, height, fx, fy);
    const Impl& src = *source->m_impl;
    const QPoint origin = src.ToDevice(sourceX, sourceY);
    // The destination's device size is added to the source's device origin and mapped back, which
    // gives the source size in its own logical units. A destination 96 pixels wide and a source at
    // 5 in MM_TEXT give the corner 101 and a width of 96.
    const QPoint corner = src.ToLogical(origin + QPoint(area.width(), area.height()));
    return Blit(*m_impl, x, y, width, height, source, sourceX, sourceY, corner.x() - sourceX, corner.y() - sourceY, rop,
                std::nullopt);
}

bool CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, std::uint32_t rop)
{
    return m_impl &&
           Blit(*m_impl, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop, std::nullopt);
}

// A plain copy apart from the key: source pixels of that colour are left out. The comparison comes
// after scaling, in Transfer.
bool CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                         int sourceHeight, COLORREF key)
{
    return m_impl && source &&
           Blit(*m_impl, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY, key);
}

bool CDC::DrawImage(const RECT& rect, const QImage& image)
{
    if (!m_impl || image.isNull()) return false;
    // The mapped rectangle has its corners sorted, so a mapping with y upwards places and scales
    // the image but does not turn it upside down.
    const QRect r = m_impl->ToDevice(rect);
    m_impl->Paint([&](QPainter& p) { p.drawImage(r, image); });
    return true;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    // An empty size still yields a valid handle, to a monochrome bitmap of one pixel.
    if (width <= 0 || height <= 0) return static_cast<HBITMAP>(Register(MakeBitmap(1, 1, true)));
    // The new bitmap is monochrome just when the context is a memory context with a monochrome
    // bitmap selected. To get a colour bitmap, pass a context that is not in that state, or null.
    const bool mono = dc && dc->IsMemoryDC() && dc->GetImpl().Mono();
    return static_cast<HBITMAP>(Register(MakeBitmap(width, height, mono)));
}

namespace {

// Rows are padded to whole groups of 32 bits. A row of 10 pixels at 24 bits takes 240 bits: (240 +
// 31) / 32 = 8 groups, or 32 bytes.
int DibRowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

} // namespace

// Meant to be called twice: without a buffer it fills in the header, from which the caller sizes
// the buffer, and with one it copies the rows. The context argument is not used.
int GetDIBits(HDC, HBITMAP handle, unsigned startScan, unsigned lines, void* bits, BITMAPINFO& info)
{
    const auto bitmap = BitmapOf(handle);
    if (!bitmap) return 0;
    const QImage& image = bitmap->image;
    BITMAPINFOHEADER& h = info.bmiHeader;
    // A bit count of 0 asks for the bitmap's own format; the choice is written back so that the
    // caller can see it.
    if (h.biBitCount == 0) h.biBitCount = bitmap->mono ? 1 : 32;
    const int bitCount = h.biBitCount;
    if (bitCount != 1 && bitCount != 24 && bitCount != 32) return 0;
    if (!bits) {
        h.biSize = 40;
        h.biWidth = image.width();
        // A positive height declares the rows as bottom-up; a caller who wants them top-down
        // negates it before the second call.
        h.biHeight = image.height();
        h.biPlanes = 1;
        h.biCompression = 0;
        h.biSizeImage = static_cast<std::uint32_t>(DibRowBytes(image.width(), bitCount) * image.height());
        return image.height();
    }
    // The header must describe the bitmap exactly, apart from the sign of the height, because rows
    // are not scaled or cropped.
    if (h.biWidth != image.width() || std::abs(h.biHeight) != image.height()) return 0;
    const bool bottomUp = h.biHeight > 0;
    const int rowBytes = DibRowBytes(image.width(), bitCount);
    // Index 0 is black and index 1 white, which matches the bits set below for pixels nearer to
    // white.
    if (bitCount == 1) info.bmiColors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    auto* out = static_cast<std::uint8_t*>(bits);
    int copied = 0;
    // The request is cut off at the image height, so the count returned can be smaller than asked
    // for. The first row copied goes to the start of the buffer, whatever startScan is.
    for (unsigned scan = startScan; scan < startScan + lines && scan < static_cast<unsigned>(image.height());
         ++scan, ++copied) {
        // In bottom-up order scan 0 is the last image row: for a height of 100 it reads row 99.
        const int y = bottomUp ? image.height() - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst = out + static_cast<std::ptrdiff_t>(copied) * rowBytes;
        // The 1-bit branch just sets bits, so the row has to start at zero. This also clears the
        // padding and the unused fourth byte of 32-bit pixels.
        std::memset(dst, 0, static_cast<std::size_t>(rowBytes));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x];
            if (bitCount == 1) {
                // The leftmost pixel sits in the highest bit. Pixel 10 goes into byte 1 with the
                // mask 0x80 >> 2 = 0x20.
                if (NearerWhite(c)) dst[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else {
                std::uint8_t* p = dst + x * (bitCount / 8);
                // Colour bytes are stored as blue, green, red, in both the 24-bit and the 32-bit
                // layout.
                p[0] = static_cast<std::uint8_t>(qBlue(c));
                p[1] = static_cast<std::uint8_t>(qGreen(c));
                p[2] = static_cast<std::uint8_t>(qRed(c));
            }
        }
    }
    return copied;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER& header, unsigned init, const void* bits, const BITMAPINFO& info,
                       unsigned)
{
    // Size, row order and bit count come from this header; the info argument supplies just the
    // colour table. The sign of the height gives the row order, so its absolute value is the size.
    const int width = header.biWidth, height = std::abs(header.biHeight);
    if (width <= 0 || height <= 0) return nullptr;
    const bool mono = dc && dc->IsMemoryDC() && dc->GetImpl().Mono();
    auto bitmap = MakeBitmap(width, height, mono);
    // Without the flag or without data the bitmap is still created, with the content MakeBitmap
    // gives it.
    if ((init & CBM_INIT) && bits) {
        const int bitCount = header.biBitCount;
        // The bitmap has not been registered at this point, so an unsupported depth leaves no
        // handle behind.
        if (bitCount != 1 && bitCount != 24 && bitCount != 32) return nullptr;
        // Black and white stand in for entries that the colour table does not have.
        QRgb table[2] = {0xFF000000u, 0xFFFFFFFFu};
        for (std::size_t i = 0; i < 2 && i < info.bmiColors.size(); ++i)
            table[i] = qRgb(info.bmiColors[i].rgbRed, info.bmiColors[i].rgbGreen, info.bmiColors[i].rgbBlue);
        const int rowBytes = DibRowBytes(width, bitCount);
        const auto* in = static_cast<const std::uint8_t*>(bits);
        for (int scan = 0; scan < height; ++scan) {
            // A positive height means the first row of the data is the bottom row of the image,
            // the mirror of what GetDIBits writes.
            const int y = header.biHeight > 0 ? height - 1 - scan : scan;
            const std::uint8_t* src = in + static_cast<std::ptrdiff_t>(scan) * rowBytes;
            auto* row = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                QRgb c;
                if (bitCount == 1) {
                    // Shifts the pixel's bit down to the lowest place: pixel 10 is in byte 1,
                    // shifted by 7 - 2 = 5, which is the bit GetDIBits sets for it.
                    c = table[(src[x / 8] >> (7 - x % 8)) & 1];
                } else {
                    const std::uint8_t* p = src + x * (bitCount / 8);
                    c = qRgb(p[2], p[1], p[0]);
                }
                // Keeps a monochrome bitmap to pure black and white, which SourceFor relies on
                // when it treats every non-zero pixel as white.
                if (mono) c = NearerWhite(c) ? 0xFFFFFFFFu : 0xFF000000u;
                row[x] = c;
            }
        }
    }
    return static_cast<HBITMAP>(Register(bitmap));
}

} // namespace platform::gdi
