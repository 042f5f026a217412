#include "app/meter/CRptPrintedMeterDataReview.h"

#include "VelReport/CBlockTitle.h"
#include "VelReport/CReportCommon.h"
#include "platform/com/ComError.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/print/CPrintInfo.h"

#include <QWidget>

#include <algorithm>

using platform::com::CheckHr;
using platform::gdi::CDC;
using platform::print::CPrintInfo;

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kTopGapInches = 0.3125;
constexpr double kBottomGapInches = 0.0625;
constexpr double kRowHeightFactor = 1.1;

int Points(double inches) { return static_cast<int>(inches * kPointsPerInch); }

} // namespace

CRptPrintedMeterDataReview::CRptPrintedMeterDataReview(S_APP_CONTEXT* context) : context_(context) {}

CRptPrintedMeterDataReview::~CRptPrintedMeterDataReview()
{
    printer_.reset();
    delete grid_.data();
}

void CRptPrintedMeterDataReview::InitPrinting(CReportCommon* model, QWidget* reviewDialog,
                                              VELMETAPATIENTLib::IMeterData* meterData)
{
    Initialize(model);
    reviewDialog_ = reviewDialog;
    meterData_ = meterData;
}

void CRptPrintedMeterDataReview::CreatePrintedReport()
{
    if (m_pReportCommon) m_reportName = m_pReportCommon->GetTitle().value_or(std::string());
    CReportPrinted::CreatePrintedReport();
}

CBlock* CRptPrintedMeterDataReview::CreateTitle() { return new CBlockTitle(this); }

long CRptPrintedMeterDataReview::ReviewPreparePrinting(CPrintInfo*)
{
    if (!meterData_) platform::com::ThrowComError(E_POINTER, "the printed review has no staging");
    if (!grid_) {
        auto grid = std::make_unique<CMeterDataGridWnd>(context_, reviewDialog_);
        grid->hide();
        grid->setObjectName(QString::number(IDC_HIDDEN_GRID));
        grid->SetDlgCtrlID(IDC_HIDDEN_GRID);
        gridFormatter_.Initialize(meterData_.Get());
        grid->SetFormatter(&gridFormatter_);
        grid->SetupGrid();
        printer_ = std::make_unique<platform::grid::GridPrinter>(*grid);
        // The grid prints in its colours.
        printer_->SetBlackWhite(false);
        grid_ = grid.release();
    }
    platform::com::ComPtr<IUnknown> bg, pump, param;
    CheckHr(meterData_->GetBGRecordset(bg.ReleaseAndGetAddressOf()));
    CheckHr(meterData_->GetPumpRecordset(pump.ReleaseAndGetAddressOf()));
    CheckHr(meterData_->GetParamRecordset(param.ReleaseAndGetAddressOf()));
    CheckHr(grid_->LoadRecordsets(bg.Get(), pump.Get(), param.Get(), 0, 0));
    grid_->ClearSelection(true);
    grid_->Redraw();
    return 0;
}

long CRptPrintedMeterDataReview::ReviewBeginPrinting(CDC* dc, CPrintInfo* info)
{
    using namespace platform::gdi;
    if (!grid_ || !dc || !info) platform::com::ThrowComError(E_POINTER, "printing was not prepared");
    dc->SetMapMode(MM_TEXT);
    BeginPrinting(dc, info);

    // The columns laid out for the printed width, in screen pixels.
    const double dpiRatio =
        static_cast<double>(dc->GetDeviceCaps(LOGPIXELSX)) / std::max(1, ScreenDeviceCaps().logPixelsX);
    const int width = static_cast<int>((m_printableRect.right - m_printableRect.left) / dpiRatio);
    int others = 0;
    for (int col = 0; col < grid_->GetColCount(); ++col) others += grid_->GetColWidth(col);
    grid_->SetColWidth(grid_->GetColCount(), std::max(0, width - others));

    std::vector<int> heights;
    for (long row = 0; row <= grid_->GetRowCount(); ++row)
        heights.push_back(static_cast<int>(grid_->FittedRowHeight(row) * kRowHeightFactor));
    printer_->SetRowHeights(std::move(heights));

    const double dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    const double dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
    const int topBands = std::max(m_headerRect.Height(), m_titleRect.Height());
    platform::grid::GridPrintMargins margins;
    margins.top = Points((topBands + m_printableRect.top) / dpiY + kTopGapInches);
    margins.bottom =
        Points((m_footerRect.Height() + dc->GetDeviceCaps(VERTRES) - m_printableRect.bottom) / dpiY + kBottomGapInches);
    margins.left = Points(m_printableRect.left / dpiX);
    margins.right = Points((dc->GetDeviceCaps(HORZRES) - m_printableRect.right) / dpiX);
    printer_->SetMargins(margins);

    printer_->BeginPrinting(*dc, *info);
    m_numPages = printer_->GetPageCount();
    return 0;
}

long CRptPrintedMeterDataReview::ReviewPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (printer_ && dc && info) printer_->PrepareDC(*dc, *info);
    return 0;
}

long CRptPrintedMeterDataReview::ReviewPrintPage(CDC* dc, CPrintInfo* info)
{
    if (!printer_ || !dc || !info) platform::com::ThrowComError(E_POINTER, "printing was not prepared");
    const int saved = dc->SaveDC();
    dc->SetMapMode(platform::gdi::MM_TEXT);
    PrintPage(dc, info);
    dc->RestoreDC(saved);
    printer_->PrintPage(*dc, *info);
    return 0;
}

long CRptPrintedMeterDataReview::ReviewEndPrinting(CDC* dc, CPrintInfo* info)
{
    if (printer_) printer_->EndPrinting();
    EndPrinting(dc, info);
    return 0;
}
