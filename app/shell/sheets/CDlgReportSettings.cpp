#include "app/shell/sheets/CDlgReportSettings.h"

#include "platform/ui/CommandMessages.h"
#include "platform/ui/WindowHandles.h"

CDlgReportSettings::CDlgReportSettings(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgPropertySheet(context, IDD, parent)
{}

HRESULT CDlgReportSettings::GetPages(VELGRIDREPORTSLib::IOrvReportOnScreen* report, CAUUID* pages)
{
    return report->GetReportSettingsPages(pages);
}

void CDlgReportSettings::OnCloseCommand()
{
    platform::ui::SendCommand(platform::ui::WindowHandle(parentWidget()), ID_TOGGLE_SETTINGS_BAR);
}
