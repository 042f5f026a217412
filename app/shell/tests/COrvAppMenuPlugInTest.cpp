// The custom-report menu on the program's menu bar: item 8 of the reports
// popup greyed while there is no custom screen, the list popup filled with
// one item per custom screen and its picture, and a menu whose item 8 reads
// otherwise left alone.
#include "VelBeaconBundle.h"
#include "WidgetApplicationFirst.h"
#include "app/shell/bars/COrvAppMenuPlugIn.h"
#include "app/shell/bars/CommandBarResources.h"
#include "app/shell/bars/MenuResource.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "testing/ImageInk.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/gdi/SystemMetrics.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using beacon_testing::InkBox;

// One custom screen for the fixture's screen source to hand to the plug-in; a test sets its menu
// by filling `customs` with these.
struct Custom {
    std::uint32_t command;
    const char* name;
};

// SetUp loads menu 128 into a real menu bar with the plug-in attached and finds the two popups
// under test. A test then edits `customs`, calls RefreshScreens and opens a popup, in that order,
// because the plug-in adjusts items as their popup is about to show.
class AppMenuPlugInTest : public WidgetApplicationFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        bundle = shell_testing::LoadVelBeaconBundle();
        ASSERT_NE(bundle, nullptr);
        context.hResources = bundle.get();
        plugIn = std::make_unique<COrvAppMenuPlugIn>(&context);
        // The lambda reads `customs` through `this` at each call, so a later change to the vector
        // reaches the plug-in with the next RefreshScreens.
        plugIn->SetScreenSource([this](CScreens& out) {
            for (const Custom& custom : customs) {
                // Copied by value, so the new command and group leave the shared table entry as it
                // was.
                S_SCREEN_INF info = c_standardScreens[4]; // a savable report
                info.nCmdId = custom.command;
                info.eGroup = VELORVIADATALib::RPTGRP_CUSTOM;
                CScreen& screen = out.AddTail(CScreen(&context, &info));
                screen.SetName(custom.name);
            }
        });
        ASSERT_TRUE(LoadMenuResource(*bundle, 128, bar, plugIn.get()));
        // The popup is recognised by a command it holds, not by title or position, so reordering
        // the menu bar does not break the fixture.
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

    // Declaration order matters: members are destroyed in reverse, so the menu bar goes before the
    // plug-in it was loaded with, and the plug-in before the context and bundle it was built on.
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
    // `customs` still holds Mornings here, so the greyed item shows that ClearScreens drops the
    // plug-in's own screens without asking the source again.
    plugIn->ClearScreens();
    Open(*reports);
    EXPECT_FALSE(CustomItem()->isEnabled());
}

TEST_F(AppMenuPlugInTest, AMenuWhoseItem8ReadsOtherwiseIsNeverGreyed)
{
    platform::ui::OwnerDrawMenu translated;
    translated.SetPlugIn(plugIn.get());
    std::string source = "POPUP Reports\n";
    // Eight plain items, 32823 to 32830, take indexes 0 to 7, which puts the popup that follows at
    // index 8, the place of the custom-report item.
    for (int i = 0; i < 8; ++i) source += "  " + std::to_string(32823 + i) + " Screen\n";
    source += "  POPUP Eigene Berichte\n    33792 <<Blank>>\n  END\nEND\n";
    ASSERT_TRUE(ParseMenuSource(source, translated));
    QMenu* popup = translated.actions()[0]->menu();
    // With `customs` empty this is the state that greys the item in the program's own menu, so
    // only the differing text can keep it enabled.
    plugIn->RefreshScreens();
    Open(*popup);
    EXPECT_EQ(plugIn->CustomReportPopup(), nullptr);
    EXPECT_TRUE(popup->actions()[8]->isEnabled());
}

// COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are taken apart
// and put together again: 0x00336699 becomes 0xFF996633. Comparing the raw values would swap red
// and blue.
QRgb SchemeRgb(COrvScheme::E_COLOR color)
{
    const COLORREF c = COrvScheme::GetRGBColor(color);
    return qRgb(platform::gdi::GetRValue(c), platform::gdi::GetGValue(c), platform::gdi::GetBValue(c));
}

