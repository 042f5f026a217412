// Context menus read from the program's bundle sources: popups and their
// ends, separators, command ids, and the lines that are refused.
#include "app/shell/bars/MenuResource.h"

#include "VelBeaconBundle.h"

#include "testing/WidgetApplication.h"

#include <QAction>
#include <QKeySequence>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The menu as one line: "[popup: items]", "-" for a separator, "id=text".
std::string Outline(const QMenu& menu)
{
    std::string out;
    for (QAction* a : menu.actions()) {
        if (!out.empty()) out += ' ';
        if (a->menu())
            out += "[" + a->menu()->title().toStdString() + ": " + Outline(*a->menu()) + "]";
        else if (a->isSeparator())
            out += "-";
        else
            out += std::to_string(platform::ui::CommandId(a)) + "=" + a->text().toStdString();
    }
    return out;
}

class MenuResourceTest : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
};

TEST_F(MenuResourceTest, ParsesPopupsSeparatorsAndCommands)
{
    struct Case {
        const char* source;
        const char* outline; // null: refused
        const char* error;
    };
    const Case cases[] = {
        {"POPUP\tFile\n\t1\t&Open\\tCtrl+O\n\tSEPARATOR\n\tPOPUP More\n\t\t2 "
         "Two\n\tEND\n\t3\tThree\nEND\nPOPUP\tB\nEND\n",
         "[File: 1=&Open\tCtrl+O - [More: 2=Two] 3=Three] [B: ]", ""},
        {"# comment\n\n  \nPOPUP\tA\r\n 7\tSeven \r\nEND\r\n", "[A: 7=Seven]", ""},
        {"1\tOutside\n", nullptr, "1: item outside a popup"},
        {"SEPARATOR\n", nullptr, "1: item outside a popup"},
        {"POPUP\tA\nEND\nEND\n", nullptr, "3: END without POPUP"},
        {"POPUP\tA\n\t1\tOne\n", nullptr, "2: POPUP without END"},
        {"POPUP\tA\n\tx1\tBad\nEND\n", nullptr, "2: expected POPUP, END, SEPARATOR or a command id and text"},
        {"POPUP\tA\n\t0\tZero\nEND\n", nullptr, "2: expected POPUP, END, SEPARATOR or a command id and text"},
        {"POPUP\tA\n\t5\nEND\n", nullptr, "2: expected POPUP, END, SEPARATOR or a command id and text"},
        {"POPUP\tA\n\t5x Text\nEND\n", nullptr, "2: expected POPUP, END, SEPARATOR or a command id and text"},
    };
    for (const Case& c : cases) {
        platform::ui::OwnerDrawMenu menu;
        std::string error;
        EXPECT_EQ(ParseMenuSource(c.source, menu, &error), c.outline != nullptr) << c.source;
        if (c.outline) {
            EXPECT_EQ(Outline(menu), c.outline) << c.source;
        }
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST_F(MenuResourceTest, TheShortcutBarMenusOfEveryBundleLoad)
{
    for (const char* language : {"ENU", "ENG"}) {
        const auto bundle = shell_testing::LoadVelBeaconBundle(language);
        ASSERT_NE(bundle, nullptr);
        for (unsigned id : {275u, 276u}) {
            auto menu = LoadPopupMenus(bundle.get(), id);
            ASSERT_NE(menu, nullptr) << language << " " << id;
            ASSERT_NE(FirstPopup(menu.get()), nullptr) << language << " " << id;
        }
        EXPECT_EQ(LoadPopupMenus(bundle.get(), 9999), nullptr);
    }
    EXPECT_EQ(LoadPopupMenus(nullptr, 275), nullptr);
}

// Alt and a popup's title, then an item's letter, must reach that item at
// once: within one popup no two items (nor two titles of the bar) share a
// letter, and every item but the custom reports' placeholder has one.
void ExpectOwnLetters(const QMenu& menu, const std::string& where)
{
    std::map<QKeySequence, std::string> taken;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        const QString text = a->menu() ? a->menu()->title() : a->text();
        const std::string name = where + " / " + text.toStdString();
        const QKeySequence letter = QKeySequence::mnemonic(text);
        if (platform::ui::CommandId(a) != 33792) {
            EXPECT_FALSE(letter.isEmpty()) << name << " has no letter";
        }
        if (!letter.isEmpty()) {
            const auto [at, added] = taken.emplace(letter, name);
            EXPECT_TRUE(added) << name << " shares its letter with " << at->second;
        }
        if (a->menu()) ExpectOwnLetters(*a->menu(), name);
    }
}

TEST_F(MenuResourceTest, EveryItemOfEveryMenuHasALetterOfItsOwnInItsPopup)
{
    for (const char* language : {"ENU", "ENG"}) {
        const auto bundle = shell_testing::LoadVelBeaconBundle(language);
        ASSERT_NE(bundle, nullptr);
        for (unsigned id : {128u, 275u, 276u, 304u, 311u, 351u, 354u, 355u, 356u, 357u, 358u}) {
            auto menu = LoadPopupMenus(bundle.get(), id);
            ASSERT_NE(menu, nullptr) << language << " " << id;
            // The main window's bar: its titles; context menus: their one popup.
            ExpectOwnLetters(id == 128u ? *menu : *FirstPopup(menu.get()), std::string(language) + " " + std::to_string(id));
        }
    }
}

} // namespace
