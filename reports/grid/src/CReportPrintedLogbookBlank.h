#pragma once
// The printed blank logbook: the report's title alone, the patient header
// and the footer around a logbook grid without a model that prints the 28
// blank days at their fitted heights, the weeks separated by lines. The
// grid is made on the first print, hidden, 1000 by 1000 pixels, on the
// control's window.
#include "reports/grid/src/CPrintedGridReport.h"

class CReportCommonBlankLogbook;
class QWidget;

class CReportPrintedLogbookBlank : public CPrintedGridReport {
public:
    CReportPrintedLogbookBlank();

    // The control's window (the printed grid's parent) and the model.
    void Initialize(QWidget* window, CReportCommonBlankLogbook* model);
    // Makes the printed grid on the first call; gives it the blank days when
    // the model has a patient.
    long PrepareGridPrinting(platform::print::CPrintInfo* info) override;

    // The model's title.
    void CreatePrintedReport() override;
    CBlock* CreateTitle() override;

private:
    QWidget* window_ = nullptr;
    CReportCommonBlankLogbook* model_ = nullptr;
};
