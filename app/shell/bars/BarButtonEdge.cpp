/*
 * Draws a two-pixel button edge as two nested 3D rectangles in the scheme's colours. Raised and
 * sunken differ only in which colour goes to the top and left and which to the bottom and right.
 */
#include "app/shell/bars/BarButtonEdge.h"

#include "VelUtilities/COrvScheme.h"

namespace {

COLORREF Pal(COrvScheme::E_COLOR color) { return COrvScheme::GetPalRGBColor(color); }

} // namespace

void DrawBarButtonEdge(platform::gdi::CDC& dc, const platform::gdi::RECT& rect, BarButtonEdge edge)
{
    if (edge == BarButtonEdge::None) return;
    const COLORREF face = Pal(COrvScheme::CLR_FRAME_BACK), light = Pal(COrvScheme::CLR_BUTTON_FACE),
                   shadow = Pal(COrvScheme::CLR_BUTTON_SHADOW), dark = Pal(COrvScheme::CLR_BUTTON_DARK_SHADOW);
    // One pixel smaller on each side: for 0, 0, 20, 10 the inner edge is 1, 1, 19, 9.
    const platform::gdi::RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    if (edge == BarButtonEdge::Raised) {
        dc.Draw3dRect(rect, light, shadow);
        dc.Draw3dRect(inner, face, dark);
    } else {
        dc.Draw3dRect(rect, shadow, light);
        dc.Draw3dRect(inner, dark, face);
    }
}
