#pragma once
// The report settings window (template 1023): the active report's settings
// page. Its Close asks the frame to switch the settings bar off (command
// 32782, sent).
#include "app/shell/sheets/CDlgPropertySheet.h"

class CDlgReportSettings : public CDlgPropertySheet {
public:
    enum { IDD = 1023, ID_TOGGLE_SETTINGS_BAR = 32782 };

    CDlgReportSettings(S_APP_CONTEXT* context, QWidget* parent);

protected:
    HRESULT GetPages(VELGRIDREPORTSLib::IOrvReportOnScreen* report, CAUUID* pages) override;
    void OnCloseCommand() override;
};
