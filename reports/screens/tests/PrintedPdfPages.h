#pragma once
// A printed report of the module run through the print cycle into a PDF
// file (A4, 600 dpi), read back with pdftotext -bbox: what the reader sees
// as lines, where the engine put its body and where each block went, all in
// points (1/72 inch) from the paper's top-left corner.
#include "reports/screens/src/printed/CRptPrintedBlockList.h"

#include "VelReport/CReportPrinted.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/ui/CView.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace printed_pdf {

// A rectangle in points on a page.
struct Box {
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A line as the reader puts it together: the words of one page whose tops
// lie within half a point, left to right, one blank between them.
struct Line {
    int page = 0;
    double left = 0, top = 0, bottom = 0;
    std::string text;
};

inline std::vector<Line> LinesOf(const std::vector<beacon::testing::PdfWord>& words)
{
    std::vector<beacon::testing::PdfWord> sorted = words;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.page != b.page) return a.page < b.page;
        if (std::abs(a.yMin - b.yMin) > 0.5) return a.yMin < b.yMin;
        return a.xMin < b.xMin;
    });
    std::vector<Line> lines;
    for (const auto& word : sorted) {
        if (lines.empty() || lines.back().page != word.page || std::abs(lines.back().top - word.yMin) > 0.5) {
            lines.push_back({word.page, word.xMin, word.yMin, word.yMax, word.text});
            continue;
        }
        lines.back().text += " " + word.text;
        lines.back().bottom = std::max(lines.back().bottom, word.yMax);
    }
    return lines;
}

// Report class R with the engine's own body kept beside the moved one and
// each block's place noted when the pages are made.
template <class R>
class Observed : public R {
public:
    struct Placed {
        std::string kind; // the block's class
        int page;
        platform::gdi::CRect rectangle;
        int height;
    };
    platform::gdi::CRect engineBody, body;
    std::vector<Placed> placed;

    void CalcPageSizes(platform::gdi::CDC* dc) override
    {
        CReportPrinted::CalcPageSizes(dc);
        engineBody = this->m_bodyRect;
        R::CalcPageSizes(dc);
        body = this->m_bodyRect;
    }
    void Paginate(platform::gdi::CDC* dc) override
    {
        R::Paginate(dc);
        placed.clear();
        for (const auto& entry : this->Entries())
            placed.push_back({typeid(*entry.block).name(), entry.page, entry.rectangle, entry.block->Height(dc)});
    }
};

// Prints a report of this process through the print cycle, as a report view does.
class InProcessPrintView : public platform::ui::CView {
public:
    explicit InProcessPrintView(CReportPrinted& report) : report_(report) {}
    int dotsPerInch = 0, offsetX = 0, offsetY = 0;

protected:
    void OnDraw(platform::gdi::CDC*) override {}
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override
    {
        int go = 1;
        report_.PreparePrinting(&go, info);
        return go != 0;
    }
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        dotsPerInch = dc->GetDeviceCaps(platform::gdi::LOGPIXELSY);
        offsetX = dc->GetDeviceCaps(platform::gdi::PHYSICALOFFSETX);
        offsetY = dc->GetDeviceCaps(platform::gdi::PHYSICALOFFSETY);
        report_.BeginPrinting(dc, info);
    }
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override { report_.PrintPage(dc, info); }
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        report_.EndPrinting(dc, info);
    }

private:
    CReportPrinted& report_;
};

// One report printed to a PDF file and read back.
struct PrintedPages {
    platform::print::PrintResult result;
    std::vector<Line> lines;
    int dotsPerInch = 600, offsetX = 0, offsetY = 0;

    // Device units of the print as points on the paper.
    double X(int x) const { return (x + offsetX) * 72.0 / dotsPerInch; }
    double Y(int y) const { return (y + offsetY) * 72.0 / dotsPerInch; }
    Box BoxOf(int page, const platform::gdi::CRect& r) const { return {page, X(r.left), Y(r.top), X(r.right), Y(r.bottom)}; }

    // The lines whose top lies in `box` (on its page), top to bottom.
    std::vector<Line> Inside(const Box& box) const
    {
        std::vector<Line> in;
        for (const Line& line : lines)
            if (line.page == box.page && line.top >= box.top - 1 && line.top < box.bottom - 1) in.push_back(line);
        return in;
    }
    bool Has(const std::string& text) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; });
    }
    bool HasPart(const std::string& part) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line& l) { return l.text.find(part) != std::string::npos; });
    }
};

inline PrintedPages PrintToPdf(CReportPrinted& report)
{
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("report.pdf");
    InProcessPrintView view(report);
    platform::print::CPrintInfo info;
    info.PrintToPdf(pdf.c_str(), 600);
    PrintedPages pages;
    pages.result = platform::print::RunPrintJob(view, info);
    pages.lines = LinesOf(beacon::testing::PdfWords(pdf));
    pages.dotsPerInch = view.dotsPerInch ? view.dotsPerInch : 600;
    pages.offsetX = view.offsetX;
    pages.offsetY = view.offsetY;
    return pages;
}

} // namespace printed_pdf
