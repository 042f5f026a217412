// Drawing one cell on any device context, the column painters and the row
// heights fitted to the cells' texts.
#include "platform/grid/CellPainter.h"
#include "platform/grid/GridWnd.h"
#include "platform/grid/RichTextPainter.h"

#include "GridView.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"

#include <QHeaderView>

#include <algorithm>
#include <limits>

namespace platform::grid {

namespace {

constexpr int kTextInset = 2; // pixels between a cell's edge and its text

// The text's place in a cell and the drawing flags for its style.
unsigned TextFormat(const CellStyle& style)
{
    unsigned format = gdi::DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top
    // instead.
    format |= style.multiLine ? gdi::DT_WORDBREAK : gdi::DT_SINGLELINE | gdi::DT_VCENTER;
    if (style.align == CellAlign::Center) format |= gdi::DT_CENTER;
    if (style.align == CellAlign::Right) format |= gdi::DT_RIGHT;
    if (style.ellipsis && !style.multiLine) format |= gdi::DT_END_ELLIPSIS;
    return format;
}

// The right and bottom edges give up one pixel to the grid lines. A cell from 0 to 100 has its
// text between 2 and 97.
gdi::RECT TextRect(const gdi::RECT& cell, const CellStyle& style)
{
    const bool fromTop = style.multiLine || style.richText;
    return gdi::RECT{cell.left + kTextInset, cell.top + (fromTop ? 1 : 0), cell.right - 1 - kTextInset,
                     cell.bottom - 1};
}

} // namespace

// Paints back to front: interior, grid lines, then the content, which comes from the column's
// painter, the rich text or the plain value, in that order of preference. drawing_ is a counter
// rather than a flag, so a nested draw or fitting does not end the outer one.
void GridWnd::DrawCell(gdi::CDC& dc, const gdi::RECT& cell, long row, int col, bool blackWhite)
{
    ++drawing_;
    CellStyle style;
    GetStyleRowCol(row, col, style);
    // Replaced in the style itself, so a column painter gets black on white too.
    if (blackWhite) {
        style.interior = gdi::RGB(255, 255, 255);
        style.textColor = gdi::RGB(0, 0, 0);
    }
    const COLORREF lines = blackWhite ? gdi::RGB(0, 0, 0) : gridLines_;
    const COLORREF border = blackWhite ? gdi::RGB(0, 0, 0) : borderColor_;
    const gdi::HPALETTE previous = palette_ ? dc.SelectPalette(palette_, false) : nullptr;
    if (palette_) dc.RealizePalette();
    dc.FillSolidRect(cell, style.interior);
    // A covering's right edge is its last column's; its bottom its last row's.
    const CellCovering* covering = covered_.Find(row, col);
    // A border before the next column or row is drawn by this cell as its own right or bottom
    // line. For a covering of columns 2 to 4 the neighbour to ask is column 5, not 3.
    const int nextCol = (covering ? covering->lastCol : col) + 1;
    const long nextRow = (covering ? std::max(row, covering->lastRow) : row) + 1;
    const bool right = style.borderRight || HasBorderLeft(nextCol);
    const bool bottom = style.borderBottom || HasBorderAbove(nextRow);
    dc.FillSolidRect(gdi::RECT{cell.right - 1, cell.top, cell.right, cell.bottom}, right ? border : lines);
    dc.FillSolidRect(gdi::RECT{cell.left, cell.bottom - 1, cell.right, cell.bottom}, bottom ? border : lines);
    // Nothing lies above row 0 or left of the first column to draw these.
    if (row == 0 && HasBorderAbove(0)) dc.FillSolidRect(gdi::RECT{cell.left, cell.top, cell.right, cell.top + 1}, border);
    // With column 0 hidden, column 1 is the leftmost one and has to draw its left border itself.
    if (HasBorderLeft(col) && (col == 0 || (col == 1 && GetColWidth(0) <= 0)))
        dc.FillSolidRect(gdi::RECT{cell.left, cell.top, cell.left + 1, cell.bottom}, border);
    // Row 0 is never handed to a column painter; its cells are drawn below like other text.
    if (CellPainter* painter = row > 0 ? GetColumnPainter(col) : nullptr) {
        painter->Draw(dc, cell, row, col, style);
    } else if (style.richText) {
        DrawRichText(dc, TextRect(cell, style), style, blackWhite);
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
    // The vector is indexed by the column number itself, so slot 0 stays unused. A null painter
    // returns the column to normal drawing.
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
    // The cache is keyed by font handle alone, so each fitting starts with an empty one and takes
    // over no earlier measurements.
    lineHeights_.clear();
    return FittedRowHeight(dc, row);
}

// Returns the height the tallest text in the row needs, but never less than rowHeight_, the
// starting value. Hidden columns and, below row 0, columns with a painter do not count. It only
// measures; FitRowHeights stores the result.
int GridWnd::FittedRowHeight(gdi::CDC& dc, long row)
{
    const int logPixelsY = dc.GetDeviceCaps(gdi::LOGPIXELSY);
    int height = rowHeight_;
    ++drawing_;
    for (int col = 0; col <= colCount_; ++col) {
        const int width = GetColWidth(col);
        if (width <= 0 || (row > 0 && GetColumnPainter(col))) continue;
        // A covering over several rows leaves their heights to themselves.
        const CellCovering* covering = covered_.Find(row, col);
        if (covering && covering->lastRow > covering->row) continue;
        CellStyle style;
        GetStyleRowCol(row, col, style);
        if (style.value.empty()) continue;
        int textHeight = 0;
        if (style.richText) {
            textHeight = RichTextHeight(dc, style, logPixelsY) + 1;
        } else if (!style.multiLine) {
            // One line is as tall as its font, whatever its text.
            const gdi::HFONT font = style.font ? style.font : GetStandardFont();
            auto known = std::find_if(lineHeights_.begin(), lineHeights_.end(),
                                      [font](const auto& entry) { return entry.first == font; });
            if (known == lineHeights_.end()) {
                gdi::RECT text = TextRect(gdi::RECT{0, 0, width, rowHeight_}, style);
                const gdi::HFONT old = dc.SelectObject(font);
                dc.DrawText(style.value, text, gdi::DT_CALCRECT | gdi::DT_NOPREFIX | gdi::DT_SINGLELINE);
                dc.SelectObject(old);
                known = lineHeights_.insert(lineHeights_.end(), {font, static_cast<int>(text.bottom - text.top)});
            }
            textHeight = known->second;
        } else {
            // Here the width matters: DT_WORDBREAK wraps at the rectangle's width and DT_CALCRECT
            // moves its bottom to fit. A 100 pixel column wraps at 95, the same width DrawCell's
            // text gets.
            const gdi::RECT cell{0, 0, width, rowHeight_};
            gdi::RECT text = TextRect(cell, style);
            const gdi::HFONT old = dc.SelectObject(style.font ? style.font : GetStandardFont());
            unsigned format = gdi::DT_CALCRECT | gdi::DT_NOPREFIX;
            format |= style.multiLine ? gdi::DT_WORDBREAK : gdi::DT_SINGLELINE;
            dc.DrawText(style.value, text, format);
            dc.SelectObject(old);
            textHeight = static_cast<int>(text.bottom - text.top) + (style.multiLine ? 1 : 0);
        }
        // The text's top inset and the grid line below it.
        height = std::max(height, textHeight + 1 + 2);
    }
    --drawing_;
    return height;
}

void GridWnd::FitRowHeights(long first, long last)
{
    first = std::max(first, 0L);
    last = std::min(last, rowCount_);
    gdi::CDC dc;
    dc.CreateIC(gdi::ScreenDeviceCaps());
    // Emptied once for the whole range, so rows sharing a font measure its line height only once.
    lineHeights_.clear();
    for (long row = first; row <= last; ++row) SetRowHeightAt(row, FittedRowHeight(dc, row));
}

int GridWnd::GetRowHeightAt(long row) const
{
    // Rows before FirstScrollRow() have their heights in fixedHeights_, the others in
    // bodyHeights_, counted from that row: if it is 3, row 5 is body index 2. In both, 0 or a
    // missing entry means the default height.
    if (row >= 0 && row < FirstScrollRow()) {
        const std::size_t index = static_cast<std::size_t>(row);
        return index < fixedHeights_.size() && fixedHeights_[index] > 0 ? fixedHeights_[index] : rowHeight_;
    }
    const std::size_t index = static_cast<std::size_t>(row - FirstScrollRow());
    return index < bodyHeights_.size() && bodyHeights_[index] > 0 ? bodyHeights_[index] : GetBodyRowHeight();
}

void GridWnd::ApplyBodyHeights()
{
    heightsPending_ = false;
    for (std::size_t index = 0; index < bodyHeights_.size(); ++index)
        if (bodyHeights_[index] > 0) view_->setRowHeight(static_cast<int>(index), bodyHeights_[index]);
}

void GridWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (heightsPending_) ApplyBodyHeights();
}

void GridWnd::SetRowHeightAt(long row, int height)
{
    // At least 1, because a stored 0 would read as "no height of its own".
    height = std::max(1, height);
    if (row < 0 || row > std::max(rowCount_, frozenRows_)) return;
    if (row < FirstScrollRow()) {
        const std::size_t index = static_cast<std::size_t>(row);
        if (fixedHeights_.size() <= index) fixedHeights_.resize(index + 1, 0);
        fixedHeights_[index] = height;
        ApplyHeaderHeight();
        return;
    }
    // The rows' own heights are kept here; a hidden grid (one that only
    // prints) hands them to its view when it is shown.
    const std::size_t index = static_cast<std::size_t>(row - FirstScrollRow());
    // Sized for the whole body at once, so fitting row after row does not grow it each time; the
    // zeros keep the other rows at their default.
    if (bodyHeights_.size() <= index) bodyHeights_.resize(static_cast<std::size_t>(rowCount_ - frozenRows_), 0);
    bodyHeights_[index] = height;
    if (isVisible())
        view_->setRowHeight(static_cast<int>(index), height);
    else
        heightsPending_ = true;
}

int GridWnd::RowsHeight(long first, long last) const
{
    int height = 0;
    // A last row before the first gives 0, which FixedRowTop relies on for row 0.
    for (long row = std::max(0L, first); row <= last; ++row) height += GetRowHeightAt(row);
    return height;
}

int GridWnd::FixedRowTop(long row) const { return RowsHeight(0, row - 1); }

void GridWnd::SetBorderAboveRows(long first, long last)
{
    // A negative last row leaves the range open-ended, so it also covers rows added later. Ranges
    // add up; a new one replaces none.
    borderRows_.emplace_back(first, last < 0 ? std::numeric_limits<long>::max() : last);
    Redraw();
}

bool GridWnd::HasBorderAbove(long row) const
{
    return std::any_of(borderRows_.begin(), borderRows_.end(),
                       [row](const auto& range) { return row >= range.first && row <= range.second; });
}

void GridWnd::SetBorderLeftOfCol(int col, bool on)
{
    if (col < 0) return;
    if (borderCols_.size() <= static_cast<std::size_t>(col)) borderCols_.resize(static_cast<std::size_t>(col) + 1);
    borderCols_[static_cast<std::size_t>(col)] = on;
    Redraw();
}

bool GridWnd::HasBorderLeft(int col) const
{
    // Columns outside the vector have no border, so DrawCell may ask for the one after the last.
    return col >= 0 && static_cast<std::size_t>(col) < borderCols_.size() && borderCols_[static_cast<std::size_t>(col)];
}

namespace {

gdi::LOGFONT CellFont(gdi::HFONT font)
{
    gdi::LOGFONT log;
    gdi::GetObject(font, log);
    return log;
}

} // namespace

int GridWnd::RichTextHeight(gdi::CDC& dc, const CellStyle& style, int logPixelsY)
{
    // The painter holds a reference to the parsed text, so the text must be a local that outlives
    // it; a temporary would leave the reference dangling.
    const RichText text = RichText::Parse(style.value);
    RichTextPainter painter(text, CellFont(style.font ? style.font : GetStandardFont()), logPixelsY, richFonts_);
    return painter.Measure(dc).cy;
}

void GridWnd::DrawRichText(gdi::CDC& dc, const gdi::RECT& rect, const CellStyle& style, bool blackWhite)
{
    const RichText text = RichText::Parse(style.value);
    // Sizes in points are the grid's screen pixels, on paper as on screen.
    RichTextPainter painter(text, CellFont(style.font ? style.font : GetStandardFont()),
                            gdi::ScreenDeviceCaps().logPixelsY, richFonts_);
    // With blackWhite, runs ignore their own colours and take the style's text colour, which
    // DrawCell has already set to black.
    painter.Draw(dc, rect, style.textColor, blackWhite);
}

} // namespace platform::grid
