#pragma once
// A grid window: a header row (row 0), an optional header column (column 0)
// and rows 1..n of cells, shown on a Qt table view whose every cell is
// painted through a device context, so the drawing code is the one that
// prints. Rows come from a count with a cell-text callback, or from a record
// set whose row n is record n: moving the set there fills its bound buffer.
//
// Frozen rows (rows 1..n) stay below the header row whatever the top row;
// scrolling starts at the row after them.
//
// Derived windows shape the look and the behaviour through the virtual
// hooks below (style query, "may a selection start here", clicks, focus,
// scrolling). The selection is whole rows, kept in the order they were
// selected. Rows share one height unless given their own. UI thread only.
#include "platform/grid/CellKinds.h"
#include "platform/grid/CellStyle.h"
#include "platform/grid/CoveredCells.h"
#include "platform/grid/RichTextFonts.h"

#include "platform/gdi/GdiObjects.h"

#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QScrollBar;

namespace platform::db {
class Recordset;
}

namespace platform::grid {

class GridView;
class CellPainter;

class GridWnd : public QWidget {
public:
    explicit GridWnd(QWidget* parent = nullptr);
    ~GridWnd() override;

    // ---- rows and columns
    using CellTextFn = std::function<std::string(long row, int col)>;
    void SetRowCount(long rows);
    long GetRowCount() const { return rowCount_; }
    void SetColCount(int cols);
    int GetColCount() const { return colCount_; }
    // Text of the cells of rows 1..n (columns 1..m); none leaves them empty.
    void SetCellTextFn(CellTextFn fn) { cellText_ = std::move(fn); }
    // Row n shows record n of the set; the row count follows the set's record
    // count (0 without a set). Null removes the set.
    void SetRecordset(std::shared_ptr<db::Recordset> set);
    const std::shared_ptr<db::Recordset>& GetRecordset() const { return recordset_; }
    // Puts the set on the row's record, filling its bound buffer; false when
    // there is no such record.
    bool MoveToRow(long row);
    // Rows 1..rows stay put below the header row; the top row is never above
    // rows + 1. As header rows they are never selected nor the current cell.
    void SetFrozenRows(long rows, bool headerRows = false);
    bool FrozenRowsAreHeaders() const { return frozenHeaders_; }
    long GetFrozenRows() const { return frozenRows_; }
    // The grid row the view's first row shows: the first row that scrolls.
    long FirstScrollRow() const { return frozenRows_ + 1; }
    // The frozen rows that exist (none past the last row).
    long FrozenRowsShown() const { return std::min(frozenRows_, rowCount_); }
    // A grid without a header row (and without frozen rows) starts with row 1
    // at the top of its view; shown by default.
    void ShowHeaderRow(bool shown);
    bool IsHeaderRowShown() const { return headerRowShown_; }
    void SetHeaderText(int col, std::string text);
    std::string GetHeaderText(int col) const;

    // ---- sizes (pixels); column 0 is the header column, width 0 hides it
    void SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    void SetRowHeight(int height);
    int GetRowHeight() const { return rowHeight_; }
    // The height of the scrolling rows without one of their own (0: the
    // shared height); the header and frozen rows keep the shared height.
    // Rows of one common height then cost nothing each.
    void SetBodyRowHeight(int height);
    int GetBodyRowHeight() const { return bodyRowHeight_ > 0 ? bodyRowHeight_ : rowHeight_; }
    // The rectangle the view takes in the window (the grid area).
    void SetGridArea(const QRect& area);
    QRect GetGridArea() const;
    // Height of the scrolling rows' area below the header and frozen rows.
    int RowAreaHeight() const;
    // The width the columns right of the header column can fill without a
    // horizontal scroll bar: the row area's, less the grid's own vertical bar
    // while the rows need it.
    int ColumnsFitWidth() const;

    // ---- selection of whole rows, in the order they were selected
    void SetSelectionMode(SelectionMode mode);
    SelectionMode GetSelectionMode() const { return selectionMode_; }
    const std::vector<long>& GetSelectedRows() const { return selected_; }
    bool IsRowSelected(long row) const;
    // Adds the row (selects only it unless `add`); no notice of change.
    void SelectRow(long row, bool add = false);
    void DeselectRow(long row);
    void ClearSelection(bool redraw = true);

    // ---- current cell
    void SetCurrentCell(long row, int col);
    long GetCurrentRow() const { return currentRow_; }
    int GetCurrentCol() const { return currentCol_; }

    // ---- scrolling (the top row is the first row shown below the header
    // and the frozen rows; paging counts only the rows that scroll)
    long GetTopRow() const;
    void SetTopRow(long row);
    // The row a reader takes as the first below the header: the top row, or
    // at the end of the rows, where the view lines the last row up with its
    // lower edge, the row above it when the larger part of it shows (a
    // sliver of a row under the header is not read).
    long FirstShownRow() const;
    // Rows that fit below the header from the top row: with `wholeOnly`
    // only the completely visible ones, else a partly visible row counts too.
    long RowsPerPage(bool wholeOnly) const;
    // The largest top row with which the last row is still wholly visible.
    long LastTopRow() const;
    // Moves the top row up while the rows from it leave the page part empty;
    // returns the last row wholly visible (0 without rows).
    long FillPage();
    // Moves the top row by `rows` (negative: up), within 1..LastTopRow().
    void ScrollRows(long rows);
    // Makes the row visible, scrolling as little as possible.
    void ScrollRowIntoView(long row);
    // Hides the view's own vertical scroll bar (a derived window shows its own).
    void UseExternalScrollBar(bool external);

