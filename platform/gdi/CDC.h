#pragma once
// A device context: the one drawing surface every painting routine of the
// system uses, with the state model those routines were written for.
//
// - Objects are selected by handle; each select returns what it displaced.
// - Coordinates are logical and pass through the mapping mode; rectangles are
//   right/bottom exclusive; LineTo leaves its end point unpainted.
// - Colours are COLORREF; palette-relative colours draw as their RGB value.
// - The clip region, colours, modes and selected objects persist until changed
//   or until RestoreDC.
//
// A context paints on a QImage it does not own (CreateForImage), on a bitmap
// selected into a memory context (CreateCompatibleDC), or through a QPainter
// that is already active on a widget or printer (CreateForPainter). Raster
// surfaces paint without antialiasing so that every pixel is predictable.
// An information context (CreateIC) only answers measurements.
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>

#include <span>
#include <utility>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace platform::gdi {

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    std::uint8_t tmItalic = 0;
    std::uint8_t tmUnderlined = 0;
    std::uint8_t tmStruckOut = 0;
    std::uint8_t tmPitchAndFamily = 0;
    std::uint8_t tmCharSet = 0;
};

class CDC {
public:
    CDC();
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Paints on `image`, which must outlive the context. Images of another
    // format are converted to 32-bit RGB in place. Capabilities default to the
    // screen's, with the image's size as resolution.
    bool CreateForImage(QImage& image);
    bool CreateForImage(QImage& image, const DeviceCaps& caps);
    // Paints through a painter that is active on a widget or a printer page;
    // the painter's transform at this call becomes the device origin.
    bool CreateForPainter(QPainter& painter, const DeviceCaps& caps);
    // Measurement only: drawing does nothing.
    bool CreateIC(const DeviceCaps& caps);
    // A memory context with the reference's capabilities (the screen's when
    // null) holding a 1x1 monochrome bitmap until another is selected.
    bool CreateCompatibleDC(CDC* reference);
    bool DeleteDC();

    HDC GetSafeHdc() { return m_impl ? this : nullptr; }
    static CDC* FromHandle(HDC dc) { return dc; }
    bool IsPrinting() const;
    bool IsMemoryDC() const;
    // Made by CreateIC: answers measurements, draws nothing.
    bool IsInformationContext() const;
    int GetDeviceCaps(int index) const;

