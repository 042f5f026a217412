/*
 * Turns the bundle's menu and tool bar sources into live bars. Both loaders read and check their
 * source completely before touching the target bar, so a bad source adds nothing. The menu should
 * be loaded first, because the tool bar looks up its buttons' texts there through FindCommandItem.
 */
#include "app/shell/bars/CommandBarResources.h"

#include "app/shell/bars/MenuResource.h"

#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/ToolBar.h"

#include <QAction>
#include <QIcon>
#include <QMenuBar>

#include <charconv>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of a bar source, blanks and tabs at both ends removed; comments and
// empty lines are skipped by the caller.
std::string Trimmed(const std::string& line)
{
    // Carriage returns count as blanks too, so sources with Windows line ends read the same. A
    // line of blanks alone gives an empty string.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// The number at the start of `text` and the rest after the blanks behind it.
std::optional<unsigned> LeadingNumber(const std::string& text, std::string& rest)
{
    // "32787 318" gives 32787 with "318" as rest. "12x" is refused because a blank, a tab or the
    // end must follow the digits; a minus sign or a number too large for unsigned fails as well.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    if (end != text.data() + text.size() && *end != ' ' && *end != '\t') return std::nullopt;
    rest = Trimmed(std::string(end, text.data() + text.size()));
    return value;
}

std::vector<std::string> SourceLines(const platform::locale::SatelliteBundle& bundle, const std::string& path)
{
    std::vector<std::string> lines;
    const auto source = bundle.ReadFile(path);
    // A missing file and one with nothing but comments both give an empty list, which the tool bar
    // loader treats as failure.
    if (!source) return lines;
    std::istringstream in(*source);
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// The popup and its submenus are drawn through `plugIn`.
void SetPlugIn(platform::ui::OwnerDrawMenu& popup, platform::ui::OwnerDrawPlugIn* plugIn)
{
    popup.SetPlugIn(plugIn);
    // The cast relies on each submenu being an OwnerDrawMenu, so the menu loader must create no
    // other kind.
    for (QAction* action : popup.actions())
        if (auto* submenu = static_cast<platform::ui::OwnerDrawMenu*>(action->menu())) SetPlugIn(*submenu, plugIn);
}

} // namespace

QAction* FindCommandItem(const QList<QAction*>& actions, unsigned id)
{
    // Searches depth first: an item's own id is tested before its submenu, and the first match in
    // menu order wins.
    for (QAction* action : actions) {
        if (platform::ui::CommandId(action) == id) return action;
        if (QMenu* menu = action->menu())
            if (QAction* found = FindCommandItem(menu->actions(), id)) return found;
    }
    return nullptr;
}

bool LoadMenuResource(const platform::locale::SatelliteBundle& bundle, unsigned id, QMenuBar& bar,
                      platform::ui::OwnerDrawPlugIn* plugIn)
{
    // Read apart first, so a bad source leaves the bar untouched.
    std::unique_ptr<platform::ui::OwnerDrawMenu> menus = LoadPopupMenus(&bundle, id);
    if (!menus) return false;
    const QList<QAction*> popups = menus->actions();
    for (QAction* action : popups) {
        auto* popup = static_cast<platform::ui::OwnerDrawMenu*>(action->menu());
        // A top-level item without a popup is left out of the bar.
        if (!popup) continue;
        SetPlugIn(*popup, plugIn);
        // The menu that was read is destroyed on return, so each popup needs the bar as its new
        // parent to live on. The window flags are passed along because setParent without them
        // would reset them and the popup would stop being a popup window.
        popup->setParent(&bar, popup->windowFlags());
        bar.addMenu(popup);
    }
    return true;
}

bool LoadToolBarResource(const platform::locale::SatelliteBundle& bundle, unsigned id, platform::ui::ToolBar& bar,
                         const QMenuBar& menu)
{
    const std::vector<std::string> lines = SourceLines(bundle, "toolbars/" + std::to_string(id) + ".txt");
    if (lines.empty()) return false;
    struct Button {
        unsigned command = 0; // 0: a separator
        unsigned bitmap = 0;
    };
    std::vector<Button> buttons;
    for (const std::string& line : lines) {
        if (line == "SEPARATOR") {
            buttons.push_back({});
            continue;
        }
        std::string rest, none;
        const auto command = LeadingNumber(line, rest);
        const auto bitmap = command ? LeadingNumber(rest, none) : std::nullopt;
        // Command 0 is refused because it marks a separator in Button. Anything left after the
        // second number also rejects the whole source.
        if (!command || *command == 0 || !bitmap || !none.empty()) return false;
        buttons.push_back({*command, *bitmap});
    }
    // A second pass, so no button is added until every line has been accepted.
    for (const Button& button : buttons) {
        if (!button.command) {
            bar.AddSeparator();
            continue;
        }
        const QAction* item = FindCommandItem(menu.actions(), button.command);
        // "&Open\tCtrl+O" becomes "Open": the shortcut after the tab and the mnemonic mark are
        // dropped. A command missing from the menu shows its number.
        QString text = item ? item->text().section(QLatin1Char('\t'), 0, 0) : QString::number(button.command);
        text.remove(QLatin1Char('&'));
        QIcon icon;
        // Bitmap 0 stands for no picture and leaves the icon null.
        if (button.bitmap)
            icon = QIcon(QString::fromStdString(
                bundle.ResourcePath("bitmaps/" + std::to_string(button.bitmap) + ".png")));
        bar.AddButton(text, icon, button.command);
    }
    return true;
}
