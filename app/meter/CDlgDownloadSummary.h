#pragma once
// The summary of a meter download before it is stored (template 1018): the
// number of valid records (1135) and of invalid ones (1134); Store (1147)
// ends with IDOK, Review (1146) with 3, Cancel (1370) with 2, Help (1371).
// Layout built in code; texts from "dialogs/1018.txt". UI thread only.
#include "app/shell/frame/CDlgAppBase.h"

class CDlgDownloadSummary : public CDlgAppBase {
public:
    enum {
        IDD = 1018,
        IDC_VALID = 1135,
        IDC_INVALID = 1134,
        IDC_STORE = 1147,
        IDC_REVIEW = 1146,
        IDC_CANCEL = 1370,
        IDC_HELP = 1371
    };
    enum { IDC_VALID_CAPTION = 1133, IDC_INVALID_CAPTION = 1132 };
    static constexpr int kReview = 3;

    CDlgDownloadSummary(S_APP_CONTEXT* context, QWidget* parent);

    void SetCounts(int valid, int invalid);
    // IDOK (store), kReview or IDCANCEL; -1 when the dialog cannot be made.
    int DoModal();
    // Closing the window is Cancel.
    void reject() override;

private:
    bool OnInitDialog();

    int valid_ = 0;
    int invalid_ = 0;
};