    // ---- drawing
    // Nested: drawing is locked until every lock is released.
    void LockUpdate(bool lock);
    bool IsLocked() const { return locks_ > 0; }
    bool IsDrawing() const { return drawing_ > 0; }
    void Redraw();
    // Invalidates the rows' rectangle; nothing while locked or drawing.
    void InvalidateRows(long first, long last);
    // The standard font (for cells whose style names none).
    void SetStandardFont(const gdi::LOGFONT& font);
    gdi::HFONT GetStandardFont() const;
    COLORREF GetGridLineColor() const { return gridLines_; }
    // The palette selected and realised while cells paint (null: none); it
    // resolves palette-index colours of the cell styles. Not owned.
    void SetPalette(gdi::HPALETTE palette);
    gdi::HPALETTE GetPalette() const { return palette_; }
    void SetGridLineColor(COLORREF color);
    // Whether the view has the keyboard focus.
    bool HasGridFocus() const;
    // Row and column under a point of this window (-1 outside the cells).
    std::pair<long, int> HitTest(const QPoint& point) const;
    // The cell's rectangle in this window's coordinates (empty when hidden).
    QRect CellRect(long row, int col) const;

    // Paints one cell in `rect` of the painter (called by the view).
    void PaintCell(QPainter& painter, const QRect& rect, long row, int col);
    // Paints the header row and the frozen rows of a column (0: the header
    // column) in `rect`, one row height each from its top.
    void PaintFixedRows(QPainter& painter, const QRect& rect, int col);
    // Input from the view (rows and columns of the grid).
    void CellPressed(long row, int col, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                     const QPoint& globalPos);
    void CellDoubleClicked(long row, int col);
    void FocusChanged(bool gained);
    // The focus a click gives, before its press is handled: the rows stay
    // where the user saw them, whatever the window does when the focus
    // comes, so the press lands on the row under the pointer.
    void TakeClickFocus();
    void TopRowChanged();
    // The arrow and paging keys: up and down move the current row, left
    // and right scroll the columns. False for any other key.
    bool MoveKey(int key);
    // The table view that takes the keyboard focus and the keys.
    QWidget& View() const;

protected:
    // The style query: fills `style` for the cell. The base gives row 0 the
    // header look and text, column 0 the header look, other cells the
    // callback's text and selected rows the system's highlight colours.
    virtual void GetStyleRowCol(long row, int col, CellStyle& style);
    // Whether a selection may start at the cell (the base: any cell of a row).
    virtual bool MaySelectionStart(long row, int col) { return row > 0; }
    // A left press; true when the derived window handled it.
    virtual bool OnLButtonHitRowCol(long row, int col, Qt::KeyboardModifiers modifiers) { return false; }
    virtual void OnRButtonClickedRowCol(long row, int col, const QPoint& globalPos) {}
    virtual void OnLButtonDblClkRowCol(long row, int col) {}
    virtual void OnSelectionChanged() {}
    virtual void OnGridFocus(bool gained) {}
    // After every change of the top row or the row range.
    virtual void OnScrollChanged() {}
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ResetModel();
    void UpdateFocusFrame();
    void ApplyColWidths();
    // The header row and the frozen rows shown take the view's header.
    void ApplyHeaderHeight();

    std::unique_ptr<class GridModel> model_;
    GridView* view_;
    long rowCount_ = 0;
    int colCount_ = 0;
    long frozenRows_ = 0;
    bool frozenHeaders_ = false;
    CellTextFn cellText_;
    std::shared_ptr<db::Recordset> recordset_;
    std::vector<std::string> headers_;
    std::vector<int> colWidths_; // [0] the header column
    int rowHeight_ = 20;
    int bodyRowHeight_ = 0;
    SelectionMode selectionMode_ = SelectionMode::SingleRow;
    std::vector<long> selected_;
    long currentRow_ = 0;
    int currentCol_ = 0;
    int locks_ = 0;
    int drawing_ = 0;
    bool externalScrollBar_ = false;
    bool areaSet_ = false;
    bool headerRowShown_ = true;
    gdi::CFont standardFont_;
    COLORREF gridLines_ = gdi::RGB(192, 192, 192);
    gdi::HPALETTE palette_ = nullptr;

