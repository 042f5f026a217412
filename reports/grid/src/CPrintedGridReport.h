#pragma once
// The printed-grid cycle that the printed grid reports (diary, logbook,
// blank logbook) share: the body of
// the page is a grid window that is never shown, laid out for the printer
// below the report's title and header bands and above its footer band.
//
// On BeginPrinting the grid window is sized so that its width in screen
// pixels covers the printable width (columns keep their proportions), every
// row is fitted to its contents and then made taller by the report's row
// factor, and the grid's own pagination lays the rows into pages inside
// margins (in points) that keep them clear of the bands. The page count is
// the one the grid's pagination gives.
//
// A derived report makes its grid in PrepareGridPrinting (on the first call),
// gives it here with SetPrintedGrid and gives it its rows; the control's
// IOrvReportPrinted then runs BeginGridPrinting, PrepareGridDC for each page
// while printing, PrintGridPage and EndGridPrinting.
// COM failures are thrown as platform::com::ComError. UI thread only.
#include "VelReport/CReportPrinted.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridWnd.h"

#include <QPointer>

#include <memory>

class CPrintedGridReport : public CReportPrinted {
public:
    // Fitted row heights are multiplied by `rowFactor` and truncated; 1 keeps them.
    explicit CPrintedGridReport(double rowFactor);
    ~CPrintedGridReport() override;
    CPrintedGridReport(const CPrintedGridReport&) = delete;
    CPrintedGridReport& operator=(const CPrintedGridReport&) = delete;

    // The cycle: the report makes its grid on the first call (SetPrintedGrid)
    // and gives it its rows.
    virtual long PrepareGridPrinting(platform::print::CPrintInfo* info) = 0;
    // The rest of the cycle. Without a grid, context or print information: E_POINTER.
    long BeginGridPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    long PrepareGridDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    long PrintGridPage(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    long EndGridPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);

    // The grid that prints (null before the first PreparePrinting) and its pagination.
    platform::grid::GridWnd* PrintedGrid() const { return grid_; }
    const platform::grid::GridPrinter* GetGridPrinter() const { return printer_.get(); }
    double GetRowFactor() const { return rowFactor_; }

protected:
    // Takes the grid the report made (owned by its parent window); its
    // pagination prints in the grid's colours.
    void SetPrintedGrid(platform::grid::GridWnd* grid);

private:
    // Sizes the grid for the printable width and fits its rows.
    void LayOutGrid(platform::gdi::CDC& dc);
    platform::grid::GridPrintMargins Margins(platform::gdi::CDC& dc) const;

    double rowFactor_;
    QPointer<platform::grid::GridWnd> grid_;
    std::unique_ptr<platform::grid::GridPrinter> printer_;
};
