/*
 * Builds popup menus from a line-based text. LoadPopupMenus reads the text from a bundle by
 * number, and ParseMenuSource turns it into nested menus whose entries carry command ids. The
 * other functions work on a finished menu: they pick out its first popup, or find and enable an
 * entry by its id.
 */
#include "VelUtilities/MenuResource.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace {

std::string Trimmed(const std::string& line)
{
    // The carriage return is stripped too, since std::getline leaves it on lines that end in CR
    // LF.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// "\t" in an item text separates the label from its shortcut text.
QString ItemText(const std::string& text)
{
    QString label = QString::fromStdString(text);
    label.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return label;
}

} // namespace

// Entries are added while the lines are read, so a failure can leave the menu partly filled; the
// caller should drop it then, as LoadPopupMenus does.
bool ParseMenuSource(const std::string& source, platform::ui::OwnerDrawMenu& menu, std::string* error)
{
    // Counts blank and comment lines as well, so the number in an error text matches the line in
    // the source.
    int number = 0;
    auto fail = [&](const std::string& reason) {
        if (error) *error = std::to_string(number) + ": " + reason;
        return false;
    };
    // The popups open at this line, innermost last.
    std::vector<platform::ui::OwnerDrawMenu*> open;
    std::istringstream lines(source);
    for (std::string raw; std::getline(lines, raw);) {
        ++number;
        const std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        // The line is already trimmed, so a blank after the word means that a title follows. A
        // bare POPUP drops through to the branches for items and is refused there.
        if (line.rfind("POPUP", 0) == 0 && line.size() > 5 && (line[5] == ' ' || line[5] == '\t')) {
            const QString title = ItemText(Trimmed(line.substr(5)));
            open.push_back((open.empty() ? &menu : open.back())->AddSubMenu(title));
        } else if (line == "END") {
            if (open.empty()) return fail("END without POPUP");
            open.pop_back();
        } else if (open.empty()) {
            // The top level takes popups only; separators and commands need an open one to go
            // into.
            return fail("item outside a popup");
        } else if (line == "SEPARATOR") {
            open.back()->addSeparator();
        } else {
            unsigned id = 0;
            // For "120 Open", the parse stops at the blank after 120 and the trimmed rest, "Open",
            // becomes the text.
            const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), id);
            const std::string text = ec == std::errc() ? Trimmed(std::string(end, line.data() + line.size())) : "";
            // If the number fills the whole line, end points at the string's terminator, which may
            // be read and is not a blank, so the line is refused. Id 0 is refused too.
            if (ec != std::errc() || id == 0 || (*end != ' ' && *end != '\t') || text.empty())
                return fail("expected POPUP, END, SEPARATOR or a command id and text");
            platform::ui::SetCommandId(open.back()->addAction(ItemText(text)), id);
        }
    }
    if (!open.empty()) return fail("POPUP without END");
    return true;
}

std::unique_ptr<platform::ui::OwnerDrawMenu> LoadPopupMenus(const platform::locale::SatelliteBundle* bundle,
                                                            unsigned id)
{
    const auto source = bundle ? bundle->ReadFile("menus/" + std::to_string(id) + ".txt") : std::nullopt;
    if (!source) return nullptr;
    auto menu = std::make_unique<platform::ui::OwnerDrawMenu>();
    // A missing text and a faulty one both give null, and the line number of the fault is not
    // passed on.
    return ParseMenuSource(*source, *menu) ? std::move(menu) : nullptr;
}

platform::ui::OwnerDrawMenu* FirstPopup(platform::ui::OwnerDrawMenu* menu)
{
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (auto* popup = dynamic_cast<platform::ui::OwnerDrawMenu*>(action->menu())) return popup;
    return nullptr;
}

// Looks at the direct entries of this popup only, not into its submenus; null when none has the
// id.
QAction* FindMenuCommand(const QMenu& popup, unsigned command)
{
    for (QAction* action : popup.actions())
        if (platform::ui::CommandId(action) == command) return action;
    return nullptr;
}

void EnableCommand(const QMenu& popup, unsigned command, bool enabled)
{
    if (QAction* action = FindMenuCommand(popup, command)) action->setEnabled(enabled);
}
