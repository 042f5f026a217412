#pragma once
// The printed logbook: the report's title with its date range, the patient
// header and the footer around a second logbook grid that prints the days
// of the range, through the printed-grid cycle with rows 5 % taller than
// fitted. The grid is made on the first print, hidden, on the control's
// dialog; every print gives it the model's days afresh.
#include "reports/grid/src/CPrintedGridReport.h"

class CReportCommonLogbook;
class QWidget;

class CReportPrintedLogbook : public CPrintedGridReport {
public:
    CReportPrintedLogbook();

    // The control's dialog (the printed grid's parent) and the model.
    void Initialize(QWidget* dialog, CReportCommonLogbook* model);
    // Makes the printed grid on the first call; gives it the model's days
    // when the model has a patient.
    long PrepareGridPrinting(platform::print::CPrintInfo* info) override;

    // The model's title and range.
    void CreatePrintedReport() override;
    CBlock* CreateTitle() override;

private:
    QWidget* dialog_ = nullptr;
    CReportCommonLogbook* model_ = nullptr;
};
