#pragma once
// The diary grid: one diary record per row in eight columns (date, time,
// time block, blood glucose, insulin, carbohydrates, exercise, events), its
// texts formatted by the diary report's model. The date shows only on the
// first row of each day and of each printed page; the header spans the date and time columns and
// names the current display units. On screen and in print.
#include "common/grids/CDailyDiaryMeasGridWnd.h"

#include "platform/gdi/CDC.h"

#include <memory>
#include <string>
#include <unordered_map>

class CRptCmnDiaryData;

class CDailyDiaryGridWnd : public CDailyDiaryMeasGridWnd {
public:
    using CDailyDiaryMeasGridWnd::CDailyDiaryMeasGridWnd;

    static constexpr int kColumns = 8;

    // The model whose formatter and strings the cells use (not owned).
    void SetFormatter(CRptCmnDiaryData* model) { model_ = model; }
    // The base's look, eight columns of the satellite's widths, columns 2,
    // 4 and 6 right-aligned and 3 centred, and the header row.
    void SetupGrid() override;
    // Writes the header row again with the current unit labels; with
    // `redraw`, locked meanwhile and redrawn after.
    void UpdateHeaders(bool redraw);
    // Column 1..8's width from the satellite (strings 147..154, decimal
    // pixels); 0 for a missing string or any other column.
    int GetColumnWidth(int col) const;
    // A text of several lines (the insulin doses, one a line) shows whole:
    // its row grows to hold them, on screen as the rows come into view. On
    // paper a text wider than its column goes on over more lines too (the
    // rows are fitted before printing); on screen it keeps its width.
    void SetWrapTexts(bool on);
    // Fits the rows in order, each row's day kept for the row after, so
    // the set is not moved back a record to find whether a date is written.
    void FitRowHeights(long first, long last) override;

protected:
    std::string GetCellText(long row, int col) override;
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override;

private:
    // The date cell: empty when the record before is of the same day,
    // unless the row opens a printed page.
    std::string GetDateText(long row);
    // Whether `text` needs more than one line of column `col` (a cell draws
    // its text a few pixels in from its edges). Widths are measured once
    // per text.
    bool NeedsWrapping(const std::string& text, int col);

    CRptCmnDiaryData* model_ = nullptr;
    bool wrapTexts_ = false;
    std::unique_ptr<platform::gdi::CDC> measuring_;
    std::unordered_map<std::string, int> textWidths_;
    // While the rows are fitted (the records unchanged): the last row whose
    // date cell was asked for, and its day.
    bool fitting_ = false;
    long dayRow_ = 0;
    double day_ = 0;
};
