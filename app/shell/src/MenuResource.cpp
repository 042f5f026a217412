/*
 * Builds owner-drawn menus from a text in which leading tabs give the nesting, and finds or
 * enables items by command id. LoadMenuResource reads the text from the bundle and has
 * ParseMenuResource fill a new menu, which the caller then owns. The top-level lines become items
 * of that root menu, so FirstPopup is the way to the first real popup below it.
 */
#include "app/shell/MenuResource.h"

#include <QAction>

#include <charconv>
#include <sstream>
#include <vector>

// Entries before a bad line stay in `menu`; LoadMenuResource therefore drops the whole menu on
// failure.
bool ParseMenuResource(const std::string& source, platform::ui::OwnerDrawMenu& menu, std::string* error)
{
    auto fail = [&](int line, const std::string& reason) {
        if (error) *error = std::to_string(line) + ": " + reason;
        return false;
    };
    // The popup of each depth that the next deeper line goes into.
    std::vector<platform::ui::OwnerDrawMenu*> popups{&menu};
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t depth = line.find_first_not_of('\t');
        if (depth == std::string::npos || line[depth] == '#') continue;
        // After a POPUP at depth 0 the list holds two menus, so the next line may have no tab or
        // one; two tabs fail.
        if (depth >= popups.size()) return fail(number, "indented deeper than its popup");
        // Going back to a smaller depth closes the deeper popups. The check above ensures that
        // this never grows the list.
        popups.resize(depth + 1);
        platform::ui::OwnerDrawMenu& into = *popups.back();
        const std::string entry = line.substr(depth);
        // Only the first tab splits the entry: "101\tOpen\tCtrl+O" gives id 101 and the text
        // "Open\tCtrl+O".
        const std::size_t tab = entry.find('\t');
        const std::string head = entry.substr(0, tab);
        const std::string text = tab == std::string::npos ? std::string() : entry.substr(tab + 1);
        if (head == "SEPARATOR") {
            into.addSeparator();
        } else if (head == "POPUP") {
            if (text.empty()) return fail(number, "popup without text");
            popups.push_back(into.AddSubMenu(QString::fromStdString(text)));
        } else {
            unsigned id = 0;
            const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), id);
            // The whole head must be a number, so "12x" fails, as does 0.
            if (ec != std::errc() || end != head.data() + head.size() || id == 0 || text.empty())
                return fail(number, "expected POPUP, SEPARATOR or a command id and text");
            platform::ui::SetCommandId(into.addAction(QString::fromStdString(text)), id);
        }
    }
    return true;
}

std::unique_ptr<platform::ui::OwnerDrawMenu> LoadMenuResource(const platform::locale::SatelliteBundle* bundle,
                                                              unsigned id)
{
    // A null bundle is treated like a missing file.
    const auto source = bundle ? bundle->ReadFile("menus/" + std::to_string(id) + ".txt") : std::nullopt;
    if (!source) return nullptr;
    auto menu = std::make_unique<platform::ui::OwnerDrawMenu>();
    return ParseMenuResource(*source, *menu) ? std::move(menu) : nullptr;
}

platform::ui::OwnerDrawMenu* FirstPopup(platform::ui::OwnerDrawMenu* menu)
{
    if (!menu) return nullptr;
    // The cast gives null for items without a submenu and for plain QMenus, which are passed over.
    for (QAction* action : menu->actions())
        if (auto* popup = dynamic_cast<platform::ui::OwnerDrawMenu*>(action->menu())) return popup;
    return nullptr;
}

QAction* FindCommand(const QMenu& popup, unsigned command)
{
    // Submenus are not searched, unlike in FindCommandItem.
    for (QAction* action : popup.actions())
        if (platform::ui::CommandId(action) == command) return action;
    return nullptr;
}

void EnableCommand(const QMenu& popup, unsigned command, bool enabled)
{
    if (QAction* action = FindCommand(popup, command)) action->setEnabled(enabled);
}
