#pragma once
// A control that takes every key while it has the focus (a combo box whose
// list is dropped) says so here; the dialogs' keyboard rules then let it have
// the keys they otherwise keep for themselves (Escape). UI thread only.
#include <QVariant>
#include <QWidget>

namespace platform::ui {

inline constexpr char kWantsAllKeysProperty[] = "beaconWantsAllKeys";

inline void SetWantsAllKeys(QWidget* widget, bool wants)
{
    if (widget) widget->setProperty(kWantsAllKeysProperty, wants);
}

inline bool WantsAllKeys(const QWidget* widget)
{
    return widget && widget->property(kWantsAllKeysProperty).toBool();
}

} // namespace platform::ui
