#include "reports/screens/src/CoWelcomeScreen.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/screens/src/ScreenResources.h"

#include "VelUtilities/Registration.h"

using namespace VELGRIDREPORTSLib;

namespace {

// The buttons in control-id order and the user command each asks for.
const CReportScreen::Layout kLayout{
    kWelcomeTemplate, kWelcomeBackground, kWelcomeHelpContext, {{205, 220, 219}, {206, 218, 222}, {207, 217, 221}}};
constexpr _E_USER_COMMAND kCommands[] = {UC_DOWNLOAD_METER_DATA, UC_DIARY_DATA, UC_STANDARD_REPORTS};

} // namespace

HRESULT CoWelcomeScreen::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), kWelcomeScript, registering);
}

CoWelcomeScreen::CoWelcomeScreen() : CReportScreen(kLayout) {}

void CoWelcomeScreen::OnInitDialog()
{
    UIHelper().SetLocale(Module().GetLocale());
    if (!ReadAmbientPalette()) return; // no pictures, background or button events then
    title_ = ModuleString(kWelcomeTitleString);
    SetUpButtons();
    LoadBackground();
    ConnectButtonSinks();
}

void CoWelcomeScreen::OnButtonClick(std::size_t index)
{
    const _E_USER_COMMAND command = kCommands[index];
    // A snapshot, in connection order: a sink may unadvise while it is called.
    for (const platform::com::ComPtr<IOrvReportEvents>& sink : ReportEvents().Sinks<IOrvReportEvents>())
        sink->UserCommand(command);
}

void CoWelcomeScreen::OnDestroy()
{
    CReportScreen::OnDestroy();
    title_.clear();
}
