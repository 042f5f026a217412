#pragma once
// The modal dialog for the first and last day of a custom date range
// (template 3001): two date edits (start 210, end 211), OK (1100) and Cancel
// (1101). OK insists on two valid dates, the end not before the start, and
// shows the validation message otherwise, keeping the dialog open. The dates
// come back at 00:00:00. UI thread only.
#include "VelUtilities/CDlgOrvBase.h"
#include "platform/sys/OleDate.h"

#include <memory>

class CPelDEdit;
class CPelPush;

class CDlgSelectDateRange : public CDlgOrvBase {
public:
    enum { IDD = 3001, IDC_START_DATE = 210, IDC_END_DATE = 211, IDC_OK = 1100, IDC_CANCEL = 1101 };
    // Labels of the two date edits (texts of the template, ids of ours).
    enum { IDC_START_LABEL = 1200, IDC_END_LABEL = 1201 };
    static constexpr std::uint32_t MSG_DATE_RANGE_INVALID = 0x4F2F0025;
    static constexpr std::uint32_t MSG_DATE_INVALID = 0x4F2F002E;

    explicit CDlgSelectDateRange(QWidget* parent);
    ~CDlgSelectDateRange() override;

    // Set before DoModal (both default to now); read after it.
    void SetDateRange(const double& start, const double& end);
    void GetDateRange(double& start, double& end) const;

    // Builds the dialog and runs it: IDOK or IDCANCEL; -1 when a control cannot be made.
    int DoModal();

    void OnClickOk();
    void OnClickCancel();

    // The date edits, for tests; null before DoModal.
    CPelDEdit* StartEdit() const { return built_ ? start_edit_.get() : nullptr; }
    CPelDEdit* EndEdit() const { return built_ ? end_edit_.get() : nullptr; }

private:
    bool BuildLayout();
    bool OnInitDialog();
    // Puts the dates into the edits (loading) or reads them back at 00:00:00 (saving).
    void ExchangeData(bool save);

    DATE start_;
    DATE end_;
    std::unique_ptr<CPelDEdit> start_edit_;
    std::unique_ptr<CPelDEdit> end_edit_;
    std::unique_ptr<CPelPush> ok_;
    std::unique_ptr<CPelPush> cancel_;
    bool built_ = false;
};