TEST_F(AppMenuPlugInTest, EveryPopupShowsItsSeparatorsWholeLabelsAndSubmenuArrows)
{
    namespace gdi = platform::gdi;
    plugIn->RefreshScreens();
    const QRgb back = SchemeRgb(COrvScheme::CLR_FRAME_BACK);
    const int box = gdi::GetSystemMetrics(gdi::SM_CXMENUCHECK);
    // Columns kept for an item's picture; the label searches start after them so that picture
    // pixels do not count as text.
    const int imageRoom = plugIn->ImageWidth() + 2 * COrvMenuPlugIn::c_szButtonBorder;
    std::vector<QMenu*> popups;
    for (QAction* top : bar.actions())
        if (top->menu()) popups.push_back(top->menu());
    // The loop above collects only popups directly on the bar, so this nested one is added by
    // hand.
    popups.push_back(reports->actions()[4]->menu()); // Standard Reports
    for (QMenu* popup : popups) {
        popup->popup(QPoint(0, 0));
        // Lets the popup be laid out and painted before its picture and item geometry are read.
        QApplication::processEvents();
        const QImage shot = popup->grab().toImage();
        auto* menu = static_cast<platform::ui::OwnerDrawMenu*>(popup);
        for (QAction* item : popup->actions()) {
            const std::string name = (popup->title() + " > " + (item->isSeparator() ? "separator" : item->text())).toStdString();
            const QRect placed = popup->actionGeometry(item);
            ASSERT_FALSE(placed.isEmpty()) << name << " is not on the popup";
            if (item->isSeparator()) {
                // For an item at top 20 and 9 high, the line is expected on row 24. Equality below
                // requires ink at both ends of the indented width.
                const int middle = placed.top() + placed.height() / 2;
                const QRect line(placed.left() + COrvMenuPlugIn::c_SeparatorIndent, middle,
                                 placed.width() - 2 * COrvMenuPlugIn::c_SeparatorIndent, 1);
                EXPECT_EQ(InkBox(shot, line, back), line) << name;
                continue;
            }
            // The label as drawn in a room wide enough for anything (its
            // accelerator goes to the far right), and as the popup shows it.
            QImage wide(placed.width() + 400, placed.height(), QImage::Format_RGB32);
            menu->PaintItem(item, item->isEnabled() ? 0u : unsigned(platform::ui::ODS_DISABLED), wide, wide.rect());
            // Only the left half is searched, to leave out the accelerator: an item 200 wide gives
            // an image of 600, searched up to column 299.
            const QRect whole = InkBox(wide, QRect(imageRoom, 0, wide.width() / 2 - imageRoom, wide.height()), back);
            ASSERT_FALSE(whole.isEmpty()) << name;
            // The search ends at the full label's last column: with `imageRoom` 24 and
            // `whole.right()` 120 it is 97 wide, columns 24 to 120 of the item. A label cut short
            // on the popup gives a smaller box.
            const QRect shown = InkBox(
                shot, QRect(placed.left() + imageRoom, placed.top(), whole.right() + 1 - imageRoom, placed.height()),
                back);
            // `shown` is in popup coordinates and `whole` starts at the item's own corner, hence
            // the shift before comparing.
            EXPECT_EQ(shown.translated(-placed.topLeft()), whole) << name << " is cut";
            // QRect::right() is the last column inside, hence the + 1: right 199 and box 13 give
            // columns 187 to 199. Any ink there counts as an arrow, so accelerator text must stay
            // clear of them.
            const QRect arrow = InkBox(shot, QRect(placed.right() - box + 1, placed.top(), box, placed.height()), back);
            EXPECT_EQ(!arrow.isEmpty(), item->menu() != nullptr) << name;
        }
        popup->hide();
    }
}

} // namespace
