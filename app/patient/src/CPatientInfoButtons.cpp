#include "app/patient/CPatientInfoButtons.h"

#include "app/patient/src/DialogControls.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QHBoxLayout>

namespace {

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kGap = 6;

} // namespace

CPatientInfoButtons::CPatientInfoButtons(S_APP_CONTEXT* context, unsigned templateId, std::vector<Button> buttons)
    : CDlgOrvContained(context->hPalette, context->lcid, templateId, nullptr), m_pAppContext(context),
      m_buttons(std::move(buttons))
{}

bool CPatientInfoButtons::Create(QWidget* sheet)
{
    CDlgOrvContained::Create(sheet, GetTemplateId(), GetTemplateId());
    const auto texts = patient_dialogs::DialogTexts(m_pAppContext->hResources, GetTemplateId());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kGap, kGap, kGap, kGap);
    row->setSpacing(kGap);
    for (const Button& button : m_buttons) {
        const auto caption = texts.find(std::uint32_t(button.id));
        platform::ui::ControlSite* push = patient_dialogs::HostPush(
            this, button.id, caption == texts.end() ? std::string() : caption->second,
            [this, code = button.code] { NotifyParent(code); }, "_com_error in CPatientInfoButtons::Create",
            m_pAppContext->hErrorModule);
        if (!push) return false;
        push->setFixedSize(kButtonWidth, kButtonHeight);
        row->addWidget(push);
    }
    const int count = int(m_buttons.size());
    resize(count * kButtonWidth + (count + 1) * kGap, kButtonHeight + 2 * kGap);
    return true;
}

void CPatientInfoButtons::EnableButton(int id, bool enabled)
{
    if (platform::ui::ControlSite* button = patient_dialogs::Site(this, id))
        patient_dialogs::EnableControl(*button, enabled);
}

bool CPatientInfoButtons::IsButtonEnabled(int id) const
{
    const platform::ui::ControlSite* button = patient_dialogs::Site(this, id);
    return button && patient_dialogs::IsControlEnabled(*button);
}

void CPatientInfoButtons::SetButtonCaption(int id, const std::string& caption)
{
    if (platform::ui::ControlSite* button = patient_dialogs::Site(this, id))
        button->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(caption));
}
