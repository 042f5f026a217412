#pragma once
// The edges the main window's menu-bar and tool-bar buttons share, in the
// scheme's colours: a double edge, raised (57 and 58 outside, 4 and 59
// inside) or sunken (the same colours the other way round).
#include "platform/gdi/CDC.h"

enum class BarButtonEdge { None, Raised, Sunken };

void DrawBarButtonEdge(platform::gdi::CDC& dc, const platform::gdi::RECT& rect, BarButtonEdge edge);

// Selects the palette as background palette and realises it around `paint`.
template <class Paint>
void WithBackgroundPalette(platform::gdi::CDC& dc, platform::gdi::HPALETTE palette, Paint paint)
{
    const platform::gdi::HPALETTE previous = palette ? dc.SelectPalette(palette, true) : nullptr;
    if (palette) dc.RealizePalette();
    paint();
    if (palette) dc.SelectPalette(previous, true);
}
