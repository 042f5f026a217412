/*
 * Finds the buttons of a window and presses them by Alt and the letter marked in their captions. A
 * key is reduced to one character, which is compared with the mnemonic of the live push buttons
 * below the root. Nothing is cached: captions and states are read from the controls at each call.
 * Every press ends in Click, which checks the button once more.
 */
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

bool IsPushButton(const ControlSite& site) { return site.Events().Events() == PelControlsLib::DIID__DPelPushEvents; }

bool IsButton(const ControlSite& site)
{
    const IID& events = site.Events().Events();
    return IsPushButton(site) || events == PelControlsLib::DIID__DPelCheckEvents ||
           events == PelControlsLib::DIID__DPelRadioEvents;
}

// The site of the library's control that `widget` is or lies in, when it is
// of the kind `is` asks for.
ControlSite* SiteOf(QWidget* widget, bool (*is)(const ControlSite&))
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // The nearest site decides: if it has no control or one of another kind, the search ends
        // without trying an outer site.
        if (auto* site = qobject_cast<ControlSite*>(w)) return site->Control() && is(*site) ? site : nullptr;
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool IsLivePushButton(const QWidget& root, ControlSite& site)
{
    // Visibility is judged relative to the root, so a button hidden only because the root itself
    // is not shown still counts.
    if (!site.Control() || !site.isVisibleTo(&root) || !site.isEnabled()) return false;
    if (!IsPushButton(site)) return false;
    const platform::com::Variant enabled = site.Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return enabled.vt == VT_BOOL && enabled.boolVal != VARIANT_FALSE;
}

char Marked(ControlSite& site)
{
    const platform::com::Variant caption = site.Driver().Get(PelControlsLib::PelStockDisp::Caption);
    return caption.vt == VT_BSTR ? COrvMenuItemInfo::Mnemonic(platform::com::BstrToUtf8(caption.bstrVal)) : 0;
}

ControlSite* Marking(const QWidget& root, char wanted)
{
    // Marked gives 0 for a caption that is not text, so without this check such a button would
    // answer every key that is no access key.
    if (wanted == 0) return nullptr;
    for (ControlSite* site : root.findChildren<ControlSite*>())
        if (IsLivePushButton(root, *site) && Marked(*site) == wanted) return site;
    return nullptr;
}

ControlSite* Answering(const QWidget& root, const QKeyEvent& key) { return Marking(root, AccessCharacter(key)); }

} // namespace

char AccessCharacter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    // Ctrl together with Alt is refused because Windows reports AltGr that way.
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier)) return 0;
    const int k = key.key();
    // Qt's codes for these keys equal the ASCII capitals and digits: Alt+S arrives as 0x53 and
    // gives 'S', with or without Shift.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<char>(k);
    return 0;
}

bool Answers(const QWidget& root, const QKeyEvent& key) { return Answering(root, key) != nullptr; }

bool Press(const QWidget& root, const QKeyEvent& key)
{
    ControlSite* site = Answering(root, key);
    return site && Click(root, *site);
}

bool PressMarked(const QWidget& root, char letter)
{
    ControlSite* site = Marking(root, letter);
    return site && Click(root, *site);
}

ControlSite* PushButtonOf(QWidget* widget) { return SiteOf(widget, IsPushButton); }

ControlSite* ButtonOf(QWidget* widget) { return SiteOf(widget, IsButton); }

bool Click(const QWidget& root, ControlSite& button)
{
    if (!IsLivePushButton(root, button)) return false;
    // The focus moves first, so the control being left gets its focus-out event before the
    // handlers run.
    button.setFocus(Qt::ShortcutFocusReason);
    // The button's Click handlers, run as a click of the button runs them.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    button.Events().Invoke(PelControlsLib::PelStockDisp::Click, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                           nullptr);
    return true;
}

} // namespace access_keys