    // ---- row heights fitted to the texts, column painters, drawing on any context
public:
    // The height row `row` needs for its texts (at least the shared row
    // height): the tallest cell text of the row in its style's font, line
    // breaks of multi-line cells counted.
    int FittedRowHeight(long row);
    // Gives each row of first..last its fitted height. A new row count or
    // set forgets them. A derived grid that knows its rows' heights better
    // may fit them its own way.
    virtual void FitRowHeights(long first, long last);
    // The height row `row` is shown with.
    int GetRowHeightAt(long row) const;
    // The cells of column `col` (1..n) are drawn by `painter` instead of as
    // text (null: as text again); header cells stay text.
    void SetColumnPainter(int col, std::shared_ptr<CellPainter> painter);
    CellPainter* GetColumnPainter(int col) const;
    // Draws cell (row, col) into `cell` of any device context (a view's or a
    // printer's): interior, grid lines on the right and bottom edge, then the
    // text or the column's painter. `blackWhite` draws white interiors with
    // black text and lines.
    void DrawCell(gdi::CDC& dc, const gdi::RECT& cell, long row, int col, bool blackWhite = false);

private:
    std::vector<std::shared_ptr<CellPainter>> painters_; // [col]

public:
    // ---- covered cells: columns first..last of a row shown as one cell
    // with the first cell's style and text
    void CoverCells(long row, int firstCol, int lastCol);
    // Rows firstRow..lastRow of columns firstCol..lastCol as one cell.
    void CoverCells(long firstRow, int firstCol, long lastRow, int lastCol);
    void ClearCoveredCells();
    // ---- whole-column alignment of the rows from 1 (the header row keeps its own)
    void SetColAlignment(int col, CellAlign align);
    CellAlign GetColAlignment(int col) const;

private:
    // Paints the part of a covering that lies in the cell at `rect`; false
    // when the cell lies in no covering.
    bool PaintCoveredPart(QPainter& painter, const QRect& rect, long row, int col);

    CoveredCells covered_;
    std::vector<CellAlign> colAlign_; // [col]; missing: left
    bool inCovering_ = false;

public:
    // ---- check-box cells, static text rows and bold rows (CellKinds.h);
    // the derived grid's style query applies them (CellKinds::ApplyStyle)
    CellKinds& Kinds() { return kinds_; }
    const CellKinds& Kinds() const { return kinds_; }
    // Toggles the check-box cell and redraws its row; false for another cell.
    bool ToggleCheckBox(long row, int col);

protected:
    // Space toggles the check-box cells of the selected rows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CellKinds kinds_;

public:
    // ---- rows of their own height, border lines, rich text
    // Gives row `row` (0 and frozen rows included) its own height; a
    // scrolling row keeps it until a new row count or set.
    void SetRowHeightAt(long row, int height);
    // Rows first..last (last < 0: to the end) get a border line above them,
    // in place of the grid line between them and the row above.
    void SetBorderAboveRows(long first, long last = -1);
    void ClearBorderAboveRows() { borderRows_.clear(); }
    bool HasBorderAbove(long row) const;
    // Column `col` gets a border line on its left, in place of the grid line
    // between it and the column before it.
    void SetBorderLeftOfCol(int col, bool on);
    bool HasBorderLeft(int col) const;
    void SetBorderColor(COLORREF color) { borderColor_ = color; }
    COLORREF GetBorderColor() const { return borderColor_; }
    // While a printer draws a page: the page's first scrolling row (0 when
    // none is being printed). A grid that leaves out what the row above
    // repeats writes that row in full, so every printed page reads alone.
    void SetPrintedPageFirstRow(long row) { printedPageFirstRow_ = row; }
    long PrintedPageFirstRow() const { return printedPageFirstRow_; }
    // The covering the cell lies in (null: none).
    const CellCovering* FindCovering(long row, int col) const { return covered_.Find(row, col); }
    // Height of rows first..last as shown (header and frozen rows included).
    int RowsHeight(long first, long last) const;

private:
    // Top of a header or frozen row in the column header.
    int FixedRowTop(long row) const;
    // The rich text's size or drawing in the cell's text rectangle.
    int RichTextHeight(gdi::CDC& dc, const CellStyle& style, int logPixelsY);
    void DrawRichText(gdi::CDC& dc, const gdi::RECT& text, const CellStyle& style, bool blackWhite);

    // FittedRowHeight measuring on `dc` (the screen's information context).
    int FittedRowHeight(gdi::CDC& dc, long row);
    // Rows that fit in the row area from `top` (only whole ones with `wholeOnly`).
    long RowsFrom(long top, bool wholeOnly) const;
    // Hands the scrolling rows' own heights to the view.
    void ApplyBodyHeights();

    std::vector<int> fixedHeights_; // [row] of the header row and frozen rows; 0: the shared height
    std::vector<int> bodyHeights_;  // [row - first scrolling row]; 0: the shared height
    bool heightsPending_ = false;   // heights the hidden view has not been given
    std::vector<std::pair<gdi::HFONT, int>> lineHeights_; // one text line's height by font, while fitting
    std::vector<std::pair<long, long>> borderRows_;
    std::vector<bool> borderCols_; // [col]
    COLORREF borderColor_ = gdi::RGB(0, 0, 0);
    RichTextFonts richFonts_;
    long printedPageFirstRow_ = 0;
};

} // namespace platform::grid
