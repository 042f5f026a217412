/*
 * Implements the grid widget on top of a Qt table view: the view scrolls and locates cells, while
 * the grid keeps the counts, sizes, selection and current cell and draws the cells. The view holds
 * just the scrolling rows, so its row index is the grid row less FirstScrollRow and its column
 * index the grid column less one; the header row and frozen rows are painted in the horizontal
 * header. Changes of the counts end in ResetModel, which lays the view out again. Painting and
 * input come back from the view through PaintCell, CellPressed and MoveKey, and selection changes
 * repaint rows through InvalidateRows unless updates are locked.
 */
#include "platform/grid/GridWnd.h"

#include "GridView.h"

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace platform::grid {

namespace {

gdi::LOGFONT DefaultFont()
{
    gdi::LOGFONT font;
    // In GDI a negative height asks for the height of the characters, not of the whole text cell;
    // weight 400 is normal.
    font.lfHeight = -11;
    font.lfWeight = 400;
    return font;
}

} // namespace

// The width list starts with the entry of column 0, the header column, at width 0, so reading that
// entry is valid before a column count is set.
GridWnd::GridWnd(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<GridModel>(*this)), view_(new GridView(*this)), colWidths_{0}
{
    view_->setModel(model_.get());
    setFocusProxy(view_);
    standardFont_.CreateFontIndirect(DefaultFont());
    SetRowHeight(rowHeight_);
    view_->verticalHeader()->hide();
}

// A QWidget deletes its children in its own destructor, after members such as model_ are gone,
// which would be too late for the view.
GridWnd::~GridWnd()
{
    // The view refers to the model; it goes first.
    delete view_;
}

void GridWnd::ResetModel()
{
    // Rows of their own height go back to the shared height: the view
    // forgets its rows' sizes only when it has no rows for a moment.
    if (!bodyHeights_.empty() && !heightsPending_) {
        // The model computes its row count from rowCount_, so this first reset shows the view an
        // empty table; the real count is back before the second reset.
        const long rows = std::exchange(rowCount_, 0L);
        model_->Reset();
        rowCount_ = rows;
    }
    model_->Reset();
    bodyHeights_.clear();
    heightsPending_ = false;
    // Sections made by the reset don't have the grid's widths, so these are applied again. The
    // scroll hook comes last and sees the finished layout.
    ApplyColWidths();
    ApplyHeaderHeight();
    OnScrollChanged();
}

void GridWnd::ApplyHeaderHeight()
{
    QHeaderView* header = view_->horizontalHeader();
    // Frozen rows live in the header: it stays while there are any.
    const bool shown = headerRowShown_ || FrozenRowsShown() > 0;
    const int height = RowsHeight(0, FrozenRowsShown());
    // setFixedHeight sets both the minimum and the maximum, so both are compared. Leaving early
    // spares a new layout when nothing has changed.
    if (header->isHidden() == !shown && header->minimumHeight() == height && header->maximumHeight() == height) return;
    header->setHidden(!shown);
    header->setFixedHeight(height);
    // A caller that reads RowAreaHeight next gets the height that goes with the new header.
    view_->UpdateGeometriesNow();
}

void GridWnd::ShowHeaderRow(bool shown)
{
    headerRowShown_ = shown;
    ApplyHeaderHeight();
}

void GridWnd::SetFrozenRows(long rows, bool headerRows)
{
    // With headerRows set, the frozen rows act as further header rows: SelectRow refuses them, a
    // click doesn't make them current and MoveKey stops below them.
    frozenRows_ = std::max(0L, rows);
    frozenHeaders_ = headerRows;
    ResetModel();
}

void GridWnd::SetRowCount(long rows)
{
    rowCount_ = std::max(0L, rows);
    // Rows past the new end leave the selection and the current row moves up to the last row:
    // going from 10 rows to 5 with 3, 7 and 9 selected and 8 current leaves 3 selected and 5
    // current. OnSelectionChanged is not called for this.
    selected_.erase(std::remove_if(selected_.begin(), selected_.end(), [&](long r) { return r > rowCount_; }),
                    selected_.end());
    if (currentRow_ > rowCount_) currentRow_ = rowCount_;
    ResetModel();
}

void GridWnd::SetColCount(int cols)
{
    colCount_ = std::max(0, cols);
    // Columns that remain keep their widths and new ones start at 80. The extra entry is the
    // header column.
    colWidths_.resize(static_cast<std::size_t>(colCount_) + 1, 80);
    headers_.resize(static_cast<std::size_t>(colCount_) + 1);
    ResetModel();
}

void GridWnd::SetRecordset(std::shared_ptr<db::Recordset> set)
{
    recordset_ = std::move(set);
    // The record count is taken here once; a null or closed set gives an empty grid. Records added
    // later show after the count is set again.
    SetRowCount(recordset_ && recordset_->isOpen() ? recordset_->recordCount() : 0);
}

bool GridWnd::MoveToRow(long row)
{
    if (!recordset_ || row < 1 || row > rowCount_) return false;
    // Cells are drawn from paint events, where nothing may throw: a row the
    // bound set no longer reaches (its rows changed under a count not yet
    // refreshed) is drawn empty until the owner refreshes the grid.
    try {
        // Grid rows and record positions both count from 1. The comparison lets the cells of one
        // row share a single move of the recordset.
        if (recordset_->absolutePosition() != row) recordset_->setAbsolutePosition(row);
    } catch (const platform::db::DbError&) {
        return false;
    }
    return true;
}

void GridWnd::SetHeaderText(int col, std::string text)
{
    if (col < 0 || col > colCount_) return;
    headers_[static_cast<std::size_t>(col)] = std::move(text);
    view_->horizontalHeader()->viewport()->update();
}

std::string GridWnd::GetHeaderText(int col) const
{
    return col >= 0 && col <= colCount_ ? headers_[static_cast<std::size_t>(col)] : std::string();
}

void GridWnd::SetColWidth(int col, int width)
{
    if (col < 0 || col > colCount_) return;
    colWidths_[static_cast<std::size_t>(col)] = std::max(0, width);
    ApplyColWidths();
}

int GridWnd::GetColWidth(int col) const
{
    return col >= 0 && col <= colCount_ ? colWidths_[static_cast<std::size_t>(col)] : 0;
}

void GridWnd::ApplyColWidths()
{
    QHeaderView* rowHeader = view_->verticalHeader();
    // Column 0 is the view's vertical header and not a model column; width 0 hides it.
    rowHeader->setVisible(colWidths_[0] > 0);
    rowHeader->setFixedWidth(colWidths_[0]);
    for (int col = 1; col <= colCount_; ++col) view_->setColumnWidth(col - 1, colWidths_[static_cast<std::size_t>(col)]);
}

void GridWnd::SetRowHeight(int height)
{
    rowHeight_ = std::max(1, height);
    fixedHeights_.clear();
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(GetBodyRowHeight());
    ApplyHeaderHeight();
    OnScrollChanged();
}

void GridWnd::SetBodyRowHeight(int height)
{
    bodyRowHeight_ = std::max(0, height);
    view_->verticalHeader()->setDefaultSectionSize(GetBodyRowHeight());
    OnScrollChanged();
}

void GridWnd::SetGridArea(const QRect& area)
{
    // From now on resizeEvent leaves the view alone, so whoever set the area has to set it again
    // when the widget changes size.
    areaSet_ = true;
    view_->setGeometry(area);
}

QRect GridWnd::GetGridArea() const { return view_->geometry(); }

int GridWnd::RowAreaHeight() const { return view_->viewport()->height(); }

int GridWnd::ColumnsFitWidth() const
{
    int width = view_->WidthWithoutBars();
    const QScrollBar* bar = view_->verticalScrollBar();
    // The view's own bar takes its width off when there is something to scroll: 400 less a bar of
    // 17 gives 383. An external bar lies outside the view and costs nothing here.
    if (!externalScrollBar_ && bar->maximum() > bar->minimum()) width -= bar->sizeHint().width();
    return std::max(0, width);
}

void GridWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!areaSet_) view_->setGeometry(rect());
}

