#pragma once
// The main window's menu bar and tool bar from the satellite bundle's
// readable sources: "menus/<id>.txt" (the menu format of MenuResource.h)
// and "toolbars/<id>.txt" (buttons with their command ids and pictures).
// Every item carries its command id (platform::ui::SetCommandId); the
// caller connects the bars' triggered signals to its command route.
#include "platform/locale/SatelliteBundle.h"

#include <QList>

class QAction;
class QMenuBar;

namespace platform::ui {
class OwnerDrawPlugIn;
class ToolBar;
}

// Adds the popups of menu `id` to `bar`, each drawn through `plugIn` (null:
// by the style). False, with `bar` left as it was, when the bundle lacks the
// menu or a line of it cannot be read.
bool LoadMenuResource(const platform::locale::SatelliteBundle& bundle, unsigned id, QMenuBar& bar,
                      platform::ui::OwnerDrawPlugIn* plugIn);

// Adds the buttons of tool bar `id` to `bar`: the picture "bitmaps/<n>.png"
// as icon, the command's text in `menu` as tip (and as text for a button
// without picture). False, with `bar` left as it was, when the bundle lacks
// the tool bar or a line of it cannot be read.
bool LoadToolBarResource(const platform::locale::SatelliteBundle& bundle, unsigned id, platform::ui::ToolBar& bar,
                         const QMenuBar& menu);

// The item of command `id` among `actions` and their submenus; null when none.
QAction* FindCommandItem(const QList<QAction*>& actions, unsigned id);
