#pragma once
// The legend window (template 1025): the active report's legend page. A
// legend may change its size when it applies, so the window is fitted again
// after each apply. Its Close asks the frame to switch the legend bar off
// (command 32783, posted).
#include "app/shell/sheets/CDlgPropertySheet.h"

class CDlgLegend : public CDlgPropertySheet {
public:
    enum { IDD = 1025, ID_TOGGLE_LEGEND_BAR = 32783 };

    CDlgLegend(S_APP_CONTEXT* context, QWidget* parent);

protected:
    HRESULT GetPages(VELGRIDREPORTSLib::IOrvReportOnScreen* report, CAUUID* pages) override;
    void OnCloseCommand() override;
    void OnPageDirty() override;
};
