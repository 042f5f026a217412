#pragma once
// Flicker-free bitmap drawing with a transparent key colour, and the
// disabled look of any area of a device context.
//
// All CDrawing objects of one module share four memory contexts (two
// monochrome for the mask and its inverse, two colour for image and
// background); they exist while at least one object lives. The control
// library compiles this same file into itself, so it has its own set.
// Only platform headers are used here for that reason.
#include "platform/gdi/CDC.h"

#include <cstdint>

class CDrawing {
public:
    CDrawing();
    virtual ~CDrawing();
    CDrawing(const CDrawing&) = delete;
    CDrawing& operator=(const CDrawing&) = delete;

    // Draws the source area at (x, y), leaving the target visible where the
    // source has the key colour.
    void TransparentBlt(CDC& target, int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                        HPALETTE palette, COLORREF key);
    // The whole bitmap at (x, y).
    void TransparentBlt(CDC& target, int x, int y, HBITMAP bitmap, HPALETTE palette, COLORREF key);
    // Redraws the area in the disabled look: black pixels become dark grey,
    // all others the back colour.
    void DisableInPlace(CDC& target, int x, int y, int width, int height, HPALETTE palette, COLORREF back);

    // Marks the key-coloured pixels of the source area white in the
    // monochrome mask and all others black.
    virtual void CreateMask(CDC& source, int x, int y, int width, int height, CDC* mask, COLORREF key);
    // Locks the shared contexts and gives them bitmaps of the size;
    // PostDraw puts everything back and unlocks.
    virtual void PreDraw(CDC& target, int width, int height, HPALETTE palette);
    virtual void PostDraw(CDC& target);

    // A new bitmap copied from the one selected in `holder` (which keeps it).
    static HBITMAP CreateDDB(HDC reference, HDC holder);
    // A new bitmap compatible with `reference`, initialised from the bitmap's
    // bits; null when either step fails.
    static HBITMAP CreateDDB(HDC reference, HBITMAP bitmap);
    // Row and image sizes of device-independent bits; 0 and 0 for an
    // unsupported bit count.
    static void CalcBitmapBitMetrics(unsigned bitsPerPixel, unsigned width, unsigned height, std::uint32_t& imageSize,
                                     std::uint32_t& rowSize);

    // The shared colour context while any object lives, else null.
    static HDC SharedMemoryDC();

    // White, black, light grey, grey, dark grey.
    static constexpr COLORREF c_cr[5] = {0xFFFFFF, 0x000000, 0xC0C0C0, 0xA4A0A0, 0x808080};
};
