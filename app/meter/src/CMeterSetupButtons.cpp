#include "app/meter/CMeterSetupButtons.h"

#include "app/meter/DialogControls.h"
#include "app/shell/frame/COrvOccManager.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/locale/DialogTable.h"
#include "platform/ui/ControlSite.h"

#include <QHBoxLayout>

namespace {

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kGap = 6;

} // namespace

CMeterSetupButtons::CMeterSetupButtons(S_APP_CONTEXT* context, unsigned templateId, std::vector<Button> buttons)
    : CDlgOrvContained(context->hPalette, context->lcid, templateId, nullptr), m_pAppContext(context),
      m_buttons(std::move(buttons))
{}

bool CMeterSetupButtons::Create(QWidget* sheet)
{
    CDlgOrvContained::Create(sheet, GetTemplateId(), GetTemplateId());
    const auto texts = platform::locale::ReadDialogTable(m_pAppContext->hResources, GetTemplateId());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kGap, kGap, kGap, kGap);
    row->setSpacing(kGap);
    for (const Button& button : m_buttons) {
        platform::ui::ControlSite* push = COrvOccManager::Instance().CreateSite(this, button.id);
        push->setObjectName(QString::number(button.id));
        if (const HRESULT hr = push->Create(PelControlsLib::CLSID_PelPush); FAILED(hr)) {
            const std::string context = "a button of panel " + std::to_string(GetTemplateId()) + " could not be made";
            LogError(hr, context.c_str(), m_pAppContext->hErrorModule);
            delete push;
            return false;
        }
        if (texts) {
            const auto caption = texts->find(std::uint32_t(button.id));
            if (caption != texts->end()) meter_dialogs::SetCaption(push, caption->second);
        }
        meter_dialogs::OnClick(push, [this, code = button.code] { NotifyParent(code); });
        push->setFixedSize(kButtonWidth, kButtonHeight);
        row->addWidget(push);
    }
    const int count = int(m_buttons.size());
    resize(count * kButtonWidth + (count + 1) * kGap, kButtonHeight + 2 * kGap);
    return true;
}
