#pragma once
// The printed diary data: the report's title with its date range, the
// patient header and the footer around a second diary grid that prints the
// records of the range on screen, through the printed-grid cycle with rows
// 10 % taller than fitted. The grid is made on the first print, hidden, on
// the control's dialog; every print asks the model for the records afresh.
#include "reports/grid/src/CPrintedGridReport.h"

class CDailyDiaryGridWnd;
class CRptCmnDiaryData;
class QWidget;

class CRptPrintedDiaryData : public CPrintedGridReport {
public:
    CRptPrintedDiaryData();

    // The control's dialog (the printed grid's parent) and the model.
    void Initialize(QWidget* dialog, CRptCmnDiaryData* model);
    // Makes the printed grid on the first call; gives it the model's
    // records when the model has a patient, none selected.
    long PrepareGridPrinting(platform::print::CPrintInfo* info) override;

    void CreatePrintedReport() override;
    CBlock* CreateTitle() override;

private:
    QWidget* dialog_ = nullptr;
    CRptCmnDiaryData* model_ = nullptr;
};
