// Access keys of the library's captioned controls: Alt and the letter a
// caption marks with '&' presses a button, a check box or a radio button, and
// a label's gives the focus to the field after it, wherever the focus is in
// the window (here in the library's own edit); nothing for a letter no
// caption marks, a disabled control or a caption changed to another letter.
#include "PelControlsFixture.h"
#include "PelTestDialog.h"

#include "PelControls/PelControlsIds.h"
#include "platform/ui/ControlSite.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <ostream>
#include <string>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelMnemonicTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(300, 150);
        start = new ui::ControlSite(&dialog, 1);
        start->setGeometry(10, 10, 120, 22);
        ASSERT_EQ(start->Create("PelControls.PelMEdit.1"), S_OK);
    }
    // The control under test after the edit, then a plain field after it.
    ui::ControlSite* Host(const char* progId)
    {
        auto* site = new ui::ControlSite(&dialog, 2);
        site->setGeometry(10, 40, 140, 24);
        EXPECT_EQ(site->Create(progId), S_OK);
        field = new QLineEdit(&dialog);
        field->setGeometry(10, 80, 100, 22);
        site->Events()
            .On(PelStockDisp::Click, [this] { happened += "Click "; })
            .On(PelCheckDisp::ChangeValue, [this](bool value) { happened += value ? "Checked " : "Unchecked "; });
        return site;
    }
    void Show()
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        start->ControlWidget()->setFocus();
        QApplication::processEvents();
    }
    // Alt and `key` where the focus is: what the control did, then who has the focus.
    std::string Press(Qt::Key key, ui::ControlSite* site)
    {
        happened.clear();
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        const QWidget* focus = QApplication::focusWidget();
        const char* who = focus == site->ControlWidget() ? "control" : focus == field ? "field"
                          : focus == start->ControlWidget() ? "edit" : "other";
        return happened + "focus:" + who;
    }

    PelTestDialog dialog;
    ui::ControlSite* start = nullptr;
    QLineEdit* field = nullptr;
    std::string happened;
};

struct MnemonicCase {
    const char* name;
    const char* progId;
    const char* caption;
    const char* laterCaption; // set once the dialog shows; null: none
    bool enabled;
    Qt::Key key;
    const char* result;
};

void PrintTo(const MnemonicCase& c, std::ostream* out) { *out << c.name; }

class PelMnemonics : public PelMnemonicTest, public ::testing::WithParamInterface<MnemonicCase> {};

TEST_P(PelMnemonics, AltAndTheMarkedLetterReachTheControl)
{
    const MnemonicCase& c = GetParam();
    ui::ControlSite* site = Host(c.progId);
    site->Driver().Put("Caption", com::Variant(c.caption));
    site->Driver().Put("Enabled", com::Variant(c.enabled));
    Show();
    if (c.laterCaption) site->Driver().Put("Caption", com::Variant(c.laterCaption));
    EXPECT_EQ(Press(c.key, site), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PelMnemonics,
    ::testing::Values(
        MnemonicCase{"PushClicks", "PelControls.PelPushCtrl.1", "&Add", nullptr, true, Qt::Key_A, "Click focus:control"},
        MnemonicCase{"PushLetterInsideTheWord", "PelControls.PelPushCtrl.1", "Set Meter &Clock", nullptr, true,
                     Qt::Key_C, "Click focus:control"},
        MnemonicCase{"PushOtherLetter", "PelControls.PelPushCtrl.1", "&Add", nullptr, true, Qt::Key_D, "focus:edit"},
        MnemonicCase{"PushDoubledAmpersandIsNoKey", "PelControls.PelPushCtrl.1", "Save && Close", nullptr, true,
                     Qt::Key_C, "focus:edit"},
        MnemonicCase{"PushTheFirstMarkCounts", "PelControls.PelPushCtrl.1", "&Save && &Close", nullptr, true,
                     Qt::Key_S, "Click focus:control"},
        MnemonicCase{"PushTheSecondMarkIsNoKey", "PelControls.PelPushCtrl.1", "&Save && &Close", nullptr, true,
                     Qt::Key_C, "focus:edit"},
        MnemonicCase{"PushDisabled", "PelControls.PelPushCtrl.1", "&Add", nullptr, false, Qt::Key_A, "focus:edit"},
        MnemonicCase{"PushCaptionChangedLeavesTheOldKey", "PelControls.PelPushCtrl.1", "&Add", "&Remove", true,
                     Qt::Key_A, "focus:edit"},
        MnemonicCase{"PushCaptionChangedTakesTheNewKey", "PelControls.PelPushCtrl.1", "&Add", "&Remove", true,
                     Qt::Key_R, "Click focus:control"},
        MnemonicCase{"CheckToggles", "PelControls.PelCheckCtrl.1", "&Uses insulin", nullptr, true, Qt::Key_U,
                     "Checked focus:control"},
        MnemonicCase{"RadioChecks", "PelControls.PelRadioCtrl.1", "&Metric", nullptr, true, Qt::Key_M,
                     "Checked focus:control"},
        MnemonicCase{"LabelGoesToTheFieldAfterIt", "PelControls.PelTextCtrl.1", "&Name:", nullptr, true, Qt::Key_N,
                     "focus:field"},
        MnemonicCase{"LabelAmpersandBeforeABlankIsNoKey", "PelControls.PelTextCtrl.1", "Smith & Sons", nullptr, true,
                     Qt::Key_Space, "focus:edit"},
        MnemonicCase{"LabelMarkedDigit", "PelControls.PelTextCtrl.1", "Target &1:", nullptr, true, Qt::Key_1,
                     "focus:field"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two controls of the window with one letter: each press of it moves the
// focus to the next of them and clicks neither, so the user can reach both.
TEST_F(PelMnemonicTest, ASharedLetterStepsTheFocusThroughItsControlsWithoutClicking)
{
    ui::ControlSite* first = Host("PelControls.PelPushCtrl.1");
    first->Driver().Put("Caption", com::Variant("&Open"));
    auto* second = new ui::ControlSite(&dialog, 3);
    second->setGeometry(160, 40, 100, 24);
    ASSERT_EQ(second->Create("PelControls.PelCheckCtrl.1"), S_OK);
    second->Driver().Put("Caption", com::Variant("&Only mine"));
    Show();
    EXPECT_EQ(Press(Qt::Key_O, first), "focus:control");
    EXPECT_EQ(Press(Qt::Key_O, second), "focus:control");
    EXPECT_EQ(Press(Qt::Key_O, first), "focus:control");
    EXPECT_FALSE(second->Driver().Get("Checked").boolVal);
}

// A picture-only button shows no caption, so its caption gives no key.
TEST_F(PelMnemonicTest, APictureOnlyButtonHasNoAccessKey)
{
    ui::ControlSite* push = Host("PelControls.PelPushCtrl.1");
    push->Driver().Put("Caption", com::Variant("&Add"));
    push->Driver().Put("PicOnly", com::Variant(true));
    Show();
    EXPECT_EQ(Press(Qt::Key_A, push), "focus:edit");
    push->Driver().Put("PicOnly", com::Variant(false));
    EXPECT_EQ(Press(Qt::Key_A, push), "Click focus:control");
}

} // namespace
