#include "reports/grid/src/CReportPrintedLogbookBlank.h"

#include "reports/grid/src/CLogbookReportGridWnd.h"
#include "reports/grid/src/CReportCommonBlankLogbook.h"
#include "reports/grid/src/GridResources.h"

#include "VelReport/CBlockTitle.h"
#include "platform/com/ComError.h"

#include <QWidget>

CReportPrintedLogbookBlank::CReportPrintedLogbookBlank() : CPrintedGridReport(1.0) {}

void CReportPrintedLogbookBlank::Initialize(QWidget* window, CReportCommonBlankLogbook* model)
{
    CReportPrinted::Initialize(model);
    window_ = window;
    model_ = model;
}

long CReportPrintedLogbookBlank::PrepareGridPrinting(platform::print::CPrintInfo*)
{
    if (!model_ || !window_) platform::com::ThrowComError(E_POINTER, "the printed blank logbook has no model");
    auto* grid = static_cast<CLogbookReportGridWnd*>(PrintedGrid());
    if (!grid) {
        grid = new CLogbookReportGridWnd(window_); // owned by the window
        grid->hide();
        grid->resize(1000, 1000);
        grid->setObjectName(QString::number(kPrintedLogbookGridId));
        grid->SetDlgCtrlID(kPrintedLogbookGridId);
        grid->Initialize();
        SetPrintedGrid(grid);
    }
    if (model_->GetMetaPatient()) grid->SetData(&model_->GetDays());
    return 0;
}

void CReportPrintedLogbookBlank::CreatePrintedReport()
{
    if (model_) m_reportName = model_->GetTitle().value_or(std::string());
    CReportPrinted::CreatePrintedReport();
}

CBlock* CReportPrintedLogbookBlank::CreateTitle() { return new CBlockTitle(this); }
