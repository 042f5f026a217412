/*
 * Paints bitmaps with one key colour left transparent and greys out an area already drawn, using
 * monochrome masks and raster operations on off-screen contexts. The four memory contexts are
 * shared by the drawing objects: the first object creates them, the last one deletes them. A
 * drawing call borrows them through PreDraw, which takes the lock and selects bitmaps of the
 * needed size, and returns them through PostDraw. CreateDDB supplies the separate copy of a bitmap
 * that a mask is built from.
 */
#include "VelUtilities/CDrawing.h"

#include <atomic>
#include <mutex>
#include <vector>

using platform::gdi::BITMAP;
using platform::gdi::BITMAPINFO;
using platform::gdi::CBM_INIT;
using platform::gdi::CDC;
using platform::gdi::CreateBitmap;
using platform::gdi::CreateCompatibleBitmap;
using platform::gdi::CreateDIBitmap;
using platform::gdi::DeleteObject;
using platform::gdi::DIB_RGB_COLORS;
using platform::gdi::GetDIBits;
using platform::gdi::GetObject;
using platform::gdi::HBITMAP;
using platform::gdi::HDC;
using platform::gdi::HORZRES;
using platform::gdi::HPALETTE;
using platform::gdi::NOTSRCCOPY;
using platform::gdi::SRCAND;
using platform::gdi::SRCCOPY;
using platform::gdi::SRCPAINT;
using platform::gdi::VERTRES;
using platform::gdi::WHITENESS;

namespace {

constexpr COLORREF kPaletteRelative = 0x02000000;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kDarkGrey = 0x808080;

// The shared state of all drawing objects of this module.
struct Shared {
    std::recursive_mutex lock; // held from PreDraw to PostDraw
    // Counts from -1, so the first constructor reaches 0 and creates the contexts, and the last
    // destructor falls back to -1 and deletes them.
    std::atomic<int> instances{-1};
    // mono holds the mask and mono2 its inverse; mem is where the result is composed, mem2 holds
    // the image with its key pixels blacked out.
    CDC mono, mono2, mem, mem2;
    // What PreDraw displaced from each context. There is only one set, so PreDraw and PostDraw
    // pairs must not nest: the recursive lock would let a second PreDraw through, and it would
    // overwrite these.
    HBITMAP oldBmpMono = nullptr, oldBmpMono2 = nullptr, oldBmpMem = nullptr, oldBmpMem2 = nullptr;
    HPALETTE oldPaletteMem = nullptr, oldPaletteMem2 = nullptr;
};

Shared& TheShared()
{
    static Shared shared;
    return shared;
}

} // namespace

CDrawing::CDrawing()
{
    Shared& s = TheShared();
    std::lock_guard guard(s.lock);
    if (++s.instances == 0) {
        s.mono.CreateCompatibleDC(nullptr);
        s.mono2.CreateCompatibleDC(nullptr);
        s.mem.CreateCompatibleDC(nullptr);
        s.mem2.CreateCompatibleDC(nullptr);
    }
}

CDrawing::~CDrawing()
{
    Shared& s = TheShared();
    std::lock_guard guard(s.lock);
    if (--s.instances < 0) {
        s.mono.DeleteDC();
        s.mono2.DeleteDC();
        s.mem.DeleteDC();
        s.mem2.DeleteDC();
    }
}

HDC CDrawing::SharedMemoryDC() { return TheShared().mem.GetSafeHdc(); }

// GDI does the comparison: in a copy from colour to monochrome, pixels equal to the source's
// background colour turn white and the others black. So the key is made the background colour for
// the copy and the old one put back. x and y offset the source only; the mask starts at 0,0.
void CDrawing::CreateMask(CDC& source, int x, int y, int width, int height, CDC* mask, COLORREF key)
{
    if (!mask) return;
    const COLORREF oldBack = source.SetBkColor(key | kPaletteRelative);
    mask->PatBlt(0, 0, width, height, WHITENESS);
    mask->BitBlt(0, 0, width, height, &source, x, y, SRCCOPY);
    source.SetBkColor(oldBack);
}

// Returns with the lock held, so PostDraw must follow on the same thread; a return between the two
// would leave other threads waiting.
void CDrawing::PreDraw(CDC& target, int width, int height, HPALETTE palette)
{
    Shared& s = TheShared();
    s.lock.lock();
    s.oldBmpMono = s.mono.SelectObject(CreateBitmap(width, height, 1, 1, nullptr));
    s.oldBmpMono2 = s.mono2.SelectObject(CreateBitmap(width, height, 1, 1, nullptr));
    s.oldPaletteMem = s.mem.SelectPalette(palette, true);
    s.mem.RealizePalette();
    // Made compatible with the target, not with mem: a fresh memory context holds a monochrome
    // bitmap, and a bitmap compatible with that would have no colours.
    s.oldBmpMem = s.mem.SelectObject(CreateCompatibleBitmap(&target, width, height));
    s.oldPaletteMem2 = s.mem2.SelectPalette(palette, true);
    s.mem2.RealizePalette();
    s.oldBmpMem2 = s.mem2.SelectObject(CreateCompatibleBitmap(&target, width, height));
}

