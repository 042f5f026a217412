#pragma once
// The dialog that adds or changes a basal segment (template 1031, help
// topic 132103): its start time (1104) and flow rate (1105), both stepped by
// their spin buttons and the arrow keys (30 minutes, 0.1 unit per hour);
// OK (1262) refuses a rate outside 0 to 9.9, a text that is no time, and a
// start time another segment of the profile already has (unless editing
// and the time kept its hour and minute). Cancel 1107, Help 1108.
#include "app/shell/frame/CDlgAppBase.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class CDlgAddEditPumpTimeBlock : public CDlgAppBase {
public:
    enum { IDD = 1031, IDC_FLOW_RATE = 1105, IDC_START_TIME = 1104, IDC_OK = 1262, IDC_CANCEL = 1107, IDC_HELP = 1108 };
    static constexpr std::uint32_t kHelpId = 132103;
    static constexpr double kMaxRate = 9.9;
    static constexpr std::uint32_t MSG_VALUE_OUT_OF_RANGE = 0x4F2F0022;
    static constexpr std::uint32_t MSG_BLOCK_TIME_INVALID = 0x4F2F002D;
    static constexpr std::uint32_t MSG_TIME_INVALID = 0x4F2F002F;

    // Opens a measurement object for the number texts; a failure raises its COM error.
    CDlgAddEditPumpTimeBlock(S_APP_CONTEXT* context, QWidget* parent);

    void SetCaption(const std::string& caption) { m_caption = caption; }
    void SetEdit(bool edit) { m_edit = edit; }
    // The start time before editing (its hour and minute may stay).
    void SetStartTimeBefore(DATE start) { m_before = start; m_start = start; }
    void SetFlowRate(double rate) { m_rate = rate; }
    // A start time the profile's other rows show, as the grid writes it.
    void AddUsedStartTime(const std::string& text) { m_used.push_back(text); }
    DATE GetStartTime() const { return m_start; }
    double GetFlowRate() const { return m_rate; }

    int DoModal();
    void reject() override;
    // OK: stores the values and ends with IDOK unless they are refused.
    void OnOK();

protected:
    // The flow-rate edit losing the focus rewrites its text as a dose.
    bool event(QEvent* event) override;

private:
    bool OnInitDialog();
    std::string TimeText(DATE time) const;
    std::string RateText(double rate) const;
    double ValueOf(const std::string& text) const;
    void StepRate(bool up);
    void StepTime(bool up);

    platform::com::ComPtr<VELORVIADATALib::IPresentation> m_pPresentation;
    std::string m_caption;
    bool m_edit = false;
    DATE m_before = 0;
    DATE m_start = 0;
    double m_rate = 0;
    std::vector<std::string> m_used;
};
