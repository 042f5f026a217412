/*
 * Tests which keys CDlgOrvBase keeps from its controls, which it lets through, and what it answers
 * to controls that ask for ambient values. The first fixture shows a dialog with an edit, two
 * buttons and a widget that records keys; its counters tell who acted on a key. The second shows
 * no window and asks through control sites instead.
 */
#include "VelUtilities/CDlgOrvBase.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/Locale.h"

#include "platform/help/HelpRecorder.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/GdiHandleNumbers.h"

#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::help::HelpCommand;
using platform::help::HelpRecorder;

namespace {

// A focusable control that records the keys it is pressed with.
class KeyTaker : public QWidget {
public:
    explicit KeyTaker(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> pressed;

protected:
    // The base class is not called, so the key stays accepted and does not travel on to the
    // dialog. A key missing from the list was therefore taken before it reached this widget.
    void keyPressEvent(QKeyEvent* e) override { pressed.push_back(e->key()); }
};

class CDlgOrvBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        // The 42 is the default help topic that the F1 test expects to see.
        dialog = std::make_unique<CDlgOrvBase>(nullptr, 1033, 100, nullptr, 42, HF_APPLICATION);
        QObject::connect(dialog.get(), &QDialog::finished, [this](int) { ++finished; });
        edit = new QLineEdit(dialog.get());
        other = new QPushButton("Other", dialog.get());
        ok = new QPushButton("OK", dialog.get());
        // Made the default on purpose: an Enter that wrongly reached the default button would show
        // up in okClicks.
        ok->setDefault(true);
        taker = new KeyTaker(dialog.get());
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        dialog->show();
        dialog->activateWindow();
        // The focus, and with it the keys, can only be tested once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    void Key(QWidget* focus, int key)
    {
        focus->setFocus();
        // A failed ASSERT leaves only this helper; the calling test runs on and fails through its
        // own checks or this one.
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, static_cast<Qt::Key>(key));
    }

    // Owns the widgets below as their parent, so the plain pointers are valid just as long as the
    // dialog is.
    std::unique_ptr<CDlgOrvBase> dialog;
    QLineEdit* edit = nullptr;
    QPushButton* other = nullptr;
    QPushButton* ok = nullptr;
    KeyTaker* taker = nullptr;
    int finished = 0, otherClicks = 0, okClicks = 0;
};

