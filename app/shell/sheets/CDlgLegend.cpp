#include "app/shell/sheets/CDlgLegend.h"

#include "platform/ui/CommandMessages.h"
#include "platform/ui/WindowHandles.h"

CDlgLegend::CDlgLegend(S_APP_CONTEXT* context, QWidget* parent) : CDlgPropertySheet(context, IDD, parent) {}

HRESULT CDlgLegend::GetPages(VELGRIDREPORTSLib::IOrvReportOnScreen* report, CAUUID* pages)
{
    return report->GetReportLegendPages(pages);
}

void CDlgLegend::OnCloseCommand()
{
    platform::ui::PostCommand(platform::ui::WindowHandle(parentWidget()), ID_TOGGLE_LEGEND_BAR);
}

void CDlgLegend::OnPageDirty()
{
    Apply();
    UpdateWindow();
}
