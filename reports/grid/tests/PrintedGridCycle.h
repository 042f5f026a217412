#pragma once
// The printed-grid cycle run as a report view runs it, into a PDF file, with
// what the cycle laid out noted right after BeginPrinting (the report
// forgets its bands when the job ends), and the checks every printed grid
// report shares: the grid's width for the printable width, its rows fitted
// and made taller by the report's factor, the four margins, the page count of
// the grid's pagination, and in the PDF the rows inside the grid's area on
// each page, clear of the title, header and footer bands.
#include "reports/grid/src/CPrintedGridReport.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridWnd.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/ui/CView.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace grid_cycle_testing {

// Report class R with its page frame open to the test.
template <class R>
class Observed : public R {
public:
    using R::R;
    platform::gdi::CRect Printable() const { return this->m_printableRect; }
    platform::gdi::CRect Header() const { return this->m_headerRect; }
    platform::gdi::CRect Title() const { return this->m_titleRect; }
    platform::gdi::CRect Footer() const { return this->m_footerRect; }
    int PageCount() const { return this->m_numPages; }
};

// What the cycle laid out, taken right after BeginPrinting.
struct Layout {
    int dpiX = 0, dpiY = 0, pageWidth = 0, pageHeight = 0;
    platform::gdi::CRect printable, header, title, footer;
    int pageCount = 0;
    UINT maxPage = 0;
    platform::grid::GridPrintMargins margins;
    platform::gdi::RECT area{};
    int gridWidth = 0;
    std::vector<int> heights;             // rows 0..n as printed
    std::vector<int> fitted;              // rows 0..n as fitted
    std::vector<std::pair<long, long>> pages; // rows of each page
};

template <class R>
class CycleView : public platform::ui::CView {
public:
    explicit CycleView(Observed<R>& report) : report_(report) {}
    Layout layout;

protected:
    void OnDraw(platform::gdi::CDC*) override {}
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override
    {
        report_.PrepareGridPrinting(info);
        return true;
    }
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        using namespace platform::gdi;
        report_.BeginGridPrinting(dc, info);
        Layout& l = layout;
        l.dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        l.dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        l.pageWidth = dc->GetDeviceCaps(HORZRES);
        l.pageHeight = dc->GetDeviceCaps(VERTRES);
        l.printable = report_.Printable();
        l.header = report_.Header();
        l.title = report_.Title();
        l.footer = report_.Footer();
        l.pageCount = report_.PageCount();
        l.maxPage = info->GetMaxPage();
        const platform::grid::GridPrinter& printer = *report_.GetGridPrinter();
        l.margins = printer.GetMargins();
        l.area = printer.GetPageArea();
        platform::grid::GridWnd& grid = *report_.PrintedGrid();
        l.gridWidth = grid.width();
        for (long row = 0; row <= grid.GetRowCount(); ++row) {
            l.heights.push_back(grid.GetRowHeightAt(row));
            l.fitted.push_back(grid.FittedRowHeight(row));
        }
        for (int page = 1; page <= printer.GetPageCount(); ++page) l.pages.push_back(printer.GetPageRows(page));
    }
    void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        if (info) report_.PrepareGridDC(dc, info);
    }
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        report_.PrintGridPage(dc, info);
    }
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        report_.EndGridPrinting(dc, info);
    }

private:
    Observed<R>& report_;
};

struct Printed {
    platform::print::PrintResult result;
    Layout layout;
    std::vector<beacon::testing::PdfWord> words;
};

// The capabilities of an A4 printer of `dpiX` x `dpiY` dots per inch.
inline platform::gdi::DeviceCaps A4Printer(int dpiX, int dpiY)
{
    platform::gdi::DeviceCaps caps;
    caps.technology = platform::gdi::DT_RASPRINTER;
    caps.logPixelsX = dpiX;
    caps.logPixelsY = dpiY;
    caps.horzRes = caps.physicalWidth = static_cast<int>(8.27 * dpiX);
    caps.vertRes = caps.physicalHeight = static_cast<int>(11.69 * dpiY);
    return caps;
}

// Prints the report on A4 into a PDF file at `dpi`; `caps` stand in for
// the printer's own capabilities.
template <class R>
Printed Print(Observed<R>& report, int dpi, std::optional<platform::gdi::DeviceCaps> caps = {})
{
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("grid.pdf");
    CycleView<R> view(report);
    platform::print::CPrintInfo info;
    info.PrintToPdf(pdf.c_str(), dpi);
    info.Printer().setPageSize(QPageSize(QPageSize::A4));
    info.SetDeviceCaps(caps);
    Printed printed;
    printed.result = platform::print::RunPrintJob(view, info);
    printed.layout = view.layout;
    printed.words = beacon::testing::PdfWords(pdf);
    return printed;
}

