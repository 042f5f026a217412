#pragma once
// Menus of the program's satellite bundle, "menus/<id>.txt": one item per
// line, its depth given by leading tabs. A line is "POPUP<TAB>text" (a popup
// holding the deeper lines that follow), "SEPARATOR", or "<command id><TAB>text";
// '&' marks the mnemonic as usual. Blank lines and lines starting with '#'
// are skipped. Items carry their command id (platform::ui::CommandId).
#include "platform/locale/SatelliteBundle.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QAction>

#include <memory>
#include <string>

// Adds the items of `source` to `menu`; false, with the 1-based line and
// the reason in `error`, for a malformed line (the menu may be partly filled).
bool ParseMenuResource(const std::string& source, platform::ui::OwnerDrawMenu& menu, std::string* error = nullptr);

// Menu `id` of the bundle; null when the bundle lacks it or it is malformed.
std::unique_ptr<platform::ui::OwnerDrawMenu> LoadMenuResource(const platform::locale::SatelliteBundle* bundle,
                                                              unsigned id);

// The menu's first popup (what a context menu resource shows); null for none.
platform::ui::OwnerDrawMenu* FirstPopup(platform::ui::OwnerDrawMenu* menu);
// The popup's item with the command id; null for none.
QAction* FindCommand(const QMenu& popup, unsigned command);
// Enables or disables the popup's item with the command id, if it has one.
void EnableCommand(const QMenu& popup, unsigned command, bool enabled);
