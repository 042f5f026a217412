#pragma once
// Menus of a satellite bundle, "menus/<id>.txt", in the
// format of the main window's menu: one entry per line, blanks and tabs at
// both ends ignored, '#' lines and empty lines skipped. "POPUP text" opens a
// popup and "END" closes it; inside a popup a line is "SEPARATOR" or a
// command id and its text ('&' marks the mnemonic, "\t" starts the shortcut
// text). Items carry their command id (platform::ui::CommandId).
#include "platform/locale/SatelliteBundle.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QAction>

#include <memory>
#include <string>

// Adds the popups of `source` to `menu` as its submenus; false, with the
// 1-based line and the reason in `error`, for a source that cannot be read
// (the menu may be partly filled).
bool ParseMenuSource(const std::string& source, platform::ui::OwnerDrawMenu& menu, std::string* error = nullptr);

// A menu holding the popups of menu `id` of the bundle; null when the bundle
// lacks it or it cannot be read.
std::unique_ptr<platform::ui::OwnerDrawMenu> LoadPopupMenus(const platform::locale::SatelliteBundle* bundle,
                                                            unsigned id);

// The menu's first popup (what a context menu resource shows); null for none.
platform::ui::OwnerDrawMenu* FirstPopup(platform::ui::OwnerDrawMenu* menu);
// The popup's item with the command id; null for none.
QAction* FindMenuCommand(const QMenu& popup, unsigned command);
// Enables or disables the popup's item with the command id, if it has one.
void EnableCommand(const QMenu& popup, unsigned command, bool enabled);