TEST_F(CDlgOrvBaseTest, EscapeNeverClosesTheDialog)
{
    // Tried from an edit, a button and a plain widget, since each treats an unhandled key in its
    // own way.
    for (QWidget* focus : std::vector<QWidget*>{edit, other, taker}) Key(focus, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(taker->pressed.empty());
}

TEST_F(CDlgOrvBaseTest, EscapeReachesAControlClaimingAllKeys)
{
    // This claim is the only difference from the test above, where the same widget never sees
    // Escape.
    platform::ui::SetWantsAllKeys(taker, true);
    Key(taker, Qt::Key_Escape);
    EXPECT_EQ(taker->pressed, std::vector<int>{Qt::Key_Escape});
    EXPECT_EQ(finished, 0);
}

TEST_F(CDlgOrvBaseTest, EnterClicksTheFocusedButtonNeverTheDefaultOne)
{
    Key(other, Qt::Key_Return);
    EXPECT_EQ(otherClicks, 1);
    // In an edit Enter clicks nothing, neither the default button nor the one clicked before, so
    // both counts below stay as they were.
    Key(edit, Qt::Key_Return);
    Key(edit, Qt::Key_Enter);
    Key(taker, Qt::Key_Return);
    // A widget that is no button gets Return as an ordinary key.
    EXPECT_EQ(taker->pressed, std::vector<int>{Qt::Key_Return});
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(finished, 0);
}

// Buttons a dialog keeps from becoming its default (the patient list's) are
// pressed by Enter all the same while they have the focus; a disabled one is not.
TEST_F(CDlgOrvBaseTest, EnterClicksAFocusedButtonThatIsNoAutoDefaultOne)
{
    other->setAutoDefault(false);
    Key(other, Qt::Key_Return);
    Key(other, Qt::Key_Enter);
    // One click for Return and one for Enter on the number pad.
    EXPECT_EQ(otherClicks, 2);
    ok->setAutoDefault(false);
    ok->setDefault(false);
    Key(ok, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    // With the focus back in the edit there is no button to press, so the count must stay at 1.
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(finished, 0);
}

TEST_F(CDlgOrvBaseTest, F1OpensTheDefaultTopicAndNothingWhenItIsZero)
{
    // Has to exist before the first F1, as the calls are read back from it.
    HelpRecorder recorder;
    Key(taker, Qt::Key_F1);
    ASSERT_EQ(recorder.Calls().size(), 1u);
    EXPECT_EQ(recorder.Calls()[0].command, HelpCommand::Context);
    EXPECT_EQ(recorder.Calls()[0].context, 42u);
    // Only the end of the path is compared, so the folder may differ.
    EXPECT_TRUE(recorder.Calls()[0].file.ends_with("/VelBeaconENU.hlp"));
    // F1 is dealt with before the focused widget gets to see it.
    EXPECT_TRUE(taker->pressed.empty());
    // A topic passed directly is used in place of the default 42.
    dialog->DisplayHelp(7);
    EXPECT_EQ(recorder.Calls().back().context, 7u);

    // Emptied so that the check below speaks for the next F1 alone.
    recorder.Clear();
    dialog->SetDefaultHelpContext(0);
    Key(edit, Qt::Key_F1);
    EXPECT_TRUE(recorder.Calls().empty());
}

// The inner dialog is a child of the tested one but a window of its own, so the usual QDialog rule
// holds there: Escape rejects it and finished is emitted once.
TEST_F(CDlgOrvBaseTest, KeysOfAnotherWindowKeepTheirOwnRules)
{
    QDialog inner(dialog.get());
    int innerFinished = 0;
    QObject::connect(&inner, &QDialog::finished, [&](int) { ++innerFinished; });
    auto* innerEdit = new QLineEdit(&inner);
    inner.show();
    QTest::keyClick(innerEdit, Qt::Key_Escape);
    EXPECT_EQ(innerFinished, 1);
}

class CDlgOrvBaseAmbients : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
    }
};

TEST_F(CDlgOrvBaseAmbients, ControlsInsideAskTheDialog)
{
    platform::gdi::HPALETTE palette = COrvScheme::GetPalette();
    CDlgOrvBase first(palette, 1031, 100, nullptr, 0, HF_APPLICATION);
    CDlgOrvBase second(nullptr, 1033, 100, nullptr, 0, HF_APPLICATION);
    // A plain widget between site and dialog: the answer has to be found further up than the
    // direct parent.
    QWidget panel(&first);
    platform::ui::ControlSite site(&panel, 7), otherSite(&second, 8);

    platform::com::Variant value;
    ASSERT_TRUE(site.Ambient(platform::ui::DISPID_AMBIENT_LOCALEID, &value));
    EXPECT_EQ(value.lVal, 1031);
    ASSERT_TRUE(site.Ambient(platform::ui::DISPID_AMBIENT_PALETTE, &value));
    EXPECT_EQ(static_cast<std::uint32_t>(value.lVal), platform::ui::HandleNumber(palette));
    platform::com::Variant font, otherFont;
    ASSERT_TRUE(site.Ambient(platform::ui::DISPID_AMBIENT_FONT, &font));
    ASSERT_TRUE(otherSite.Ambient(platform::ui::DISPID_AMBIENT_FONT, &otherFont));
    ASSERT_EQ(font.vt, VT_DISPATCH);
    // The dialogs differ in palette and locale but must share one font object, so the pointers are
    // compared.
    EXPECT_EQ(font.pdispVal, otherFont.pdispVal);
}

} // namespace