void GridWnd::SetSelectionMode(SelectionMode mode)
{
    selectionMode_ = mode;
    if (mode == SelectionMode::None && !selected_.empty()) ClearSelection(true);
    if (mode == SelectionMode::SingleRow && selected_.size() > 1) {
        // Rows are stored in the order they were selected, so the last entry is the latest: of 3,
        // 7 and 5 selected in turn, 5 stays.
        const long keep = selected_.back();
        ClearSelection(true);
        SelectRow(keep);
    }
}

bool GridWnd::IsRowSelected(long row) const
{
    return std::find(selected_.begin(), selected_.end(), row) != selected_.end();
}

void GridWnd::SelectRow(long row, bool add)
{
    if (row < 1 || row > rowCount_ || selectionMode_ == SelectionMode::None) return;
    if (frozenHeaders_ && row <= frozenRows_) return;
    // Single-row mode ignores add, so at most one row remains selected.
    if (!add || selectionMode_ == SelectionMode::SingleRow) ClearSelection(true);
    // A row is listed once; DeselectRow relies on this when it erases one entry.
    if (!IsRowSelected(row)) selected_.push_back(row);
    InvalidateRows(row, row);
    UpdateFocusFrame();
}

void GridWnd::DeselectRow(long row)
{
    const auto it = std::find(selected_.begin(), selected_.end(), row);
    if (it == selected_.end()) return;
    selected_.erase(it);
    InvalidateRows(row, row);
    UpdateFocusFrame();
}

