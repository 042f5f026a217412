/*
 * Splits a grid's rows into printed pages and draws one page at a time on a printer DC.
 * BeginPrinting measures the device and fills the page list that PrepareDC, GetPageRows and
 * PrintPage read, so it has to run before them; EndPrinting empties the list again. Row heights
 * and column widths stay in the grid's screen pixels throughout, and a mapping set in PrintPage
 * scales them to the printer. The header row and the frozen rows are drawn again at the top of
 * each page.
 */
#include "platform/grid/GridPrinter.h"

#include "platform/grid/GridWnd.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/print/CPrintInfo.h"

#include <algorithm>

namespace platform::grid {

namespace {

constexpr int kPointsPerInch = 72;

// Whole pixels, the fraction dropped: 10 points at 96 dpi give 960 / 72 = 13.
int PointsToPixels(int points, int dpi) { return points * dpi / kPointsPerInch; }

} // namespace

GridPrinter::GridPrinter(GridWnd& grid) : grid_(grid) {}

GridPrinter::~GridPrinter() = default;

int GridPrinter::RowHeight(long row) const
{
    // A height held here wins over the grid's own, entry 0 being the header row.
    if (row >= 0 && static_cast<std::size_t>(row) < heights_.size()) return heights_[static_cast<std::size_t>(row)];
    return grid_.GetRowHeightAt(row);
}

int GridPrinter::RowsHeight(long first, long last) const
{
    int height = 0;
    for (long row = first; row <= last; ++row) height += RowHeight(row);
    return height;
}

void GridPrinter::BeginPrinting(gdi::CDC& dc, print::CPrintInfo& info)
{
    using namespace gdi;
    // A device reporting 0 would make the scale below divide by zero.
    printerDpiX_ = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
    printerDpiY_ = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    const DeviceCaps screen = ScreenDeviceCaps();
    screenDpiX_ = std::max(1, screen.logPixelsX);
    screenDpiY_ = std::max(1, screen.logPixelsY);
    area_ = RECT{PointsToPixels(margins_.left, printerDpiX_), PointsToPixels(margins_.top, printerDpiY_),
                 dc.GetDeviceCaps(HORZRES) - PointsToPixels(margins_.right, printerDpiX_),
                 dc.GetDeviceCaps(VERTRES) - PointsToPixels(margins_.bottom, printerDpiY_)};

    // The page's height in the grid's screen pixels, the header and frozen rows taken off.
    const double scale = static_cast<double>(screenDpiY_) / printerDpiY_;
    // A 6000 pixel area at 600 dpi is about 960 grid pixels on a 96 dpi screen; 40 pixels of fixed
    // rows leave 920, or 46 rows of 20.
    const long available =
        static_cast<long>((area_.bottom - area_.top) * scale) - RowsHeight(0, grid_.FrozenRowsShown());
    pages_.clear();
    const long rows = grid_.GetRowCount();
    long first = grid_.FirstScrollRow();
    while (first <= rows) {
        long last = first;
        long used = RowHeight(first);
        // Every page takes at least one row, so a row taller than the page still prints.
        while (last < rows && used + RowHeight(last + 1) <= available) used += RowHeight(++last);
        pages_.emplace_back(first, last);
        first = last + 1;
    }
    // An empty range (last before first): a grid without scrolling rows still prints one page with
    // its fixed rows.
    if (pages_.empty()) pages_.emplace_back(1, 0);
    info.SetMaxPage(static_cast<UINT>(pages_.size()));
    OnBeginPrinting(dc, info);
}

void GridPrinter::PrepareDC(gdi::CDC&, print::CPrintInfo& info)
{
    if (info.m_nCurPage > static_cast<UINT>(pages_.size())) info.m_bContinuePrinting = false;
}

std::pair<long, long> GridPrinter::GetPageRows(int page) const
{
    // Pages count from 1. A page out of range gets the empty range, for which DrawRows draws
    // nothing.
    if (page < 1 || page > GetPageCount()) return {1, 0};
    return pages_[static_cast<std::size_t>(page - 1)];
}

void GridPrinter::PrintPage(gdi::CDC& dc, print::CPrintInfo& info)
{
    using namespace gdi;
    const auto [first, last] = GetPageRows(static_cast<int>(info.m_nCurPage));
    const int saved = dc.SaveDC();
    // Screen pixels of the grid onto the printer's pixels, from the area's corner.
    dc.SetMapMode(MM_ANISOTROPIC);
    // One screen inch becomes one printer inch: at 96 and 600 dpi a column 80 wide prints 500
    // pixels wide.
    dc.SetWindowExt(screenDpiX_, screenDpiY_);
    dc.SetViewportExt(printerDpiX_, printerDpiY_);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(area_.left, area_.top);
    const int top = DrawRows(dc, 0, grid_.FrozenRowsShown(), 0);
    // The grid knows which row opens the page while its cells are drawn.
    struct PageFirstRow {
        PageFirstRow(GridWnd& grid, long row) : grid_(grid) { grid_.SetPrintedPageFirstRow(row); }
        // Runs when PrintPage is left, by an exception too, so the grid never keeps a stale page
        // row.
        ~PageFirstRow() { grid_.SetPrintedPageFirstRow(0); }
        GridWnd& grid_;
    } pageFirstRow(grid_, first);
    DrawRows(dc, first, last, top);
    // The mapping is undone first, so the hook draws in the DC's own units.
    dc.RestoreDC(saved);
    OnPrintHeaderFooter(dc, info);
}

int GridPrinter::DrawRows(gdi::CDC& dc, long first, long last, int top)
{
    using gdi::RECT;
    // Running sums: entry c is column c's left edge and c + 1 its right edge, hence two more
    // entries than columns. Widths 0, 80, 50 give 0, 0, 80, 130.
    std::vector<int> lefts(static_cast<std::size_t>(grid_.GetColCount()) + 2, 0);
    for (int col = 0; col <= grid_.GetColCount(); ++col)
        lefts[static_cast<std::size_t>(col) + 1] = lefts[static_cast<std::size_t>(col)] + grid_.GetColWidth(col);
    for (long row = first; row <= last; ++row) {
        for (int col = 0; col <= grid_.GetColCount(); ++col) {
            if (grid_.GetColWidth(col) <= 0) continue;
            long cellRow = row, bottomRow = row;
            int lastCol = col;
            if (const CellCovering* covering = grid_.FindCovering(row, col)) {
                // A covering prints once, from its first column and from its
                // first row on this page, over the rows it holds here.
                if (col != covering->firstCol || (row != covering->row && row != first)) continue;
                cellRow = covering->row;
                // A covering of rows 45 to 50 on a page starting at 47 is drawn as row 45, at the
                // height of rows 47 to 50.
                bottomRow = std::min(last, covering->lastRow);
                lastCol = std::min(grid_.GetColCount(), covering->lastCol);
            }
            const RECT cell{lefts[static_cast<std::size_t>(col)], top,
                            lefts[static_cast<std::size_t>(lastCol) + 1], top + RowsHeight(row, bottomRow)};
            grid_.DrawCell(dc, cell, cellRow, col, blackWhite_);
        }
        top += RowHeight(row);
    }
    return top;
}

void GridPrinter::EndPrinting() { pages_.clear(); }

void GridPrinter::EndPrinting(gdi::CDC& dc, print::CPrintInfo& info)
{
    // The hook runs while the page list still stands.
    OnEndPrinting(dc, info);
    EndPrinting();
}

} // namespace platform::grid
