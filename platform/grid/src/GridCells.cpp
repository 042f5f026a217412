// Drawing one cell on any device context, the column painters and the row
// heights fitted to the cells' texts.
#include "platform/grid/CellPainter.h"
#include "platform/grid/GridWnd.h"

#include "GridView.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"

#include <QHeaderView>

#include <algorithm>

namespace platform::grid {

namespace {

constexpr int kTextInset = 2; // pixels between a cell's edge and its text

// The text's place in a cell and the drawing flags for its style.
unsigned TextFormat(const CellStyle& style)
{
    unsigned format = gdi::DT_NOPREFIX;
    format |= style.multiLine ? gdi::DT_WORDBREAK : gdi::DT_SINGLELINE | gdi::DT_VCENTER;
    if (style.align == CellAlign::Center) format |= gdi::DT_CENTER;
    if (style.align == CellAlign::Right) format |= gdi::DT_RIGHT;
    if (style.ellipsis && !style.multiLine) format |= gdi::DT_END_ELLIPSIS;
    return format;
}

gdi::RECT TextRect(const gdi::RECT& cell, const CellStyle& style)
{
    return gdi::RECT{cell.left + kTextInset, cell.top + (style.multiLine ? 1 : 0), cell.right - 1 - kTextInset,
                     cell.bottom - 1};
}

} // namespace

void GridWnd::DrawCell(gdi::CDC& dc, const gdi::RECT& cell, long row, int col, bool blackWhite)
{
    ++drawing_;
    CellStyle style;
    GetStyleRowCol(row, col, style);
    if (blackWhite) {
        style.interior = gdi::RGB(255, 255, 255);
        style.textColor = gdi::RGB(0, 0, 0);
    }
    const COLORREF lines = blackWhite ? gdi::RGB(0, 0, 0) : gridLines_;
    const gdi::HPALETTE previous = palette_ ? dc.SelectPalette(palette_, false) : nullptr;
    if (palette_) dc.RealizePalette();
    dc.FillSolidRect(cell, style.interior);
    dc.FillSolidRect(gdi::RECT{cell.right - 1, cell.top, cell.right, cell.bottom}, lines);
    dc.FillSolidRect(gdi::RECT{cell.left, cell.bottom - 1, cell.right, cell.bottom}, lines);
    if (CellPainter* painter = row > 0 ? GetColumnPainter(col) : nullptr) {
        painter->Draw(dc, cell, row, col, style);
    } else if (!style.value.empty()) {
        gdi::RECT text = TextRect(cell, style);
        const gdi::HFONT old = dc.SelectObject(style.font ? style.font : GetStandardFont());
        dc.SetBkMode(gdi::TRANSPARENT);
        dc.SetTextColor(style.textColor);
        dc.DrawText(style.value, text, TextFormat(style));
        dc.SelectObject(old);
    }
    if (palette_) dc.SelectPalette(previous, false);
    --drawing_;
}

void GridWnd::SetColumnPainter(int col, std::shared_ptr<CellPainter> painter)
{
    if (col < 1) return;
    if (painters_.size() <= static_cast<std::size_t>(col)) painters_.resize(static_cast<std::size_t>(col) + 1);
    painters_[static_cast<std::size_t>(col)] = std::move(painter);
    Redraw();
}

CellPainter* GridWnd::GetColumnPainter(int col) const
{
    return col >= 1 && static_cast<std::size_t>(col) < painters_.size() ? painters_[static_cast<std::size_t>(col)].get()
                                                                        : nullptr;
}

int GridWnd::FittedRowHeight(long row)
{
    gdi::CDC dc;
    dc.CreateIC(gdi::ScreenDeviceCaps());
    int height = rowHeight_;
    ++drawing_;
    for (int col = 0; col <= colCount_; ++col) {
        const int width = GetColWidth(col);
        if (width <= 0 || (row > 0 && GetColumnPainter(col))) continue;
        CellStyle style;
        GetStyleRowCol(row, col, style);
        if (style.value.empty()) continue;
        const gdi::RECT cell{0, 0, width, rowHeight_};
        gdi::RECT text = TextRect(cell, style);
        const gdi::HFONT old = dc.SelectObject(style.font ? style.font : GetStandardFont());
        unsigned format = gdi::DT_CALCRECT | gdi::DT_NOPREFIX;
        format |= style.multiLine ? gdi::DT_WORDBREAK : gdi::DT_SINGLELINE;
        dc.DrawText(style.value, text, format);
        dc.SelectObject(old);
        // The text's top inset and the grid line below it.
        height = std::max(height, static_cast<int>(text.bottom - text.top) + (style.multiLine ? 1 : 0) + 1 + 2);
    }
    --drawing_;
    return height;
}

void GridWnd::FitRowHeights(long first, long last)
{
    first = std::max(first, FirstScrollRow());
    last = std::min(last, rowCount_);
    for (long row = first; row <= last; ++row)
        view_->setRowHeight(static_cast<int>(row - FirstScrollRow()), FittedRowHeight(row));
}

int GridWnd::GetRowHeightAt(long row) const
{
    if (row < FirstScrollRow() || row > rowCount_) return rowHeight_;
    return view_->rowHeight(static_cast<int>(row - FirstScrollRow()));
}

} // namespace platform::grid
