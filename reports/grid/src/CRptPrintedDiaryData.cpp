#include "reports/grid/src/CRptPrintedDiaryData.h"

#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/src/CRptCmnDiaryData.h"
#include "reports/grid/src/GridResources.h"

#include "VelReport/CBlockTitleWithRange.h"
#include "platform/com/ComError.h"

#include <QWidget>

namespace {

constexpr double kRowFactor = 1.1;

} // namespace

CRptPrintedDiaryData::CRptPrintedDiaryData() : CPrintedGridReport(kRowFactor) {}

void CRptPrintedDiaryData::Initialize(QWidget* dialog, CRptCmnDiaryData* model)
{
    CReportPrinted::Initialize(model);
    dialog_ = dialog;
    model_ = model;
}

long CRptPrintedDiaryData::PrepareGridPrinting(platform::print::CPrintInfo*)
{
    if (!model_ || !dialog_) platform::com::ThrowComError(E_POINTER, "the printed diary has no model");
    auto* grid = static_cast<CDailyDiaryGridWnd*>(PrintedGrid());
    if (!grid) {
        grid = new CDailyDiaryGridWnd(dialog_); // owned by the dialog
        grid->hide();
        grid->setObjectName(QString::number(kPrintedDiaryGridId));
        grid->SetDlgCtrlID(kPrintedDiaryGridId);
        grid->SetFormatter(model_);
        grid->SetWrapTexts(true);
        grid->SetupGrid();
        SetPrintedGrid(grid);
    }
    if (model_->GetMetaPatient()) {
        const platform::com::ComPtr<IUnknown> records = model_->GetRecordset();
        if (records) platform::com::CheckHr(grid->SetRecordset(records.Get(), -1, 0));
        grid->ClearSelection(true);
    }
    return 0;
}

void CRptPrintedDiaryData::CreatePrintedReport()
{
    if (model_) {
        m_reportName = model_->GetTitle().value_or(std::string());
        VELORVIADATALib::_E_DATE_RANGE range{};
        model_->GetDateRange(range, m_startDate, m_endDate);
        m_dateRange = static_cast<VELGRIDREPORTSLib::_E_DATE_RANGE>(range);
    }
    CReportPrinted::CreatePrintedReport();
}

CBlock* CRptPrintedDiaryData::CreateTitle() { return new CBlockTitleWithRange(this); }