void CDrawing::PostDraw(CDC&)
{
    Shared& s = TheShared();
    // Each context gets back what PreDraw displaced; the bitmaps made for the operation go.
    auto restore = [](CDC& dc, HBITMAP& old) {
        if (old) DeleteObject(dc.SelectObject(old));
        old = nullptr;
    };
    restore(s.mono, s.oldBmpMono);
    restore(s.mono2, s.oldBmpMono2);
    restore(s.mem, s.oldBmpMem);
    restore(s.mem2, s.oldBmpMem2);
    if (s.oldPaletteMem) s.mem.SelectPalette(s.oldPaletteMem, true);
    if (s.oldPaletteMem2) s.mem2.SelectPalette(s.oldPaletteMem2, true);
    s.oldPaletteMem = s.oldPaletteMem2 = nullptr;
    s.lock.unlock();
}

// A key pixel is white in mono and black in mono2, so mem2 gets black, mem keeps the target's
// pixel, and combining them gives the background. Any other pixel is black in mono and white in
// mono2, so mem2 keeps the image, mem turns black, and combining them gives the image.
void CDrawing::TransparentBlt(CDC& target, int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                              HPALETTE palette, COLORREF key)
{
    // Checked before PreDraw, so that this return leaves nothing locked.
    if (!source || width <= 0 || height <= 0) return;
    Shared& s = TheShared();
    PreDraw(target, width, height, palette);

    // The mask from a copy of the source bitmap: key pixels white, the rest black.
    if (HBITMAP copy = CreateDDB(target.GetSafeHdc(), source->GetSafeHdc())) {
        // PreDraw's bitmap steps aside while the copy is masked. It must be back before the copy
        // is deleted, and mem needs it below to compose the result.
        HBITMAP held = s.mem.SelectObject(copy);
        CreateMask(s.mem, sourceX, sourceY, width, height, &s.mono, key);
        s.mem.SelectObject(held);
        DeleteObject(copy);
    } else {
        CreateMask(s.mem, sourceX, sourceY, width, height, &s.mono, key);
    }
    s.mono2.BitBlt(0, 0, width, height, &s.mono, 0, 0, NOTSRCCOPY);

    // The image with black where the key was.
    s.mem2.BitBlt(0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    s.mem2.BitBlt(0, 0, width, height, &s.mono2, 0, 0, SRCAND);

    // The background kept only where the key was, then the image over it.
    if (s.mem.BitBlt(0, 0, width, height, &target, x, y, SRCCOPY)) {
        s.mem.BitBlt(0, 0, width, height, &s.mono, 0, 0, SRCAND);
        s.mem.BitBlt(0, 0, width, height, &s.mem2, 0, 0, SRCPAINT);
        target.BitBlt(x, y, width, height, &s.mem, 0, 0, SRCCOPY);
    } else {
        // Printers and widgets cannot be read back: let the device skip the key itself.
        target.TransparentBlt(x, y, width, height, source, sourceX, sourceY, width, height, key);
    }
    PostDraw(target);
}

void CDrawing::TransparentBlt(CDC& target, int x, int y, HBITMAP bitmap, HPALETTE palette, COLORREF key)
{
    BITMAP info;
    if (!GetObject(bitmap, info)) return;
    CDC source;
    source.CreateCompatibleDC(&target);
    HBITMAP held = source.SelectObject(bitmap);
    TransparentBlt(target, x, y, info.bmWidth, info.bmHeight, &source, 0, 0, palette, key);
    // The bitmap belongs to the caller, who can select it elsewhere only once this context has let
    // go of it.
    source.SelectObject(held);
}

// Repaints the area in two colours: black becomes dark grey, everything else becomes back. With
// back 0xC0C0C0, black text on white turns into 0x808080 on 0xC0C0C0. A target that cannot be read
// back stays as it is.
void CDrawing::DisableInPlace(CDC& target, int x, int y, int width, int height, HPALETTE palette, COLORREF back)
{
    if (width <= 0 || height <= 0) return;
    Shared& s = TheShared();
    PreDraw(target, width, height, palette);
    if (s.mem.BitBlt(0, 0, width, height, &target, x, y, SRCCOPY)) {
        // The black pixels of the area, as a mask.
        if (HBITMAP copy = CreateDDB(target.GetSafeHdc(), s.mem.GetSafeHdc())) {
            HBITMAP held = s.mem.SelectObject(copy);
            CreateMask(s.mem, 0, 0, width, height, &s.mono, kBlack);
            s.mem.SelectObject(held);
            DeleteObject(copy);
        } else {
            CreateMask(s.mem, 0, 0, width, height, &s.mono, kBlack);
        }
        // Mask white (was black) becomes dark grey, mask black the back colour.
        const COLORREF oldBack = s.mem.SetBkColor(kDarkGrey | kPaletteRelative);
        const COLORREF oldText = s.mem.SetTextColor(back | kPaletteRelative);
        // A monochrome source is painted in the destination's background colour where it is white
        // and in its text colour where it is black, so the two colours set above do the
        // recolouring.
        s.mem.BitBlt(0, 0, width, height, &s.mono, 0, 0, SRCCOPY);
        s.mem.SetBkColor(oldBack);
        s.mem.SetTextColor(oldText);
        target.BitBlt(x, y, width, height, &s.mem, 0, 0, SRCCOPY);
    }
    PostDraw(target);
}

// The caller owns the returned bitmap and has to delete it; null means no holder or a failed copy.
HBITMAP CDrawing::CreateDDB(HDC reference, HDC holder)
{
    if (!holder) return nullptr;
    if (!holder->IsMemoryDC()) {
        // A context over an image or a device holds no bitmap: copy its surface.
        const int width = holder->GetDeviceCaps(HORZRES), height = holder->GetDeviceCaps(VERTRES);
        CDC copyDc;
        copyDc.CreateCompatibleDC(reference);
        HBITMAP copy = CreateCompatibleBitmap(reference, width, height);
        HBITMAP held = copyDc.SelectObject(copy);
        const bool copied = copyDc.BitBlt(0, 0, width, height, holder, 0, 0, SRCCOPY);
        copyDc.SelectObject(held);
        if (!copied) {
            DeleteObject(copy);
            return nullptr;
        }
        return copy;
    }
    // Take the bitmap out of the holder for the duration.
    HBITMAP placeholder = CreateCompatibleBitmap(holder, 1, 1);
    // GetDIBits needs a bitmap that is selected in no context, so a placeholder stands in until
    // the copy is made.
    HBITMAP bitmap = holder->SelectObject(placeholder);
    HBITMAP result = bitmap ? CreateDDB(reference, bitmap) : nullptr;
    holder->SelectObject(bitmap);
    DeleteObject(placeholder);
    return result;
}

HBITMAP CDrawing::CreateDDB(HDC reference, HBITMAP bitmap)
{
    BITMAP info;
    if (!GetObject(bitmap, info)) return nullptr;
    BITMAPINFO dib;
    dib.bmiHeader.biSize = 40;
    dib.bmiHeader.biWidth = info.bmWidth;
    dib.bmiHeader.biHeight = info.bmHeight;
    dib.bmiHeader.biPlanes = 1;
    dib.bmiHeader.biBitCount = info.bmBitsPixel;
    // Depths up to 8 bits need a colour table, 16 entries at 4 bits and 256 at 8, with room made
    // before GetDIBits fills it.
    if (info.bmBitsPixel <= 8) dib.bmiColors.resize(std::size_t{1} << info.bmBitsPixel);
    std::uint32_t imageSize = 0, rowSize = 0;
    CalcBitmapBitMetrics(info.bmBitsPixel, static_cast<unsigned>(info.bmWidth), static_cast<unsigned>(info.bmHeight),
                         imageSize, rowSize);
    // Zero for a depth that CalcBitmapBitMetrics does not list, or for an empty bitmap.
    if (imageSize == 0) return nullptr;
    dib.bmiHeader.biSizeImage = imageSize;
    std::vector<std::uint8_t> bits(imageSize);
    if (GetDIBits(reference, bitmap, 0, static_cast<unsigned>(info.bmHeight), bits.data(), dib) == 0) return nullptr;
    return CreateDIBitmap(reference, dib.bmiHeader, CBM_INIT, bits.data(), dib, DIB_RGB_COLORS);
}

void CDrawing::CalcBitmapBitMetrics(unsigned bitsPerPixel, unsigned width, unsigned height, std::uint32_t& imageSize,
                                    std::uint32_t& rowSize)
{
    switch (bitsPerPixel) {
    case 1: rowSize = (width + 7) / 8; break;
    case 4: rowSize = (width + 1) / 2; break;
    case 8: rowSize = width; break;
    case 16: rowSize = 2 * width; break;
    case 24: rowSize = 3 * width; break;
    case 32: rowSize = 4 * width; break;
    default: imageSize = rowSize = 0; return;
    }
    // DIB rows end on a 4-byte boundary: at 24 bits and width 5, 15 bytes become 16, and 10 rows
    // take 160.
    rowSize = (rowSize + 3) / 4 * 4;
    imageSize = rowSize * height;
}
