/*
 * Passes the context's palette, locale and a help topic to the base dialog, and looks control
 * texts up in a lazily read table.
 */
#include "app/shell/frame/CDlgAppBase.h"

#include "platform/com/ComError.h"
#include "platform/locale/DialogTable.h"

namespace {

constexpr std::uint32_t kHelpContextOffset = 0x20000;

// Called in the base initialiser's arguments, so a null context throws before the base constructor
// runs.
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
        // A failed read is stored as an empty map, so it is not tried again.
        texts_ = platform::locale::ReadDialogTable(m_pAppContext->hResources, GetTemplateId())
                     .value_or(std::map<std::uint32_t, std::string>{});
    }
    const auto it = texts_->find(controlId);
    return it == texts_->end() ? std::string() : it->second;
}
