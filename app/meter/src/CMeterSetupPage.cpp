#include "app/meter/CMeterSetupPage.h"

#include "app/meter/DialogControls.h"
#include "app/shell/frame/COrvOccManager.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/locale/DialogTable.h"

CMeterSetupPage::CMeterSetupPage(S_APP_CONTEXT* context, unsigned templateId)
    : COrvPropertyPage(templateId, context ? context->hPalette : nullptr, context ? context->lcid : 0),
      m_pAppContext(context)
{
    if (!context) platform::com::ThrowComError(E_POINTER);
    // The caption names the page on its tab.
    const std::string caption = DialogText(templateId);
    if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
}

void CMeterSetupPage::CopyToPatient(platform::com::ComPtr<IUnknown> patient) { StoreInto(patient.Get()); }

bool CMeterSetupPage::OnInitDialog()
{
    if (!built_) {
        if (!BuildControls()) return false;
        built_ = true;
    }
    LoadControls();
    OnIdle();
    return true;
}

std::string CMeterSetupPage::DialogText(unsigned controlId) const
{
    const auto texts = platform::locale::ReadDialogTable(m_pAppContext->hResources, GetTemplateId());
    if (!texts) return {};
    const auto it = texts->find(controlId);
    return it == texts->end() ? std::string() : it->second;
}

std::string CMeterSetupPage::ProgramString(std::uint32_t id) const
{
    return meter_dialogs::ProgramString(m_pAppContext, id);
}

void CMeterSetupPage::LogControlFailure(HRESULT hr) const
{
    const std::string context = "a control of page " + std::to_string(GetTemplateId()) + " could not be made";
    LogError(hr, context.c_str(), m_pAppContext->hErrorModule);
}

platform::ui::ControlSite* CMeterSetupPage::HostControl(unsigned id, const CLSID& clsid, const QRect& rect)
{
    platform::ui::ControlSite* site = COrvOccManager::Instance().CreateSite(this, int(id));
    site->setObjectName(QString::number(id));
    site->setGeometry(rect);
    const HRESULT hr = site->Create(clsid);
    if (FAILED(hr)) {
        LogControlFailure(hr);
        delete site;
        return nullptr;
    }
    return site;
}
