/*
 * Tests the check box and the radio button as hosted controls: each is created by its program id
 * in a site on a test dialog, driven through real mouse and key events or through its dispatch
 * interface, and watched through its ChangeValue event. Pictures are compared as pixels of the
 * control's window. The two kinds differ in one point a maintainer must keep: setting Checked from
 * code is silent for a check box, but a radio button tells it and clears its group.
 */
#include "PelControlsFixture.h"
#include "PelTestDialog.h"

#include "PelControls/PelControlsIds.h"
#include "controls/painting/CPelPainter.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/ui/ControlSite.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelCheckTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        // The size 10 set here is what the caption test rebuilds by hand, so the two must change
        // together.
        dialog.SetFont(10, false);
        dialog.resize(200, 100);
        // The site is a child of the dialog, which owns and deletes it; the fixture keeps a plain
        // pointer.
        site = new ui::ControlSite(&dialog, 1001);
        site->setGeometry(0, 0, 100, 20);
        ASSERT_EQ(site->Create("PelControls.PelCheckCtrl.1"), S_OK);
        dialog.show();
        check = site->Driver();
        site->Events().On(PelCheckDisp::ChangeValue, [this](bool value) { changes.push_back(value); });
    }
    QWidget* Window() const { return site->ControlWidget(); }
    // Both sides of an image comparison need the same pixel format, so the grab is converted to
    // the one the expected image uses.
    QImage Pixels() const { return Window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    PelTestDialog dialog;
    ui::ControlSite* site = nullptr;
    com::DispatchDriver check;
    std::vector<bool> changes;
};

TEST_F(PelCheckTest, AClickTogglesAndAPressThatLeavesFirstDoesNothing)
{
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(10, 10));
    // The control is 100 pixels wide, so x 150 is outside it and the release there cancels the
    // press.
    QTest::mouseMove(Window(), QPoint(150, 10));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_FALSE(check.Get("Checked").boolVal);

    check.Put("Checked", com::Variant(true)); // through the interface: no event
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_TRUE(check.Get(PelCheckDisp::Checked).boolVal);
}

