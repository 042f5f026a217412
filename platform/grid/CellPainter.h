#pragma once
// A painter for the cells of one grid column (GridWnd::SetColumnPainter): it
// draws a cell's content in place of the grid's text, on the screen and on
// paper alike, since both reach it through a device context.
#include "platform/grid/CellStyle.h"

#include "platform/gdi/GdiTypes.h"

namespace platform::gdi {
class CDC;
}

namespace platform::grid {

class CellPainter {
public:
    virtual ~CellPainter() = default;
    // Draws the content of the cell at (row, col) inside `cell` (interior and
    // grid lines are already drawn); `style` is what the style query gave.
    virtual void Draw(gdi::CDC& dc, const gdi::RECT& cell, long row, int col, const CellStyle& style) = 0;
};

} // namespace platform::grid