void GridWnd::ClearSelection(bool redraw)
{
    if (selected_.empty()) return;
    // The list is unsorted, so its extremes are searched for and the rows between them repainted
    // in one go. Their values are copied out before clear makes the iterators invalid.
    const auto [low, high] = std::minmax_element(selected_.begin(), selected_.end());
    const long first = *low, last = *high;
    selected_.clear();
    if (redraw) InvalidateRows(first, last);
    UpdateFocusFrame();
}

void GridWnd::UpdateFocusFrame()
{
    // The view frames its row area while it has the focus and no selected
    // row shows: a change of the selection may bring or take the frame.
    if (HasGridFocus() && !IsLocked() && !IsDrawing()) view_->viewport()->update();
}

void GridWnd::SetCurrentCell(long row, int col)
{
    // Row 0 is allowed and stands for no current row in MoveKey; it is also the result for an
    // empty grid.
    currentRow_ = std::clamp(row, 0L, rowCount_);
    currentCol_ = std::clamp(col, 0, colCount_);
}

// The view scrolls by whole rows, so the bar's value is a row index: value 4 with FirstScrollRow
// at 3 means row 7.
long GridWnd::GetTopRow() const { return view_->verticalScrollBar()->value() + FirstScrollRow(); }

long GridWnd::FirstShownRow() const
{
    const int shown = view_->rowAt(0);
    if (shown < 0) return GetTopRow();
    // The part of the row above the row area, in pixels.
    const int hidden = -view_->rowViewportPosition(shown);
    // A row counts as the first shown while less than half of it is hidden: of 20 pixels, 9 hidden
    // still count, but at 10 the next row is taken.
    const bool read = hidden * 2 < view_->rowHeight(shown);
    return shown + FirstScrollRow() + (read ? 0 : 1);
}

void GridWnd::SetTopRow(long row)
{
    const long first = FirstScrollRow();
    // Without scrolling rows rowCount_ is below first, and std::clamp needs its lower bound not to
    // exceed the upper one.
    const long top = std::clamp(row, first, std::max(first, rowCount_));
    // The view limits its range to the rows that fill the page; a top row
    // above that limit is reached by widening the range for this move.
    QScrollBar* bar = view_->verticalScrollBar();
    const int value = static_cast<int>(top - first);
    // Both the wider range and the new value signal TopRowChanged, so OnScrollChanged may run
    // twice for one move, the first time with the old top row.
    if (value > bar->maximum()) bar->setRange(0, value);
    bar->setValue(value);
}

long GridWnd::RowsFrom(long top, bool wholeOnly) const
{
    const int height = RowAreaHeight();
    long rows = 0;
    int used = 0;
    // With 50 pixels and rows of 20 this gives 2 whole rows, or 3 when the cut one counts. A first
    // row taller than the area gives 0 whole rows, so callers that need a page step raise the
    // result to 1.
    for (long row = top; row <= rowCount_ && used < height; ++row) {
        used += GetRowHeightAt(row);
        if (used > height && wholeOnly) break;
        ++rows;
    }
    return rows;
}

