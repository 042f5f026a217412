// The custom-report menu on the program's menu bar: item 8 of the reports
// popup greyed while there is no custom screen, the list popup filled with
// one item per custom screen and its picture, and a menu whose item 8 reads
// otherwise left alone.
#include "VelBeaconBundle.h"
#include "WidgetApplicationFirst.h"
#include "app/shell/COrvAppMenuPlugIn.h"
#include "app/shell/CommandBarResources.h"
#include "app/shell/MenuResource.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Custom {
    std::uint32_t command;
    const char* name;
};

class AppMenuPlugInTest : public WidgetApplicationFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        bundle = shell_testing::LoadVelBeaconBundle();
        ASSERT_NE(bundle, nullptr);
        context.hResources = bundle.get();
        plugIn = std::make_unique<COrvAppMenuPlugIn>(&context);
        plugIn->SetScreenSource([this](CScreens& out) {
            for (const Custom& custom : customs) {
                S_SCREEN_INF info = c_standardScreens[4]; // a savable report
                info.nCmdId = custom.command;
                info.eGroup = VELORVIADATALib::RPTGRP_CUSTOM;
                CScreen& screen = out.AddTail(CScreen(&context, &info));
                screen.SetName(custom.name);
            }
        });
        ASSERT_TRUE(LoadMenuResource(*bundle, 128, bar, plugIn.get()));
        for (QAction* top : bar.actions())
            if (top->menu() && FindCommandItem(top->menu()->actions(), 32795)) reports = top->menu();
        ASSERT_NE(reports, nullptr);
        list = reports->actions()[COrvAppMenuPlugIn::c_customReportItem]->menu();
        ASSERT_NE(list, nullptr);
    }

    // Opens the popup as the menu bar would.
    static void Open(QMenu& popup) { emit popup.aboutToShow(); }
    QAction* CustomItem() const { return reports->actions()[COrvAppMenuPlugIn::c_customReportItem]; }
    std::vector<std::string> ListTexts() const
    {
        std::vector<std::string> texts;
        for (QAction* item : list->actions()) texts.push_back(item->text().toStdString());
        return texts;
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
    std::vector<Custom> customs;
    std::unique_ptr<COrvAppMenuPlugIn> plugIn;
    QMenuBar bar;
    QMenu* reports = nullptr;
    QMenu* list = nullptr;
};

TEST_F(AppMenuPlugInTest, WithoutCustomScreensTheItemIsGreyAndTheListKeepsItsPlaceholder)
{
    plugIn->RefreshScreens();
    Open(*reports);
    EXPECT_EQ(plugIn->CustomReportPopup(), reports);
    EXPECT_FALSE(CustomItem()->isEnabled());
    EXPECT_EQ(ListTexts(), std::vector<std::string>{"<<Blank>>"});
}

TEST_F(AppMenuPlugInTest, SavedScreensFillTheListWithTheirPictures)
{
    customs = {{33792, "Mornings"}, {33793, "Evenings"}};
    plugIn->RefreshScreens();
    Open(*reports);
    EXPECT_TRUE(CustomItem()->isEnabled());
    Open(*list);
    EXPECT_EQ(plugIn->ScreenListPopup(), list);
    ASSERT_EQ(ListTexts(), (std::vector<std::string>{"Mornings", "Evenings"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(platform::ui::CommandId(list->actions()[i]), customs[i].command);
        EXPECT_TRUE(platform::ui::IsOwnerDrawn(list->actions()[i]));
        platform::gdi::HBITMAP strip = nullptr;
        int index = -1;
        EXPECT_TRUE(plugIn->LookupImage(customs[i].command, strip, index)) << i;
        EXPECT_NE(strip, nullptr);
    }

    // A screen deleted and the bars cleared: the list follows, the item greys.
    customs.pop_back();
    plugIn->RefreshScreens();
    Open(*list);
    EXPECT_EQ(ListTexts(), std::vector<std::string>{"Mornings"});
    plugIn->ClearScreens();
    Open(*reports);
    EXPECT_FALSE(CustomItem()->isEnabled());
}

TEST_F(AppMenuPlugInTest, AMenuWhoseItem8ReadsOtherwiseIsNeverGreyed)
{
    platform::ui::OwnerDrawMenu translated;
    translated.SetPlugIn(plugIn.get());
    std::string source = "POPUP Reports\n";
    for (int i = 0; i < 8; ++i) source += "  " + std::to_string(32823 + i) + " Screen\n";
    source += "  POPUP Eigene Berichte\n    33792 <<Blank>>\n  END\nEND\n";
    ASSERT_TRUE(ParseMenuSource(source, translated));
    QMenu* popup = translated.actions()[0]->menu();
    plugIn->RefreshScreens();
    Open(*popup);
    EXPECT_EQ(plugIn->CustomReportPopup(), nullptr);
    EXPECT_TRUE(popup->actions()[8]->isEnabled());
}

} // namespace
