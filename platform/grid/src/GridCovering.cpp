// The grid window's covered cells and whole-column alignment.
#include "platform/grid/GridWnd.h"

#include <QPainter>

namespace platform::grid {

void GridWnd::CoverCells(long row, int firstCol, int lastCol)
{
    covered_.Cover(row, firstCol, lastCol);
    update();
}

void GridWnd::CoverCells(long firstRow, int firstCol, long lastRow, int lastCol)
{
    covered_.Cover(firstRow, firstCol, lastRow, lastCol);
    update();
}

void GridWnd::ClearCoveredCells()
{
    covered_.Clear();
    update();
}

void GridWnd::SetColAlignment(int col, CellAlign align)
{
    if (col < 0) return;
    if (colAlign_.size() <= static_cast<std::size_t>(col)) colAlign_.resize(static_cast<std::size_t>(col) + 1);
    colAlign_[static_cast<std::size_t>(col)] = align;
    update();
}

CellAlign GridWnd::GetColAlignment(int col) const
{
    return col >= 0 && static_cast<std::size_t>(col) < colAlign_.size() ? colAlign_[static_cast<std::size_t>(col)]
                                                                         : CellAlign::Left;
}

bool GridWnd::PaintCoveredPart(QPainter& painter, const QRect& rect, long row, int col)
{
    const CellCovering* covering = inCovering_ ? nullptr : covered_.Find(row, col);
    if (!covering) return false;
    // The whole covering, placed so that this column's part falls on `rect`.
    int before = 0, width = 0;
    for (int c = covering->firstCol; c <= covering->lastCol; ++c) {
        if (c < col) before += GetColWidth(c);
        width += GetColWidth(c);
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // Rows above this one inside the covering, and the covering's height.
    const int above = RowsHeight(covering->row, row - 1);
    const int height = RowsHeight(covering->row, covering->lastRow);
    const QRect whole(rect.left() - before, rect.top() - above, width, covering->lastRow > covering->row ? height
                                                                                                       : rect.height());
    inCovering_ = true; // the first cell paints as a plain cell, its style and text
    PaintCell(painter, whole, covering->row, covering->firstCol);
    inCovering_ = false;
    painter.restore();
    return true;
}

} // namespace platform::grid
