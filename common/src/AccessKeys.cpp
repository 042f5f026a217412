#include "VelUtilities/AccessKeys.h"

#include "PelControls/PelControlsIds.h"
#include "VelUtilities/COrvMenuItemInfo.h"
#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QKeyEvent>
#include <QWidget>

namespace access_keys {
namespace {

using platform::ui::ControlSite;

bool IsLivePushButton(const QWidget& root, ControlSite& site)
{
    if (!site.Control() || !site.isVisibleTo(&root) || !site.isEnabled()) return false;
    if (!(site.Events().Events() == PelControlsLib::DIID__DPelPushEvents)) return false;
    const platform::com::Variant enabled = site.Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return enabled.vt == VT_BOOL && enabled.boolVal != VARIANT_FALSE;
}

char Marked(ControlSite& site)
{
    const platform::com::Variant caption = site.Driver().Get(PelControlsLib::PelStockDisp::Caption);
    return caption.vt == VT_BSTR ? COrvMenuItemInfo::Mnemonic(platform::com::BstrToUtf8(caption.bstrVal)) : 0;
}

ControlSite* Answering(const QWidget& root, const QKeyEvent& key)
{
    const char wanted = AccessCharacter(key);
    if (wanted == 0) return nullptr;
    for (ControlSite* site : root.findChildren<ControlSite*>())
        if (IsLivePushButton(root, *site) && Marked(*site) == wanted) return site;
    return nullptr;
}

} // namespace

char AccessCharacter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier)) return 0;
    const int k = key.key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<char>(k);
    return 0;
}

bool Answers(const QWidget& root, const QKeyEvent& key) { return Answering(root, key) != nullptr; }

bool Press(const QWidget& root, const QKeyEvent& key)
{
    ControlSite* site = Answering(root, key);
    if (!site) return false;
    site->setFocus(Qt::ShortcutFocusReason);
    // The button's Click handlers, run as a click of the button runs them.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    site->Events().Invoke(PelControlsLib::PelStockDisp::Click, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                          nullptr);
    return true;
}

} // namespace access_keys
