// Menus read from the program's bundle sources: popups by indentation,
// separators, command ids, and the lines that are refused.
#include "app/shell/MenuResource.h"

#include "VelBeaconBundle.h"

#include "testing/WidgetApplication.h"

#include <QAction>
#include <gtest/gtest.h>

#include <string>

namespace {

// The menu as one line: "[popup: items]", "-" for a separator, "id=text".
std::string Outline(const QMenu& menu)
{
    std::string out;
    for (QAction* a : menu.actions()) {
        if (!out.empty()) out += ' ';
        if (a->menu())
            out += "[" + a->text().toStdString() + ": " + Outline(*a->menu()) + "]";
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
        {"POPUP\tFile\n\t1\t&Open\n\tSEPARATOR\n\tPOPUP\tMore\n\t\t2\tTwo\n\t3\tThree\n4\tTop\n",
         "[File: 1=&Open - [More: 2=Two] 3=Three] 4=Top", ""},
        {"# comment\n\n\t\nPOPUP\tA\r\n\t7\tSeven\r\n", "[A: 7=Seven]", ""},
        {"\t1\tDeep\n", nullptr, "1: indented deeper than its popup"},
        {"POPUP\n", nullptr, "1: popup without text"},
        {"POPUP\tA\n\tx1\tBad\n", nullptr, "2: expected POPUP, SEPARATOR or a command id and text"},
        {"0\tZero\n", nullptr, "1: expected POPUP, SEPARATOR or a command id and text"},
        {"5\n", nullptr, "1: expected POPUP, SEPARATOR or a command id and text"},
    };
    for (const Case& c : cases) {
        platform::ui::OwnerDrawMenu menu;
        std::string error;
        EXPECT_EQ(ParseMenuResource(c.source, menu, &error), c.outline != nullptr) << c.source;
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
            auto menu = LoadMenuResource(bundle.get(), id);
            ASSERT_NE(menu, nullptr) << language << " " << id;
            ASSERT_NE(FirstPopup(menu.get()), nullptr) << language << " " << id;
        }
        EXPECT_EQ(LoadMenuResource(bundle.get(), 9999), nullptr);
    }
    EXPECT_EQ(LoadMenuResource(nullptr, 275), nullptr);
}

} // namespace
