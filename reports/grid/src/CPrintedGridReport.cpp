#include "reports/grid/src/CPrintedGridReport.h"

#include "platform/com/ComError.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/GridWnd.h"
#include "platform/print/CPrintInfo.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include <algorithm>

using platform::gdi::CDC;
using platform::print::CPrintInfo;

namespace {

constexpr double kPointsPerInch = 72;
// Space between the top bands and the grid, and between the grid and the footer.
constexpr double kTopGapInches = 0.3125;
constexpr double kBottomGapInches = 0.0625;

int Points(double inches) { return static_cast<int>(inches * kPointsPerInch); }

void RequireCycle(const platform::grid::GridWnd* grid, const CDC* dc, const CPrintInfo* info)
{
    if (!grid || !dc || !info) platform::com::ThrowComError(E_POINTER, "printing was not prepared");
}

} // namespace

CPrintedGridReport::CPrintedGridReport(double rowFactor) : rowFactor_(rowFactor) {}

CPrintedGridReport::~CPrintedGridReport() = default;

void CPrintedGridReport::SetPrintedGrid(platform::grid::GridWnd* grid)
{
    grid_ = grid;
    printer_ = grid ? std::make_unique<platform::grid::GridPrinter>(*grid) : nullptr;
    if (printer_) printer_->SetBlackWhite(false);
}

void CPrintedGridReport::LayOutGrid(CDC& dc)
{
    using namespace platform::gdi;
    // The printable width in the screen's pixels; the window lays its columns
    // out at once, shown or not.
    const double ratio =
        static_cast<double>(std::max(1, dc.GetDeviceCaps(LOGPIXELSX))) / std::max(1, ScreenDeviceCaps().logPixelsX);
    const int width = static_cast<int>((m_printableRect.right - m_printableRect.left) / ratio);
    const QSize old = grid_->size();
    grid_->resize(width, 0);
    QResizeEvent resized(grid_->size(), old);
    QCoreApplication::sendEvent(grid_.data(), &resized);

    const long rows = grid_->GetRowCount();
    grid_->FitRowHeights(0, rows);
    if (rowFactor_ != 1.0)
        for (long row = 0; row <= rows; ++row)
            grid_->SetRowHeightAt(row, static_cast<int>(grid_->GetRowHeightAt(row) * rowFactor_));
}

platform::grid::GridPrintMargins CPrintedGridReport::Margins(CDC& dc) const
{
    using namespace platform::gdi;
    const double dpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
    const double dpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    const int topBands = std::max(m_headerRect.Height(), m_titleRect.Height());
    platform::grid::GridPrintMargins margins;
    margins.top = Points((topBands + m_printableRect.top) / dpiY + kTopGapInches);
    margins.bottom =
        Points((m_footerRect.Height() + dc.GetDeviceCaps(VERTRES) - m_printableRect.bottom) / dpiY + kBottomGapInches);
    margins.left = Points(m_printableRect.left / dpiX);
    margins.right = Points((dc.GetDeviceCaps(HORZRES) - m_printableRect.right) / dpiX);
    return margins;
}

long CPrintedGridReport::BeginGridPrinting(CDC* dc, CPrintInfo* info)
{
    RequireCycle(grid_, dc, info);
    dc->SetMapMode(platform::gdi::MM_TEXT);
    BeginPrinting(dc, info);
    LayOutGrid(*dc);
    printer_->SetMargins(Margins(*dc));
    printer_->BeginPrinting(*dc, *info);
    m_numPages = static_cast<int>(info->GetMaxPage());
    return 0;
}

long CPrintedGridReport::PrepareGridDC(CDC* dc, CPrintInfo* info)
{
    RequireCycle(grid_, dc, info);
    printer_->PrepareDC(*dc, *info);
    return 0;
}

long CPrintedGridReport::PrintGridPage(CDC* dc, CPrintInfo* info)
{
    RequireCycle(grid_, dc, info);
    const int saved = dc->SaveDC();
    dc->SetMapMode(platform::gdi::MM_TEXT);
    PrintPage(dc, info);
    dc->RestoreDC(saved);
    printer_->PrintPage(*dc, *info);
    return 0;
}

long CPrintedGridReport::EndGridPrinting(CDC* dc, CPrintInfo* info)
{
    if (printer_ && dc && info) printer_->EndPrinting(*dc, *info);
    EndPrinting(dc, info);
    return 0;
}
