/*
 * Draws into an off-screen bitmap and copies the finished picture to the target in one step.
 */
#include "platform/ui/BufferedPaint.h"

namespace platform::ui {

void PaintBuffered(gdi::CDC& target, const gdi::CRect& bounds, const std::function<void(gdi::CDC& memory)>& draw)
{
    gdi::CDC memory;
    if (!memory.CreateCompatibleDC(&target)) return;
    gdi::CBitmap bitmap;
    bitmap.Attach(gdi::CreateCompatibleBitmap(&target, bounds.Width(), bounds.Height()));
    gdi::HBITMAP previous = memory.SelectObject(static_cast<gdi::HBITMAP>(bitmap));
    draw(memory);
    target.BitBlt(0, 0, bounds.Width(), bounds.Height(), &memory, 0, 0, gdi::SRCCOPY);
    // The bitmap has to leave the context before it is destroyed, which happens ahead of the
    // context on return.
    memory.SelectObject(previous);
}

} // namespace platform::ui