long GridWnd::RowsPerPage(bool wholeOnly) const
{
    return RowsFrom(GetTopRow(), wholeOnly);
}

long GridWnd::LastTopRow() const
{
    // Up from the last row while the rows below still fit wholly; at least the last row.
    const int height = RowAreaHeight();
    // Ten rows of 20 in 50 pixels: row 10 uses 20, row 9 makes it 40, row 8 would make it 60, so
    // the result is 9.
    long top = rowCount_;
    int used = GetRowHeightAt(top);
    while (top > FirstScrollRow() && used + GetRowHeightAt(top - 1) <= height) used += GetRowHeightAt(--top);
    // If no rows scroll, the last row lies above FirstScrollRow; the result never does, which also
    // keeps the clamp in ScrollRows valid.
    return std::max(FirstScrollRow(), top);
}

long GridWnd::FillPage()
{
    // Without rows that scroll the page is the frozen rows there are.
    if (rowCount_ < FirstScrollRow()) return rowCount_;
    // A top row too far down would leave blank space under the last row, so it is pulled back
    // first. The result is the last row that shows whole, or the top row itself if that alone is
    // too tall.
    if (GetTopRow() > LastTopRow()) SetTopRow(LastTopRow());
    const long whole = std::max(1L, RowsFrom(GetTopRow(), true));
    return std::min(rowCount_, GetTopRow() + whole - 1);
}

void GridWnd::ScrollRows(long rows) { SetTopRow(std::clamp(GetTopRow() + rows, FirstScrollRow(), LastTopRow())); }

void GridWnd::ScrollRowIntoView(long row)
{
    // Frozen rows are always in view.
    if (row < FirstScrollRow() || row > rowCount_) return;
    const long top = GetTopRow();
    const long whole = std::max(1L, RowsPerPage(true));
    if (row < top)
        SetTopRow(row);
    else if (row >= top + whole)
        SetTopRow(std::min(LastTopRow(), row - whole + 1));
    // A grid that fits its rows' heights as they come into view can make the
    // rows above this one taller than they were counted: the top moves on
    // until the row shows whole.
    for (long shown = GetTopRow(); shown < row && RowsHeight(shown, row) > RowAreaHeight(); shown = GetTopRow()) {
        SetTopRow(shown + 1);
        // SetTopRow can be held back by the bar; without this check the loop would never end.
        if (GetTopRow() <= shown) break; // the view scrolls no further
    }
}