// The laid-out grid against the cycle's rules, with `rowFactor` the report's.
inline void ExpectLaidOut(const Layout& l, double rowFactor, int screenDpiX)
{
    // The printable width in screen pixels.
    const double ratio = static_cast<double>(l.dpiX) / screenDpiX;
    EXPECT_EQ(l.gridWidth, static_cast<int>((l.printable.right - l.printable.left) / ratio));
    ASSERT_EQ(l.heights.size(), l.fitted.size());
    for (std::size_t row = 0; row < l.heights.size(); ++row)
        EXPECT_EQ(l.heights[row], static_cast<int>(l.fitted[row] * rowFactor)) << "row " << row;
    // Margins in points, each truncated.
    const int bands = std::max(l.header.Height(), l.title.Height());
    EXPECT_EQ(l.margins.top, static_cast<int>(((bands + l.printable.top) / double(l.dpiY) + 0.3125) * 72));
    EXPECT_EQ(l.margins.bottom,
              static_cast<int>(((l.footer.Height() + l.pageHeight - l.printable.bottom) / double(l.dpiY) + 0.0625) * 72));
    EXPECT_EQ(l.margins.left, static_cast<int>(l.printable.left / double(l.dpiX) * 72));
    EXPECT_EQ(l.margins.right, static_cast<int>((l.pageWidth - l.printable.right) / double(l.dpiX) * 72));
    // The page count is the grid's pagination's.
    EXPECT_EQ(l.pageCount, static_cast<int>(l.pages.size()));
    EXPECT_EQ(l.maxPage, l.pages.size());
}

// A box in points on the paper (device pixels of a PDF page from its corner).
struct Box {
    double left, top, right, bottom;
    bool Holds(const beacon::testing::PdfWord& w) const
    {
        return w.xMin < right && w.xMax > left && w.yMin < bottom && w.yMax > top;
    }
};

inline Box BoxOf(const platform::gdi::RECT& r, const Layout& l)
{
    return {r.left * 72.0 / l.dpiX, r.top * 72.0 / l.dpiY, r.right * 72.0 / l.dpiX, r.bottom * 72.0 / l.dpiY};
}

// The words of one grid column's cells below the header row, page by page
// and top to bottom: `left` and `right` are the column's edges in the
// grid's screen pixels. Words inside the title, header and footer bands do
// not count; the grid's area lies clear of the bands and every word counted
// lies inside it.
inline std::vector<beacon::testing::PdfWord> ColumnPdfWords(const Printed& p, int left, int right, int screenDpiX)
{
    const Layout& l = p.layout;
    const Box area = BoxOf(l.area, l);
    const double toPoints = 72.0 / screenDpiX;
    const double rowsTop = area.top + l.heights.at(0) * toPoints;
    const Box bands[] = {BoxOf(l.header, l), BoxOf(l.title, l), BoxOf(l.footer, l)};
    for (const Box& band : bands)
        EXPECT_TRUE(band.bottom <= area.top || band.top >= area.bottom) << "a band reaches into the grid's area";
    std::vector<beacon::testing::PdfWord> in;
    for (const auto& w : p.words) {
        const double middle = (w.xMin + w.xMax) / 2;
        if (middle < area.left + left * toPoints || middle > area.left + right * toPoints) continue;
        if (w.yMin < rowsTop - 0.5) continue;
        if (std::any_of(std::begin(bands), std::end(bands), [&](const Box& band) { return band.Holds(w); })) continue;
        EXPECT_LE(w.yMax, area.bottom + 0.5) << "'" << w.text << "' lies below the grid's area";
        in.push_back(w);
    }
    std::stable_sort(in.begin(), in.end(), [](const auto& a, const auto& b) {
        if (a.page != b.page) return a.page < b.page;
        if (std::abs(a.yMin - b.yMin) > 0.5) return a.yMin < b.yMin;
        return a.xMin < b.xMin;
    });
    return in;
}

inline std::vector<std::string> ColumnWords(const Printed& p, int left, int right, int screenDpiX)
{
    std::vector<std::string> texts;
    for (const auto& w : ColumnPdfWords(p, left, right, screenDpiX)) texts.push_back(w.text);
    return texts;
}

// The same column's printed lines: the words of one page at one height,
// joined by a space.
inline std::vector<std::string> ColumnLines(const Printed& p, int left, int right, int screenDpiX)
{
    std::vector<std::string> lines;
    const beacon::testing::PdfWord* before = nullptr;
    for (const auto& w : ColumnPdfWords(p, left, right, screenDpiX)) {
        if (before && before->page == w.page && std::abs(before->yMin - w.yMin) <= 0.5)
            lines.back() += " " + w.text;
        else
            lines.push_back(w.text);
        before = &w;
    }
    return lines;
}

} // namespace grid_cycle_testing
