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
    void TransparentBlt(platform::gdi::CDC& target, int x, int y, int width, int height, platform::gdi::CDC* source,
                        int sourceX, int sourceY, platform::gdi::HPALETTE palette, COLORREF key);
    // The whole bitmap at (x, y).
    void TransparentBlt(platform::gdi::CDC& target, int x, int y, platform::gdi::HBITMAP bitmap,
                        platform::gdi::HPALETTE palette, COLORREF key);
    // Redraws the area in the disabled look: black pixels become dark grey,
    // all others the back colour.
    void DisableInPlace(platform::gdi::CDC& target, int x, int y, int width, int height,
                        platform::gdi::HPALETTE palette, COLORREF back);

    // Marks the key-coloured pixels of the source area white in the
    // monochrome mask and all others black.
    virtual void CreateMask(platform::gdi::CDC& source, int x, int y, int width, int height, platform::gdi::CDC* mask,
                            COLORREF key);
    // Locks the shared contexts and gives them bitmaps of the size;
    // PostDraw puts everything back and unlocks.
    virtual void PreDraw(platform::gdi::CDC& target, int width, int height, platform::gdi::HPALETTE palette);
    virtual void PostDraw(platform::gdi::CDC& target);

    // A new bitmap copied from the one selected in `holder` (which keeps it).
    static platform::gdi::HBITMAP CreateDDB(platform::gdi::HDC reference, platform::gdi::HDC holder);
    // A new bitmap compatible with `reference`, initialised from the bitmap's
    // bits; null when either step fails.
    static platform::gdi::HBITMAP CreateDDB(platform::gdi::HDC reference, platform::gdi::HBITMAP bitmap);
    // Row and image sizes of device-independent bits; 0 and 0 for an
    // unsupported bit count.
    static void CalcBitmapBitMetrics(unsigned bitsPerPixel, unsigned width, unsigned height, std::uint32_t& imageSize,
                                     std::uint32_t& rowSize);

    // The shared colour context while any object lives, else null.
    static platform::gdi::HDC SharedMemoryDC();

    // White, black, light grey, grey, dark grey.
    static constexpr COLORREF c_cr[5] = {0xFFFFFF, 0x000000, 0xC0C0C0, 0xA4A0A0, 0x808080};
};
