#include "reports/grid/src/CReportPrintedLogbook.h"

#include "reports/grid/src/CLogbookReportGridWnd.h"
#include "reports/grid/src/CReportCommonLogbook.h"
#include "reports/grid/src/GridResources.h"

#include "VelReport/CBlockTitleWithRange.h"
#include "platform/com/ComError.h"

#include <QWidget>

namespace {

constexpr double kRowFactor = 1.05;

} // namespace

CReportPrintedLogbook::CReportPrintedLogbook() : CPrintedGridReport(kRowFactor) {}

void CReportPrintedLogbook::Initialize(QWidget* dialog, CReportCommonLogbook* model)
{
    CReportPrinted::Initialize(model);
    dialog_ = dialog;
    model_ = model;
}

long CReportPrintedLogbook::PrepareGridPrinting(platform::print::CPrintInfo*)
{
    if (!model_ || !dialog_) platform::com::ThrowComError(E_POINTER, "the printed logbook has no model");
    auto* grid = static_cast<CLogbookReportGridWnd*>(PrintedGrid());
    if (!grid) {
        grid = new CLogbookReportGridWnd(dialog_); // owned by the dialog
        grid->hide();
        grid->setObjectName(QString::number(kPrintedLogbookGridId));
        grid->SetDlgCtrlID(kPrintedLogbookGridId);
        grid->SetModel(model_);
        grid->Initialize();
        SetPrintedGrid(grid);
    }
    if (model_->HasPatient()) grid->SetData(model_);
    return 0;
}

void CReportPrintedLogbook::CreatePrintedReport()
{
    if (model_) {
        m_reportName = model_->GetTitle().value_or(std::string());
        VELORVIADATALib::_E_DATE_RANGE range{};
        model_->GetDateRange(range, m_startDate, m_endDate);
        m_dateRange = static_cast<VELGRIDREPORTSLib::_E_DATE_RANGE>(range);
    }
    CReportPrinted::CreatePrintedReport();
}

CBlock* CReportPrintedLogbook::CreateTitle() { return new CBlockTitleWithRange(this); }
