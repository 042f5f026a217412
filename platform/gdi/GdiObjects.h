#pragma once
// Drawing objects: pens, brushes, fonts, bitmaps, palettes and regions.
// Objects are created through the functions below (or the owning classes
// CPen, CBrush, ...), selected into device contexts by handle and deleted by
// their owner. A device context keeps what it has selected alive, so deleting
// a selected object never leaves the context drawing with freed memory.
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiTypes.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::gdi {

struct LOGPEN {
    int lopnStyle = PS_SOLID;
    int lopnWidth = 0; // logical units; 0 is one device pixel
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    unsigned lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0; // hatch style, or the HBITMAP of a pattern brush
};

inline constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    std::int32_t lfHeight = 0; // > 0 cell height, < 0 character height, logical units
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0; // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {}; // UTF-8, terminated
};

struct PALETTEENTRY {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
    friend bool operator==(const PALETTEENTRY&, const PALETTEENTRY&) = default;
};

struct LOGPALETTE {
    std::uint16_t palVersion = 0x300;
    std::vector<PALETTEENTRY> palPalEntry;
};

struct BITMAP {
    int bmType = 0;
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0; // bytes of one row, rows aligned to 16 bits
    std::uint16_t bmPlanes = 1;
    std::uint16_t bmBitsPixel = 0; // 1 for monochrome bitmaps, 32 for colour ones
};

// Pens, brushes, fonts.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN& pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// Monochrome patterns paint their black bits in the text colour and their
// white bits in the background colour of the context they fill.
HBRUSH CreatePatternBrush(HBITMAP pattern);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
HFONT CreateFontIndirect(const LOGFONT& font);

// Bitmaps. bitsPerPixel 1 makes a monochrome bitmap (bit 1 white); 24 and 32
// take BGR(A) rows. Rows of `bits` are aligned to 16 bits. Null bits leave
// the bitmap black.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
// A colour bitmap holding a copy of the image (alpha is dropped onto black).
HBITMAP CreateBitmapFromImage(const QImage& image);
// A copy of the bitmap's pixels as a 32-bit RGB image; null for a bad handle.
QImage ImageFromBitmap(HBITMAP bitmap);
bool IsMonochromeBitmap(HBITMAP bitmap);

// Palettes: selected palettes resolve palette-index colours; palette-relative
// colours (0x02000000) are drawn as their plain RGB value.
HPALETTE CreatePalette(const LOGPALETTE& palette);
unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries);

// Regions (device coordinates).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT& rect);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
bool PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* box);

// Common to all objects. Stock objects are never deleted.
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
bool GetObject(HPEN pen, LOGPEN& out);
bool GetObject(HBRUSH brush, LOGBRUSH& out);
bool GetObject(HFONT font, LOGFONT& out);
bool GetObject(HBITMAP bitmap, BITMAP& out);

// Owner of one drawing object handle: deletes it when destroyed.
class CGdiObject {
public:
    CGdiObject() = default;
    explicit CGdiObject(HGDIOBJ object) : m_hObject(object) {}
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    CGdiObject(CGdiObject&& other) noexcept : m_hObject(std::exchange(other.m_hObject, nullptr)) {}
    CGdiObject& operator=(CGdiObject&& other) noexcept
    {
        if (this != &other) {
            DeleteObject();
            m_hObject = std::exchange(other.m_hObject, nullptr);
        }
        return *this;
    }
    virtual ~CGdiObject() { DeleteObject(); }

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    bool Attach(HGDIOBJ object)
    {
        DeleteObject();
        m_hObject = object;
        return object != nullptr;
    }
    HGDIOBJ Detach() { return std::exchange(m_hObject, nullptr); }
    bool DeleteObject() { return m_hObject ? platform::gdi::DeleteObject(std::exchange(m_hObject, nullptr)) : false; }

protected:
    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color)
    {
        return Attach(platform::gdi::CreatePen(style, width, color));
    }
    bool CreatePenIndirect(const LOGPEN& pen) { return Attach(platform::gdi::CreatePenIndirect(pen)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color) { return Attach(platform::gdi::CreateSolidBrush(color)); }
    bool CreateHatchBrush(int hatch, COLORREF color) { return Attach(platform::gdi::CreateHatchBrush(hatch, color)); }
    bool CreatePatternBrush(HBITMAP pattern) { return Attach(platform::gdi::CreatePatternBrush(pattern)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    bool CreateFontIndirect(const LOGFONT& font) { return Attach(platform::gdi::CreateFontIndirect(font)); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    bool CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits)
    {
        return Attach(platform::gdi::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    bool CreateCompatibleBitmap(CDC* dc, int width, int height);
    bool GetBitmap(BITMAP* out) const { return out && platform::gdi::GetObject(static_cast<HBITMAP>(m_hObject), *out); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CPalette : public CGdiObject {
public:
    bool CreatePalette(const LOGPALETTE& palette) { return Attach(platform::gdi::CreatePalette(palette)); }
    unsigned GetEntryCount() const { return platform::gdi::GetPaletteEntries(*this, 0, 0, nullptr); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};

class CRgn : public CGdiObject {
public:
    bool CreateRectRgn(int l, int t, int r, int b) { return Attach(platform::gdi::CreateRectRgn(l, t, r, b)); }
    bool CreateRectRgnIndirect(const RECT& rect) { return Attach(platform::gdi::CreateRectRgnIndirect(rect)); }
    int CombineRgn(HRGN a, HRGN b, int mode) { return platform::gdi::CombineRgn(*this, a, b, mode); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

} // namespace platform::gdi
