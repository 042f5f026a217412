#pragma once
// Flicker-free painting: the drawing goes into an off-screen bitmap of the
// area's size, which is then copied to the target at (0, 0) in one go.
#include "platform/gdi/CDC.h"

#include <functional>

namespace platform::ui {

// `draw` paints into the memory context with `bounds` (starting at the origin).
void PaintBuffered(gdi::CDC& target, const gdi::CRect& bounds, const std::function<void(gdi::CDC& memory)>& draw);

} // namespace platform::ui
