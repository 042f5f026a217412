/*
 * Keeps the rows of a list in a row store and lets the grid show them: GetStyleRowCol hands over
 * text and style cell by cell. Row changes go to the store first, then SyncRows fits the grid's
 * row count to it. Grid rows count from 1, with row 0 for the titles, and store indexes from 0;
 * IndexOf and FindRow convert between the two.
 */
#include "app/shell/grids/CListBoxGrid.h"

#include <stdexcept>

using platform::grid::CellAlign;
using platform::grid::CellStyle;

// The first entry fills index 0, so that align_ can be indexed by grid column, which AddColumn
// counts from 1.
CListBoxGrid::CListBoxGrid(QWidget* parent) : CGridWnd(parent), align_{CellAlign::Left} {}

void CListBoxGrid::SetupGrid()
{
    CGridWnd::SetupGrid();
    SetStretchLastColumn(true);
    StretchLastColumn();
}

void CListBoxGrid::SelectRowByText(const std::string& text, bool exact)
{
    // Cleared before the search, so a text that is not found leaves nothing selected.
    ClearSelection(true);
    if (const long row = FindRow(text, exact)) SelectRow(row);
}

void CListBoxGrid::AddColumn(const std::string& title, int width, int alignment)
{
    // Checked before the grid changes, so a refused column leaves no trace.
    if (alignment < 0 || alignment > 2)
        throw std::invalid_argument("column alignment " + std::to_string(alignment) + " is not 0, 1 or 2");
    const int col = GetColCount() + 1;
    SetColCount(col);
    align_.push_back(static_cast<CellAlign>(alignment));
    SetHeaderText(col, title);
    SetColWidth(col, width);
    // A list whose columns have no titles has no title row: its first row is at the top.
    bool titled = false;
    // One title is enough: after columns "" and "Name" the row is hidden by the first and shown by
    // the second.
    for (int c = 1; c <= col; ++c) titled = titled || !GetHeaderText(c).empty();
    ShowHeaderRow(titled);
}

std::size_t CListBoxGrid::IndexOf(long row) const
{
    // With three rows, 1 to 3 give 0 to 2, while 0 and 4 throw. Testing for less than 1 first
    // keeps a negative row out of the unsigned cast.
    if (row < 1 || static_cast<std::size_t>(row) > store_.size())
        throw std::out_of_range("list-box grid row " + std::to_string(row) + " does not exist");
    return static_cast<std::size_t>(row - 1);
}

void CListBoxGrid::SyncRows()
{
    LockUpdate(true);
    SetRowCount(static_cast<long>(store_.size()));
    LockUpdate(false);
    // Needed even when the count is unchanged, as after SetRowText.
    Redraw();
}

long CListBoxGrid::AddRow(const std::string& text, std::uint32_t data)
{
    const std::size_t index = store_.Add(text, data);
    SyncRows();
    return static_cast<long>(index) + 1;
}

void CListBoxGrid::SetRows(const CListBoxRowStore& rows)
{
    ClearSelection(true);
    store_ = rows;
    SyncRows();
}

bool CListBoxGrid::RemoveRowByText(const std::string& text)
{
    if (!store_.RemoveByText(text)) return false;
    SyncRows();
    return true;
}

void CListBoxGrid::DeleteRow(long row)
{
    // IndexOf throws for a missing row before the store or the selection is touched.
    store_.Remove(IndexOf(row));
    DeselectRow(row);
    SyncRows();
}

long CListBoxGrid::FindRow(const std::string& text, bool exact)
{
    const std::size_t index = store_.Find(text, exact);
    // 0 means not found, as no list row has that number.
    return index == CListBoxRowStore::npos ? 0 : static_cast<long>(index) + 1;
}

void CListBoxGrid::SetRowText(long row, const std::string& text)
{
    store_.SetText(IndexOf(row), text);
    SyncRows();
}

void CListBoxGrid::DeleteAllRows()
{
    ClearSelection(true);
    store_.Clear();
    SyncRows();
}

std::uint32_t CListBoxGrid::GetRowData(long row) const { return store_.GetData(IndexOf(row)); }

void CListBoxGrid::SetRowData(long row, std::uint32_t data) { store_.SetData(IndexOf(row), data); }

void CListBoxGrid::GetSelectedRows(std::vector<unsigned>& rows) const
{
    rows.clear();
    for (const long row : CGridWnd::GetSelectedRows())
        if (row > 0) rows.push_back(static_cast<unsigned>(row));
}

void CListBoxGrid::SetInsertMode(int mode)
{
    store_.SetInsertMode(mode);
    Redraw();
}

void CListBoxGrid::GetStyleRowCol(long row, int col, CellStyle& style)
{
    CGridWnd::GetStyleRowCol(row, col, style);
    if (col >= 1 && static_cast<std::size_t>(col) < align_.size()) style.align = align_[static_cast<std::size_t>(col)];
    // Column titles are cut like the cells below them, aligned with them.
    if (row == 0) style.ellipsis = true;
    // Between a removal from the store and SyncRows the grid still counts the old rows; the bound
    // keeps such a cell from reading past the end.
    if (row >= 1 && col >= 1 && static_cast<std::size_t>(row) <= store_.size())
        style.value = store_.Cell(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(col - 1));
    style.readOnly = true;
}
