#pragma once
// The printed meter data review: the report framework's title, patient header
// and footer bands around a body that a second, hidden meter data grid prints
// with its own pagination. The grid is made on the first print as a hidden
// child (control 103) of the review dialog and reloaded from the staging on
// every print, so a print shows the staging as it is then.
//
// The review dialog forwards the five steps of the print cycle; each throws
// the COM errors of the store (ComError), which end the print job.
#include "app/meter/CMeterDataGridWnd.h"

#include "VelReport/CReportPrinted.h"
#include "VelUtilities/CFormatOrvData.h"
#include "platform/grid/GridPrinter.h"

#include <QPointer>

#include <memory>

class QWidget;

class CRptPrintedMeterDataReview : public CReportPrinted {
public:
    enum { IDC_HIDDEN_GRID = 103 };

    explicit CRptPrintedMeterDataReview(S_APP_CONTEXT* context);
    ~CRptPrintedMeterDataReview() override;

    // The model, the review dialog (the hidden grid's parent) and the staging.
    void InitPrinting(CReportCommon* model, QWidget* reviewDialog, VELMETAPATIENTLib::IMeterData* meterData);

    long ReviewPreparePrinting(platform::print::CPrintInfo* info);
    long ReviewBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    long ReviewPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    long ReviewPrintPage(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    long ReviewEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);

    void CreatePrintedReport() override;
    CBlock* CreateTitle() override;

    // The hidden grid (null before the first print) and its pagination.
    CMeterDataGridWnd* GetGrid() const { return grid_; }
    const platform::grid::GridPrinter* GetGridPrinter() const { return printer_.get(); }

private:
    S_APP_CONTEXT* context_;
    QPointer<CMeterDataGridWnd> grid_; // a child of the review dialog, deleted with this report
    QWidget* reviewDialog_ = nullptr;
    platform::com::ComPtr<VELMETAPATIENTLib::IMeterData> meterData_;
    CFormatOrvData gridFormatter_;
    std::unique_ptr<platform::grid::GridPrinter> printer_;
};
