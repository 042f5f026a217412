/*
 * Builds a row of fixed-size push-button controls inside a property sheet and turns each click
 * into a notification to the parent. The constructor only stores the button list; Create then
 * makes the dialog, reads the captions and adds one control site per button. The button id ties
 * the parts together: it names the site and is the key of its caption in the dialog table.
 */
#include "app/shell/sheets/CSheetButtonPanel.h"

#include "app/shell/frame/COrvOccManager.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Variant.h"
#include "platform/locale/DialogTable.h"
#include "platform/ui/ControlSite.h"

#include <QHBoxLayout>

namespace {

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kGap = 6;

} // namespace

CSheetButtonPanel::CSheetButtonPanel(S_APP_CONTEXT* context, unsigned templateId, std::vector<Button> buttons)
    : CDlgOrvContained(context->hPalette, context->lcid, templateId, nullptr), m_pAppContext(context),
      m_buttons(std::move(buttons))
{}

bool CSheetButtonPanel::Create(QWidget* sheet, const char* logContext)
{
    CDlgOrvContained::Create(sheet, GetTemplateId(), GetTemplateId());
    // A missing table becomes an empty map, so the buttons are still made, with blank captions.
    const auto texts = platform::locale::ReadDialogTable(m_pAppContext->hResources, GetTemplateId())
                           .value_or(std::map<std::uint32_t, std::string>{});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kGap, kGap, kGap, kGap);
    row->setSpacing(kGap);
    for (const Button& button : m_buttons) {
        platform::ui::ControlSite* push = COrvOccManager::Instance().CreateSite(this, button.id);
        push->setObjectName(QString::number(button.id));
        if (const HRESULT hr = push->Create(PelControlsLib::CLSID_PelPush); FAILED(hr)) {
            LogError(hr, logContext, m_pAppContext->hErrorModule);
            // The failed site is not in the layout yet; buttons made before it stay in the row.
            delete push;
            return false;
        }
        const auto caption = texts.find(std::uint32_t(button.id));
        push->Driver().Put(PelControlsLib::PelStockDisp::Caption,
                           platform::com::Variant(caption == texts.end() ? std::string() : caption->second));
        // The code is copied into the handler, which outlives the loop's reference.
        push->Events().On(PelControlsLib::PelStockDisp::Click, [this, code = button.code] { NotifyParent(code); });
        push->setFixedSize(kButtonWidth, kButtonHeight);
        row->addWidget(push);
    }
    const int count = int(m_buttons.size());
    // Three buttons give 3 * 80 + 4 * 6 = 264 by 26 + 2 * 6 = 38.
    resize(count * kButtonWidth + (count + 1) * kGap, kButtonHeight + 2 * kGap);
    return true;
}
