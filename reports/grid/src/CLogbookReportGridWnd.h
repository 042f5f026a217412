#pragma once
// The logbook grid: one row per logbook day (S_LOGBOOK_DAY) in fourteen
// columns (the day, then per meal time block its insulin doses and its
// blood-glucose readings) under three header rows: the blocks' names, then
// what each column holds. Before any day list is set it shows the header
// rows and one empty row. The insulin columns share the width the other
// columns leave, each at least as wide as the widest dose entry. On screen, in print and, without a model, for the blank
// logbook.
#include "reports/grid/src/LogbookDay.h"

#include "VelGridReports/VelGridReports.h"
#include "common/grids/CGridWnd.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CReportCommonLogbook;

class CLogbookReportGridWnd : public CGridWnd {
public:
    static constexpr int kColumns = 14;
    // Rows 1 and 2 are header rows below the grid's own header row 0; the days start at row 3.
    static constexpr long kFirstDayRow = 3;
    static constexpr int kMinInsulinWidth = 1;
    // Pixels of a cell beside its text.
    static constexpr int kCellTextMargin = 5;

    // The widths the columns are measured to, in pixels.
    struct Widths {
        int date = 0;
        int insulinHeader = 0;
        int beforeAfter = 0;
        int single = 0;
        int minimumTotal = 0;
        // An insulin column's least width: its widest dose entry's, at least kMinInsulinWidth.
        int insulin = kMinInsulinWidth;
        bool operator==(const Widths&) const = default;
    };

    using CGridWnd::CGridWnd;

    // The model whose unit name and highest reading the grid shows and
    // measures; none for the blank logbook. Not owned.
    void SetModel(CReportCommonLogbook* model) { model_ = model; }
    // Measures the widths, then sets the grid up.
    void Initialize();
    void SetupGrid() override;
    // Shows `days` (not owned, kept until the next call; null: none). A
    // day's texts are asked for when its row is drawn or measured.
    void SetData(LogbookDaySource* days);
    // The day rows by their lines (days of as many lines are as tall), the
    // header rows as the base fits them.
    void FitRowHeights(long first, long last) override;
    // Page up / down and line up / down; other commands do nothing.
    void Scroll(VELGRIDREPORTSLib::_E_REPORT_COMMAND command);
    // A day row's cell text; empty outside the day list.
    std::string GetCellText(long row, int col) const;
    const Widths& GetWidths() const { return widths_; }
    // Shares the width the other columns leave of `clientWidth` among the
    // insulin columns, or narrows them to their least width (the widest dose
    // entry's, so no dose is cut) when too little is left.
    void FitColumnsToWidth(int clientWidth);

protected:
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override;
    void resizeEvent(QResizeEvent* event) override;
    // The width a cell needs for a text in the grid's font (scheme font 5,
    // normal weight); 0 for no text.
    virtual int TextWidth(const std::string& text);
    // A header string of the module's satellite; none when it lacks it.
    virtual std::optional<std::string> HeaderString(std::uint32_t id);
    // The widths of the first measuring; MeasureReadings again on new data.
    void Measure();
    void MeasureReadings();
    int MinimumTotal() const;

private:
    std::string HeaderRowText(long row, int col);
    // The day rows' heights: the common one of two lines for every row
    // without one of its own, and their own for the taller days.
    void FitDayRows();
    std::string UnitName() const;

    CReportCommonLogbook* model_ = nullptr;
    LogbookDaySource* days_ = nullptr;
    Widths widths_;
    platform::gdi::CFont cellFont_;
    platform::gdi::CFont boldFont_;
};
