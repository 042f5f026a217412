/*
 * Fills a menu bar and a tool bar from text sources in the satellite bundle. Both loaders work on
 * trimmed lines without comments, check the whole source first and only then touch the bar, so
 * false means that nothing was added. The command id links the two: a tool button takes its text
 * from the menu item with the same id, so the menu bar has to be loaded before the tool bar.
 */
#include "app/shell/CommandBarResources.h"

#include "platform/ui/OwnerDrawMenu.h"

#include <QAction>
#include <QIcon>
#include <QMenuBar>
#include <QToolBar>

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
    // The carriage return is trimmed as well, so sources with Windows line ends read the same.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// The number at the start of `text` and the rest after the blanks behind it.
std::optional<unsigned> LeadingNumber(const std::string& text, std::string& rest)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    // The number must end at a blank or at the end of the text: "120 7" gives 120 and the rest
    // "7", while "120x" is refused. A sign or a value too big for unsigned fails above.
    if (end != text.data() + text.size() && *end != ' ' && *end != '\t') return std::nullopt;
    rest = Trimmed(std::string(end, text.data() + text.size()));
    return value;
}

// "\t" in an item text separates the label from its shortcut text.
QString ItemText(const std::string& text)
{
    QString label = QString::fromStdString(text);
    // The source spells the separator as a backslash and a t; Qt needs a real tab to set the
    // shortcut text apart.
    label.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return label;
}

std::vector<std::string> SourceLines(const platform::locale::SatelliteBundle& bundle, const std::string& path)
{
    std::vector<std::string> lines;
    const auto source = bundle.ReadFile(path);
    if (!source) return lines;
    std::istringstream in(*source);
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        // A missing file and one holding only comments both end as an empty list, which the
        // loaders report as failure.
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

} // namespace

QAction* FindCommandItem(const QList<QAction*>& actions, unsigned id)
{
    // Depth first: an item is checked before its own submenu, and the first match in menu order
    // wins.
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
    const std::vector<std::string> lines = SourceLines(bundle, "menus/" + std::to_string(id) + ".txt");
    if (lines.empty()) return false;
    // Built apart first, so a bad line leaves the bar untouched.
    std::vector<std::unique_ptr<platform::ui::OwnerDrawMenu>> popups;
    // The popups not yet closed by END; the last one takes the next item. These pointers own
    // nothing.
    std::vector<platform::ui::OwnerDrawMenu*> open;
    for (const std::string& line : lines) {
        // A blank must follow the word, so a bare "POPUP" or "POPUPS x" drops to the command
        // branch and fails there for want of a number.
        if (line.rfind("POPUP", 0) == 0 && line.size() > 5 && (line[5] == ' ' || line[5] == '\t')) {
            const QString title = ItemText(Trimmed(line.substr(5)));
            if (open.empty()) {
                popups.push_back(std::make_unique<platform::ui::OwnerDrawMenu>(title));
                popups.back()->SetPlugIn(plugIn);
                open.push_back(popups.back().get());
            } else {
                open.push_back(open.back()->AddSubMenu(title));
            }
        } else if (line == "END") {
            if (open.empty()) return false;
            open.pop_back();
        } else if (line == "SEPARATOR") {
            if (open.empty()) return false;
            open.back()->addSeparator();
        } else {
            std::string text;
            const auto command = LeadingNumber(line, text);
            if (!command || text.empty() || open.empty()) return false;
            QAction* action = open.back()->addAction(ItemText(text));
            platform::ui::SetCommandId(action, *command);
        }
    }
    // A popup without its END fails the load, and `popups` then destroys what was built.
    if (!open.empty()) return false;
    for (auto& popup : popups) {
        // QMenuBar::addMenu does not take ownership, so the bar is made the parent before the
        // pointer is released. The flags are passed along because setParent would otherwise reset
        // them and the popup would lose its window type.
        popup->setParent(&bar, popup->windowFlags());
        bar.addMenu(popup.release());
    }
    return true;
}

bool LoadToolBarResource(const platform::locale::SatelliteBundle& bundle, unsigned id, QToolBar& bar,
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
        // Command 0 is refused because it marks a separator in the list. "120 7" passes, as does
        // "120 0"; "120" and "120 7 x" do not.
        if (!command || *command == 0 || !bitmap || !none.empty()) return false;
        buttons.push_back({*command, *bitmap});
    }
    for (const Button& button : buttons) {
        if (!button.command) {
            bar.addSeparator();
            continue;
        }
        const QAction* item = FindCommandItem(menu.actions(), button.command);
        // "&Open\tCtrl+O" becomes "Open"; a command without a menu item shows its number.
        QString text = item ? item->text().section(QLatin1Char('\t'), 0, 0) : QString::number(button.command);
        text.remove(QLatin1Char('&'));
        QAction* action = bar.addAction(text);
        action->setToolTip(text);
        // Bitmap 0 means a button with text and no icon.
        if (button.bitmap)
            action->setIcon(QIcon(QString::fromStdString(
                bundle.ResourcePath("bitmaps/" + std::to_string(button.bitmap) + ".png"))));
        platform::ui::SetCommandId(action, button.command);
    }
    return true;
}
