#pragma once
// The review of a meter download's staged records before they are merged
// (template 1013): the meter data grid (102) with its context menu (304:
// 32818 next invalid, 32819 edit, the default, 32820 delete), the count of
// invalid records (1299), Accept (1296), Cancel (1297), Help (1298), Print
// (1301), Delete (1302), Edit (1303) and Next Invalid (1304). Edits and
// deletions go to the staging (IMeterData) at once and reload the grid;
// Cancel undoes nothing. The dialog is the print source of the printed review.
//
// IMeterData is called on the GUI thread only. Layout built in code; texts
// from "dialogs/1013.txt". UI thread only.
#include "app/meter/CMeterDataGridWnd.h"
#include "app/meter/CReportCommonMeterDataReview.h"
#include "app/meter/CRptPrintedMeterDataReview.h"
#include "app/shell/frame/CDlgAppBase.h"
#include "app/shell/views/IPrintOnlySource.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CFormatOrvData.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CDlgMeterDataReview : public CDlgAppBase, public IPrintOnlySource {
public:
    enum { IDD = 1013, IDC_GRID = 102, IDC_HIDDEN_GRID = 103, IDC_INVALID_COUNT = 1299, IDC_ACCEPT = 1296,
           IDC_CANCEL = 1297, IDC_HELP = 1298, IDC_PRINT = 1301, IDC_DELETE = 1302, IDC_EDIT = 1303,
           IDC_NEXT_INVALID = 1304 };
    enum { IDR_CONTEXT_MENU = 304, ID_NEXT_INVALID = 32818, ID_EDIT_RECORD = 32819, ID_DELETE_RECORDS = 32820 };
    enum { IDS_INVALID_COUNT = 61292 };
    static constexpr std::uint32_t MSG_DELETE_RECORDS = 0x4F2F0007;
    static constexpr std::uint32_t MSG_INVALID_RECORDS = 0x4F2F000A;

    // A null staging raises ComError(E_POINTER); a formatter that cannot be
    // made raises its COM error.
    CDlgMeterDataReview(S_APP_CONTEXT* context, VELMETAPATIENTLib::IMeterData* meterData, QWidget* parent);
    ~CDlgMeterDataReview() override;

    // IDOK when the user accepted the records (invalid ones left or not),
    // IDCANCEL when cancelled or when the review could not be set up.
    int DoModal();
    // Builds the dialog and loads the grid; false (the dialog ends with
    // IDCANCEL) on a COM error.
    bool OnInitDialog();

    // Reloads the grid from the staging, selecting `selectRow` (0: the first
    // invalid row). A failure raises its COM error; the grid then has no rows.
    void Reload(long selectRow);
    void UpdateInvalidCount();
    void UpdateButtons();

    void OnAccept();
    void OnNextInvalid();
    void OnEditRecord();
    void OnDeleteRecords();
    void OnPrint();

    CMeterDataGridWnd* Grid() const { return grid_; }
    CRptPrintedMeterDataReview& PrintedReview() { return printed_; }

    // The print cycle, forwarded to the printed review.
    void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnPreparePrinting(platform::print::CPrintInfo* info) override;
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;

protected:
    // The grid's notifications and the commands of its context menu.
    bool event(QEvent* event) override;
    void reject() override;

private:
    bool BuildLayout();
    void OnCommand(unsigned command);
    void FocusGrid();

    platform::com::ComPtr<VELMETAPATIENTLib::IMeterData> meterData_;
    CMeterDataGridWnd* grid_ = nullptr; // a child of the dialog
    CRptPrintedMeterDataReview printed_;
    CReportCommonMeterDataReview model_;
    CFormatOrvData formatter_;
};
