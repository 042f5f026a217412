#include "app/shell/frame/CDlgAppBase.h"

#include "platform/com/ComError.h"

namespace {

constexpr std::uint32_t kHelpContextOffset = 0x20000;

const S_APP_CONTEXT& Checked(const S_APP_CONTEXT* context)
{
    if (!context) platform::com::ThrowComError(E_POINTER);
    return *context;
}

} // namespace

CDlgAppBase::CDlgAppBase(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent)
    : CDlgOrvBase(Checked(context).hPalette, Checked(context).lcid, templateId, parent, templateId + kHelpContextOffset,
                  HF_APPLICATION),
      m_pAppContext(context)
{}

std::string CDlgAppBase::DialogText(unsigned controlId) const
{
    if (!texts_) {
        texts_.emplace();
        if (const platform::locale::SatelliteBundle* bundle = m_pAppContext->hResources) {
            const auto source = bundle->ReadFile("dialogs/" + std::to_string(GetTemplateId()) + ".txt");
            if (source) {
                if (auto table = platform::locale::ParseResourceTable(*source)) texts_ = std::move(*table);
            }
        }
    }
    const auto it = texts_->find(controlId);
    return it == texts_->end() ? std::string() : it->second;
}