TEST_F(PelCheckTest, SpaceHeldShowsThePressedPictureAndItsReleaseTogglesOnce)
{
    const QRgb up = Pixels().pixel(8, 10); // inside the unchecked box
    QTest::keyPress(Window(), Qt::Key_Space);
    // Read while the key is still down, because the release toggles the box and changes the
    // picture again.
    const QRgb pressed = Pixels().pixel(8, 10);
    EXPECT_NE(pressed, up);
    EXPECT_TRUE(changes.empty());
    QTest::keyRelease(Window(), Qt::Key_Space);
    EXPECT_EQ(changes, std::vector<bool>{true});
    QTest::keyClick(Window(), Qt::Key_Return);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(PelCheckTest, StylesOutsideTheTableBecomeOneAndStyleZeroWithoutPicturesStartsTheCaptionFourPixelsIn)
{
    // The order matters: 0 comes last, so style zero is in force when the caption is drawn and
    // compared below.
    const std::pair<SHORT, SHORT> styles[] = {{7, 1}, {-1, 1}, {3, 3}, {0, 0}};
    for (const auto& [put, stored] : styles) {
        check.Put("PictureStyle", com::Variant(put));
        EXPECT_EQ(check.Get(PelCheckDisp::PictureStyle).iVal, stored) << put;
    }
    check.Put("Caption", com::Variant("Ab"));
    // The expected picture is drawn here with the machine's own fonts instead of being loaded from
    // a file, so the comparison does not depend on the resolution or the font rendering.
    QImage expected(100, 20, QImage::Format_RGB32);
    gdi::CDC dc;
    ASSERT_TRUE(dc.CreateForImage(expected));
    dc.FillSolidRect(gdi::RECT{0, 0, 100, 20}, 0xA4A0A0);
    gdi::LOGFONT lf;
    // Points to pixels, where adding 36 rounds to the nearest before dividing by 72. At 96 dots
    // per inch this is (960 + 36) / 72 = 13, and the minus sign asks for the character height
    // instead of the cell height.
    lf.lfHeight = -(10 * gdi::ScreenDeviceCaps().logPixelsY + 36) / 72;
    lf.lfWeight = gdi::FW_NORMAL;
    std::strncpy(lf.lfFaceName, "DejaVu Sans", sizeof lf.lfFaceName - 1);
    CFontHolder font;
    font.InitializeFont(lf);
    CPelPainter painter;
    painter.DrawText(dc, gdi::CRect(6, 2, 96, 18), "Ab", 1, true, 0, &font);
    EXPECT_EQ(Pixels(), expected);
}

// Radio buttons in two windows: the dialog holds groups 1, 1 and 2, the
// other window one more of group 1.
class PelRadioTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(300, 200);
        other.setGeometry(350, 0, 150, 200);
        const struct {
            QWidget* parent;
            SHORT group;
        } radios[] = {{&dialog, 1}, {&dialog, 1}, {&dialog, 2}, {&other, 1}};
        for (const auto& r : radios) {
            auto* site = new ui::ControlSite(r.parent, int(sites.size()) + 1);
            site->setGeometry(0, int(sites.size()) * 25, 100, 20);
            ASSERT_EQ(site->Create("PelControls.PelRadioCtrl.1"), S_OK);
            site->Driver().Put("GroupId", com::Variant(r.group));
            // Copied into the handler by value: sites.size() is this control's index only until
            // the push_back below.
            const int index = int(sites.size());
            site->Events().On(PelRadioDisp::ChangeValue,
                              [this, index](bool value) { changes.push_back(std::to_string(index) + (value ? "+" : "-")); });
            sites.push_back(site);
        }
        dialog.show();
        other.show();
        // Checks all but the first, so each group in each window starts with one checked button
        // and button 0 is free for the tests.
        for (std::size_t i = 1; i < sites.size(); ++i) sites[i]->Driver().Put("Checked", com::Variant(true));
        // The checks above send events too, which must not show up in the tests.
        changes.clear();
    }
    void Click(int index) { QTest::mouseClick(sites[index]->ControlWidget(), Qt::LeftButton, {}, QPoint(8, 10)); }
    bool Checked(int index) const { return sites[index]->Driver().Get("Checked").boolVal != VARIANT_FALSE; }

    PelTestDialog dialog;
    PelTestDialog other;
    std::vector<ui::ControlSite*> sites;
    // An entry is the button's index with + for checked or - for unchecked, so the order across
    // buttons can be compared.
    std::vector<std::string> changes;
};

TEST_F(PelRadioTest, ClickingChecksItAndUnchecksItsGroupInItsParentOnly)
{
    Click(0);
    // The group is cleared before the checked one tells.
    EXPECT_EQ(changes, (std::vector<std::string>{"1-", "0+"}));
    // Button 2 is in another group of the same window and button 3 in the same group of another
    // window, so both stay checked.
    EXPECT_TRUE(Checked(2));
    EXPECT_TRUE(Checked(3));
    changes.clear();
    // A radio button cannot be switched off by the user, so a second click or Space changes
    // nothing and sends nothing.
    Click(0); // already checked
    QTest::keyClick(sites[0]->ControlWidget(), Qt::Key_Space);
    EXPECT_TRUE(changes.empty());
}

TEST_F(PelRadioTest, SettingCheckedClearsTheGroupButNotInDesignMode)
{
    sites[0]->Driver().Put("Checked", com::Variant(true));
    EXPECT_EQ(changes, (std::vector<std::string>{"1-", "0+"}));
    changes.clear();
    // In design mode the group rule is off: button 1 is checked and tells it, while button 0 stays
    // checked beside it.
    dialog.userMode = false;
    sites[1]->Driver().Put("Checked", com::Variant(true));
    EXPECT_EQ(changes, std::vector<std::string>{"1+"});
    EXPECT_TRUE(Checked(0));
}

TEST_F(PelRadioTest, ChangingTheGroupUnchecksWithoutAnEvent)
{
    // Button 1 was checked by SetUp. It leaves its group unchecked, so it cannot bring a second
    // checked button into the new one.
    sites[1]->Driver().Put("GroupId", com::Variant(SHORT(5)));
    EXPECT_FALSE(Checked(1));
    EXPECT_EQ(sites[1]->Driver().Get(PelRadioDisp::GroupId).iVal, 5);
    EXPECT_TRUE(changes.empty());
}

} // namespace
