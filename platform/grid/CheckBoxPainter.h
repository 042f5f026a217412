#pragma once
// The painter of a column holding check-box cells (CellKinds): a check-box
// cell's box, then its label beside it; any other cell's text as the grid
// draws it.
#include "platform/grid/CellKinds.h"
#include "platform/grid/CellPainter.h"

namespace platform::grid {

class CheckBoxPainter : public CellPainter {
public:
    // `kinds` (the grid's) must outlive the painter.
    explicit CheckBoxPainter(const CellKinds& kinds) : kinds_(kinds) {}
    void Draw(gdi::CDC& dc, const gdi::RECT& cell, long row, int col, const CellStyle& style) override;

private:
    const CellKinds& kinds_;
};

} // namespace platform::grid
