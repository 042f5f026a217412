#pragma once
// A grid window that behaves like a multi-column list box: columns with a
// title, width and alignment; rows given as one text with the cells
// separated by tabs, each carrying a 32-bit data word; appended or kept
// sorted. The rows live in the row store; the grid shows them read-only
// (grid row n is store row n - 1, row 0 the column headers). Operations on
// a row outside the store raise std::out_of_range and change nothing.
#include "common/grids/CGridWnd.h"
#include "app/shell/grids/CListBoxRowStore.h"

#include <cstdint>
#include <string>
#include <vector>

class CListBoxGrid : public CGridWnd {
public:
    explicit CListBoxGrid(QWidget* parent = nullptr);

    // The base look, the last column stretched; column titles are read-only,
    // aligned like their column and cut with an ellipsis when too long.
    void SetupGrid() override;
    // Clears the selection, then selects the row FindRow finds, if any.
    void SelectRowByText(const std::string& text, bool exact) override;
    // alignment: 0 left, 1 centre, 2 right. While no column has a title the
    // list shows no title row.
    virtual void AddColumn(const std::string& title, int width, int alignment);
    // Returns the new row's grid row.
    virtual long AddRow(const std::string& text, std::uint32_t data);
    virtual bool RemoveRowByText(const std::string& text);
    virtual void DeleteRow(long row);
    // The grid row, or 0 when none.
    virtual long FindRow(const std::string& text, bool exact);
    virtual void SetRowText(long row, const std::string& text);
    virtual void DeleteAllRows();
    // Replaces every row by those of `rows`, in their order, taking its
    // insert mode and locale: a list kept sorted elsewhere is shown without
    // being sorted again.
    void SetRows(const CListBoxRowStore& rows);

    std::uint32_t GetRowData(long row) const;
    void SetRowData(long row, std::uint32_t data);
    // Empties `rows`, then appends the selected grid rows in selection order.
    void GetSelectedRows(std::vector<unsigned>& rows) const;
    // 0 append, 1 ascending, 2 descending; switching to 1 or 2 sorts the rows.
    void SetInsertMode(int mode);
    int GetInsertMode() const { return store_.GetInsertMode(); }
    void SetLocale(platform::locale::LCID lcid) { store_.SetLocale(lcid); }
    const CListBoxRowStore& Store() const { return store_; }

protected:
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override;

private:
    // The store index of a grid row; std::out_of_range outside the store.
    std::size_t IndexOf(long row) const;
    // Brings the grid's row count to the store's and redraws.
    void SyncRows();

    CListBoxRowStore store_;
    std::vector<platform::grid::CellAlign> align_; // [0] the header column
};