void GridWnd::UseExternalScrollBar(bool external)
{
    // The view's own bar is hidden but still holds the position, so GetTopRow and SetTopRow work
    // as before.
    externalScrollBar_ = external;
    view_->setVerticalScrollBarPolicy(external ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void GridWnd::LockUpdate(bool lock)
{
    // Locks nest, and an unlock too many stays at 0. Repaints asked for while locked are dropped,
    // not stored, so the caller follows the last unlock with Redraw.
    locks_ = std::max(0, locks_ + (lock ? 1 : -1));
}

void GridWnd::Redraw()
{
    if (IsLocked()) return;
    view_->viewport()->update();
    view_->horizontalHeader()->viewport()->update();
    view_->verticalHeader()->viewport()->update();
    view_->CornerUpdate();
}

void GridWnd::InvalidateRows(long first, long last)
{
    // A repaint asked for during drawing is dropped too, as it would bring on one paint after
    // another.
    if (IsLocked() || IsDrawing() || rowCount_ == 0) return;
    first = std::max(1L, first);
    last = std::min(rowCount_, last);
    if (first > last) return;
    if (first < FirstScrollRow()) {
        // Frozen rows are drawn by the header and the corner beside it.
        view_->horizontalHeader()->viewport()->update();
        view_->CornerUpdate();
        // The rest of the range lies in the row area, whose view indexes start at FirstScrollRow;
        // a frozen row would give a negative index.
        first = FirstScrollRow();
        if (first > last) return;
    }
    const int top = view_->rowViewportPosition(static_cast<int>(first - FirstScrollRow()));
    const int bottom =
        view_->rowViewportPosition(static_cast<int>(last - FirstScrollRow())) + GetRowHeightAt(last);
    view_->viewport()->update(QRect(0, top, view_->viewport()->width(), bottom - top));
    // The header column is a widget of its own and isn't covered by the viewport's update.
    if (colWidths_[0] > 0) view_->verticalHeader()->viewport()->update();
}

void GridWnd::SetStandardFont(const gdi::LOGFONT& font)
{
    standardFont_.CreateFontIndirect(font);
    Redraw();
}

gdi::HFONT GridWnd::GetStandardFont() const { return standardFont_; }

void GridWnd::SetGridLineColor(COLORREF color)
{
    gridLines_ = color;
    Redraw();
}

void GridWnd::SetPalette(gdi::HPALETTE palette)
{
    palette_ = palette;
    Redraw();
}

bool GridWnd::HasGridFocus() const { return view_->hasFocus(); }

QWidget& GridWnd::View() const { return *view_; }

std::pair<long, int> GridWnd::HitTest(const QPoint& point) const
{
    // The point is in this widget's coordinates. The header is tried first because it holds row 0
    // and the frozen rows, for which the model has no index; a point on no cell gives -1, -1.
    const QPoint inView = view_->mapFrom(this, point);
    const QRect header = view_->horizontalHeader()->geometry();
    if (!view_->horizontalHeader()->isHidden() && header.contains(inView)) {
        const QPoint inHeader = inView - header.topLeft();
        const int col = view_->horizontalHeader()->logicalIndexAt(inHeader);
        if (col < 0) return {-1, -1};
        long row = 0;
        while (row < FrozenRowsShown() && inHeader.y() >= FixedRowTop(row + 1)) ++row;
        return {row, col + 1};
    }
    const QModelIndex index = view_->indexAt(view_->viewport()->mapFrom(this, point));
    if (!index.isValid()) return {-1, -1};
    return {index.row() + FirstScrollRow(), index.column() + 1};
}

QRect GridWnd::CellRect(long row, int col) const
{
    if (col < 1 || col > colCount_) return {};
    // Row 0 and the frozen rows are measured in the header and the others in the viewport, each
    // mapped back to this widget. Column 0, a hidden header and rows out of range give an empty
    // rectangle.
    if (row >= 0 && row <= FrozenRowsShown()) {
        const QHeaderView* header = view_->horizontalHeader();
        if (header->isHidden()) return {};
        const QRect r(header->sectionViewportPosition(col - 1), FixedRowTop(row), header->sectionSize(col - 1),
                      GetRowHeightAt(row));
        return QRect(header->viewport()->mapTo(this, r.topLeft()), r.size());
    }
    if (row < FirstScrollRow() || row > rowCount_) return {};
    const QRect r = view_->visualRect(model_->index(static_cast<int>(row - FirstScrollRow()), col - 1));
    return QRect(view_->viewport()->mapTo(this, r.topLeft()), r.size());
}

void GridWnd::GetStyleRowCol(long row, int col, CellStyle& style)
{
    // Header cells leave here, so they get no cell text, alignment or selection colours.
    if (row == 0 || col == 0) {
        style.interior = gdi::GetSysColor(gdi::COLOR_BTNFACE);
        style.textColor = gdi::GetSysColor(gdi::COLOR_WINDOWTEXT);
        if (row == 0) style.value = GetHeaderText(col);
        return;
    }
    if (cellText_) style.value = cellText_(row, col);
    style.align = GetColAlignment(col);
    // The selection comes last so that its colours replace those already in the style.
    if (IsRowSelected(row)) {
        style.interior = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
        style.textColor = gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT);
    }
}

void GridWnd::PaintCell(QPainter& painter, const QRect& rect, long row, int col)
{
    if (PaintCoveredPart(painter, rect, row, col)) return;
    painter.save();
    painter.translate(rect.topLeft());
    {
        // The CDC draws through the painter, so the block ends it before the painter's state is
        // restored. DrawCell gets a rectangle at 0, 0 because the painter was moved to the cell's
        // corner.
        gdi::CDC dc;
        dc.CreateForPainter(painter, gdi::ScreenDeviceCaps());
        DrawCell(dc, gdi::RECT{0, 0, rect.width(), rect.height()}, row, col);
    }
    painter.restore();
}

void GridWnd::PaintFixedRows(QPainter& painter, const QRect& rect, int col)
{
    // Row 0 is included, so without frozen rows this paints the header row alone. The header calls
    // it for each section, and the corner for column 0.
    for (long row = 0; row <= FrozenRowsShown(); ++row) {
        PaintCell(painter, QRect(rect.left(), rect.top() + FixedRowTop(row), rect.width(), GetRowHeightAt(row)), row,
                  col);
    }
}

void GridWnd::CellPressed(long row, int col, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                          const QPoint& globalPos)
{
    // A right click goes to its hook and leaves the current cell and the selection as they are.
    if (button == Qt::RightButton) {
        OnRButtonClickedRowCol(row, col, globalPos);
        return;
    }
    if (button != Qt::LeftButton) return;
    // The two hooks can end the press before any state changes: the first by returning true, the
    // second by returning false.
    if (OnLButtonHitRowCol(row, col, modifiers)) return;
    if (!MaySelectionStart(row, col)) return;
    if (frozenHeaders_ && row <= frozenRows_) return;
    SetCurrentCell(row, col);
    if (selectionMode_ == SelectionMode::None || row < 1) return;
    // Without Ctrl, or outside multiple-row mode, the new row replaces the selection. Ctrl on a
    // selected row leaves it selected.
    const bool add = selectionMode_ == SelectionMode::MultipleRows && (modifiers & Qt::ControlModifier);
    SelectRow(row, add);
    OnSelectionChanged();
}

void GridWnd::CellDoubleClicked(long row, int col)
{
    // The box changes before the hook runs, so the hook finds the new state.
    ToggleCheckBox(row, col);
    OnLButtonDblClkRowCol(row, col);
}

void GridWnd::FocusChanged(bool gained) { OnGridFocus(gained); }

void GridWnd::TakeClickFocus()
{
    // The focus hook may scroll the grid; the old top row is put back so that the clicked cell
    // stays under the pointer.
    const long top = GetTopRow();
    view_->setFocus(Qt::MouseFocusReason);
    if (GetTopRow() != top) SetTopRow(top);
}

void GridWnd::TopRowChanged() { OnScrollChanged(); }

bool GridWnd::MoveKey(int key)
{
    // Without a current row the move starts just above the top row, so Down lands on the top row
    // itself.
    long row = currentRow_ ? currentRow_ : GetTopRow() - 1;
    const long page = std::max(1L, RowsPerPage(true));
    switch (key) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home: row = 1; break;
    case Qt::Key_End: row = rowCount_; break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The columns move as a click on the horizontal bar's arrow moves them.
        view_->horizontalScrollBar()->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                                         : QAbstractSlider::SliderSingleStepAdd);
        return true;
    default: return false;
    }
    // The key counts as handled even in an empty grid; returning false would pass it on to the
    // window holding the grid.
    if (rowCount_ == 0) return true;
    // Home and Up stop below frozen header rows. The minimum keeps this bound within the row
    // count.
    const long lowest = frozenHeaders_ ? std::min(rowCount_, FirstScrollRow()) : 1L;
    if (frozenHeaders_ && rowCount_ < FirstScrollRow()) return true;
    row = std::clamp(row, lowest, rowCount_);
    SetCurrentCell(row, std::max(1, currentCol_));
    ScrollRowIntoView(row);
    if (selectionMode_ != SelectionMode::None) {
        // Keys replace the selection, with Shift held too, and the hook runs even if the row
        // stayed the same, as with Down on the last row.
        SelectRow(row);
        OnSelectionChanged();
    }
    return true;
}

bool GridWnd::ToggleCheckBox(long row, int col)
{
    if (!kinds_.Toggle(row, col)) return false;
    InvalidateRows(row, row);
    return true;
}

void GridWnd::keyPressEvent(QKeyEvent* event)
{
    // Space reaches this widget because MoveKey turns it down and the view then ignores the event,
    // which Qt hands to the parent.
    if (event->key() != Qt::Key_Space || (event->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    bool toggled = false;
    // The toggle stands before the || so that it runs for each cell; the other way round, the
    // first success would skip the rest.
    for (long row : selected_)
        for (int col = 1; col <= colCount_; ++col) toggled = ToggleCheckBox(row, col) || toggled;
    // With no check box toggled in the selected rows, Space is treated like any other key the grid
    // doesn't use.
    if (!toggled) QWidget::keyPressEvent(event);
}

} // namespace platform::grid
