#pragma once
// A grid's own print pagination: the grid's rows laid out page by page inside
// margins given in points (1/72 inch), the header row and the frozen rows at
// the top of every page, each page drawn on the printer's device context
// through the grid's cell drawing (covered cells, borders and rich text as on
// screen), in colour or in black and white. The grid's sizes are screen
// pixels; a page scales them by the printer's resolution over the screen's.
//
// The print cycle calls BeginPrinting (paginates and sets the job's maximum
// page), then PrepareDC and PrintPage for each page, then EndPrinting. Each
// step ends in a hook for a derived printer; they do nothing here. UI thread only.
#include "platform/gdi/GdiTypes.h"

#include <utility>
#include <vector>

namespace platform::gdi {
class CDC;
}
namespace platform::print {
class CPrintInfo;
}

namespace platform::grid {

class GridWnd;

// Distances from the edges of the printable area, in points.
struct GridPrintMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const GridPrintMargins&) const = default;
};

class GridPrinter {
public:
    explicit GridPrinter(GridWnd& grid);
    virtual ~GridPrinter();

    void SetMargins(const GridPrintMargins& margins) { margins_ = margins; }
    const GridPrintMargins& GetMargins() const { return margins_; }
    // Black and white only (the default) or in the grid's colours.
    void SetBlackWhite(bool on) { blackWhite_ = on; }
    bool GetBlackWhite() const { return blackWhite_; }
    // The heights rows 0..n print with, in screen pixels; none given: the
    // heights the grid shows them with.
    void SetRowHeights(std::vector<int> heights) { heights_ = std::move(heights); }

    // Lays the rows out into pages for the job's device and sets the job's
    // last page (one page with the header row alone for a grid without rows).
    void BeginPrinting(gdi::CDC& dc, print::CPrintInfo& info);
    // Stops the job past the last page.
    void PrepareDC(gdi::CDC& dc, print::CPrintInfo& info);
    // The header row and the rows of the job's current page, then the hook.
    void PrintPage(gdi::CDC& dc, print::CPrintInfo& info);
    // Forgets the pages.
    void EndPrinting();
    void EndPrinting(gdi::CDC& dc, print::CPrintInfo& info);

    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    // The first and last grid row of page `page` (from 1); (1, 0) for a page
    // without rows.
    std::pair<long, long> GetPageRows(int page) const;
    // Where the rows go on the device: the printable area less the margins, in device pixels.
    gdi::RECT GetPageArea() const { return area_; }

    // Rows first..last as they print: their height in screen pixels.
    int RowsHeight(long first, long last) const;

protected:
    // After the pages are laid out.
    virtual void OnBeginPrinting(gdi::CDC& dc, print::CPrintInfo& info) {}
    // Header and footer of a page, once its rows are drawn.
    virtual void OnPrintHeaderFooter(gdi::CDC& dc, print::CPrintInfo& info) {}
    // Before the pages are forgotten.
    virtual void OnEndPrinting(gdi::CDC& dc, print::CPrintInfo& info) {}

private:
    int RowHeight(long row) const;
    // Draws rows first..last from `top` (screen pixels); returns the bottom.
    int DrawRows(gdi::CDC& dc, long first, long last, int top);

    GridWnd& grid_;
    GridPrintMargins margins_;
    bool blackWhite_ = true;
    std::vector<int> heights_;
    std::vector<std::pair<long, long>> pages_;
    gdi::RECT area_{};
    int printerDpiX_ = 96, printerDpiY_ = 96, screenDpiX_ = 96, screenDpiY_ = 96;
};

} // namespace platform::grid
