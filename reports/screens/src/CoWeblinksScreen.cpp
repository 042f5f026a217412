/*
 * Runs the web-links screen: the dialog set-up, the report's name in the module's language, and
 * the opening of an address when a button is clicked. A click goes from OnButtonClick to OpenLink,
 * which fills its slot in links_ from the registry when that is still empty and then hands the
 * address to the opener. A failed read and a failed opening each end in their own message.
 */
#include "reports/screens/src/CoWeblinksScreen.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/screens/src/ScreenResources.h"
#include "reports/screens/src/WebLinkAddress.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/Registration.h"
#include "platform/ui/UrlOpener.h"

namespace {

// Position decides the link: control 208 is index 0 and opens link 1, control 209 is index 1 and
// opens link 2.
const CReportScreen::Layout kLayout{
    kWeblinksTemplate, kWeblinksBackground, kWeblinksHelpContext, {{208, 224, 226}, {209, 223, 225}}};

// Continue button with the warning or the error icon.
constexpr std::uint32_t kWarning = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_WARNING;
constexpr std::uint32_t kError = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR;

} // namespace

HRESULT CoWeblinksScreen::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), kWeblinksScript, registering);
}

CoWeblinksScreen::CoWeblinksScreen() : CReportScreen(kLayout) {}

std::string CoWeblinksScreen::GetName() const
{
    // A null name becomes an empty string, since std::string must not be built from a null
    // pointer.
    const char* name = model_.GetName();
    return name ? name : "";
}

void CoWeblinksScreen::InitializeModel(bool localeOnly)
{
    VelReport::SetLocale(Module().GetLocale()); // the report library and VelUtilities follow the module
    model_.PutName(ModuleString(kWeblinksNameString).c_str());
    if (!localeOnly) model_.Initialize();
}

void CoWeblinksScreen::OnInitDialog()
{
    if (!ReadAmbientPalette()) return; // no pictures, background or button events then
    UIHelper().SetLocale(Module().GetLocale());
    InitializeModel(false);
    SetUpButtons();
    LoadBackground();
    ConnectButtonSinks();
}

void CoWeblinksScreen::OnButtonClick(std::size_t index) { OpenLink(static_cast<int>(index) + 1); }

void CoWeblinksScreen::OpenLink(int n)
{
    // A reference into links_, so a successful read is kept for later clicks; at() throws for any
    // n but 1 or 2.
    std::string& address = links_.at(static_cast<std::size_t>(n - 1));
    // A value that reads as empty counts as success: it goes on to the opener, and the next click
    // reads the registry again.
    if (address.empty() && FAILED(ReadWebLinkAddress(n, address))) {
        CDlgOrvMessage().DoModal(MSG_REGISTRY_ERROR, kError);
        return; // still empty: the next click reads again
    }
    if (!platform::ui::OpenWebAddress(address)) CDlgOrvMessage().DoModal(MSG_WEB_LINK_FAILED, kWarning);
}