    // Selection. Each returns the object displaced, or null when the handle is
    // not a live object of that kind (the selection then stays).
    HPEN SelectObject(HPEN pen);
    HBRUSH SelectObject(HBRUSH brush);
    HFONT SelectObject(HFONT font);
    // Memory contexts only: the bitmap becomes the drawing surface.
    HBITMAP SelectObject(HBITMAP bitmap);
    // Sets the clip to a copy of the region; returns the region type.
    int SelectObject(HRGN region) { return SelectClipRgn(region); }
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }
    HPALETTE SelectPalette(HPALETTE palette, bool forceBackground);
    // Colours map directly on true-colour surfaces: always 0 entries changed.
    unsigned RealizePalette();
    HPEN GetCurrentPen() const;
    HBRUSH GetCurrentBrush() const;
    HFONT GetCurrentFont() const;
    HBITMAP GetCurrentBitmap() const;
    HPALETTE GetCurrentPalette() const;

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetPolyFillMode(int mode);
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const;
    CPoint SetBrushOrg(int x, int y);

    // Returns the saved level (1, 2, ...), 0 on failure. RestoreDC(-1) restores
    // the last, RestoreDC(n > 0) the state saved at level n.
    int SaveDC();
    bool RestoreDC(int saved);

    // Clipping (device coordinates for regions, logical for rectangles).
    int SelectClipRgn(HRGN region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT& rect) { return IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT& rect) { return ExcludeClipRect(rect.left, rect.top, rect.right, rect.bottom); }
    int GetClipBox(RECT* box) const;
    bool PtVisible(int x, int y) const;
    bool RectVisible(const RECT& rect) const;

    // Mapping.
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetViewportOrg(int x, int y);
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint OffsetViewportOrg(int dx, int dy);
    CSize SetWindowExt(int cx, int cy);
    CSize SetViewportExt(int cx, int cy);
    CPoint GetWindowOrg() const;
    CPoint GetViewportOrg() const;
    CSize GetWindowExt() const;
    CSize GetViewportExt() const;
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void LPtoDP(SIZE* size) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    void DPtoLP(SIZE* size) const;

    // Lines and shapes.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    // Draws every segment; the last point stays unpainted.
    bool Polyline(const POINT* points, int count);
    bool Polygon(const POINT* points, int count);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool RoundRect(const RECT& rect, POINT corner);
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const RECT& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    // Arcs run counter-clockwise from the radial through `start` to the one through `end`.
    bool Arc(const RECT& rect, POINT start, POINT end);
    bool Pie(const RECT& rect, POINT start, POINT end);
    bool Chord(const RECT& rect, POINT start, POINT end);
    void FillRect(const RECT& rect, HBRUSH brush);
    void FillSolidRect(const RECT& rect, COLORREF color);
    // FillSolidRect for each rectangle in turn, painted in one pass: the same
    // pixels as the calls one by one (a dense series' markers).
    void FillSolidRects(std::span<const std::pair<RECT, COLORREF>> rects);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
    {
        FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
    }
    void FrameRect(const RECT& rect, HBRUSH brush);
    void InvertRect(const RECT& rect);
    // One-pixel frame: top and left in the first colour, right and bottom in the second.
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    // A dotted frame drawn by inverting, so drawing it twice removes it.
    void DrawFocusRect(const RECT& rect);
    COLORREF SetPixel(int x, int y, COLORREF color);
    // CLR_INVALID outside the surface or clip, or when the surface cannot be read.
    COLORREF GetPixel(int x, int y) const;

    // Text (UTF-8).
    bool TextOut(int x, int y, std::string_view text);
    bool ExtTextOut(int x, int y, unsigned options, const RECT* rect, std::string_view text);
    // Returns the height of the text (from the rectangle's top with DT_VCENTER
    // or DT_BOTTOM); with DT_CALCRECT only measures and adjusts `rect`.
    int DrawText(std::string_view text, RECT& rect, unsigned format);
    CSize GetTextExtent(std::string_view text) const;
    bool GetTextMetrics(TEXTMETRIC& metrics) const;
    std::string GetTextFace() const;

    // Block transfers. Monochrome sources paint black in the text colour and
    // white in the background colour of this context; colour sources copied
    // into monochrome bitmaps turn the source's background colour white and
    // everything else black.
    bool PatBlt(int x, int y, int width, int height, std::uint32_t rop);
    bool BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, std::uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight, std::uint32_t rop);
    // Copies the source area except the pixels of the key colour.
    bool TransparentBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight, COLORREF key);
    // Draws an image (with its alpha) scaled into the rectangle.
    bool DrawImage(const RECT& rect, const QImage& image);

    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// A bitmap in the format of the context's surface: monochrome when the
// context is a memory context holding a monochrome bitmap, else colour.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // positive: rows bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    std::vector<RGBQUAD> bmiColors; // for 1 bit per pixel
};

inline constexpr unsigned DIB_RGB_COLORS = 0;
inline constexpr unsigned CBM_INIT = 4;

// Rows of device-independent bitmaps are aligned to 32 bits. 1, 24 and 32
// bits per pixel are supported.
// With null `bits`, fills in the header (size, bit count, image size) and
// returns the bitmap's height; else copies `lines` rows from `startScan` in
// the header's format and returns the rows copied (0 on failure).
int GetDIBits(HDC dc, HBITMAP bitmap, unsigned startScan, unsigned lines, void* bits, BITMAPINFO& info);
// A bitmap compatible with the context, initialised from the bits when
// `init` holds CBM_INIT.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER& header, unsigned init, const void* bits, const BITMAPINFO& info,
                       unsigned usage);

} // namespace platform::gdi
