// Keys held down on a real X server, repeated by the server itself at its
// own rate, on the library's controls in the main window and in a dialog:
// a held key presses a button and toggles a check box once, as one press
// does, and a key held since before a window or screen was shown gives it
// nothing (Enter held on a list that opens a patient, whose screen then
// takes the keyboard), while a key held in a field still types its
// repeats. Skipped on the offscreen platform.
#include "PhysicianFixture.h"

#include "app/shell/frame/CFrameOrvia.h"
#include "PelControls/PelControlsIds.h"
#include "VelUtilities/CDlgOrvBase.h"
#include "platform/com/Bstr.h"
#include "platform/ui/ControlSite.h"
#include "testing/RealInput.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <ostream>
#include <string>

namespace {

using platform::ui::ControlSite;

constexpr const char* kPush = "PelControls.PelPushCtrl.1";
constexpr const char* kCheck = "PelControls.PelCheckCtrl.1";
constexpr const char* kField = "PelControls.PelMEdit.1";

enum class Where {
    Window,           // the main window's screen, the key pressed there
    Dialog,           // a dialog, the key pressed there
    FromDialogToWindow, // pressed on a dialog's button that closes it and lays a screen into the main window
};

struct HeldCase {
    const char* name;
    const char* key; // as xdotool names it
    const char* progId;
    Where where;
    int acts;            // clicks of a button, changes of a check box, characters typed into a field
    bool orMore = false; // `acts` at least
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldKeysOnX : public patient_testing::PhysicianFixture, public ::testing::WithParamInterface<HeldCase> {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        if (!beacon::testing::OnX()) GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        PhysicianFixture::SetUp();
        if (HasFatalFailure()) return;
        QProcess::execute("xset", {"r", "on"}); // the server's own key repeat (on unless turned off)
        frame = std::make_unique<CFrameOrvia>(&context);
        frame->resize(500, 300);
        // Where the main window lays its screens.
        screen = new QWidget(frame->centralWidget());
        screen->setGeometry(0, 0, 400, 200);
    }
    void TearDown() override
    {
        frame.reset();
        PhysicianFixture::TearDown();
    }

    // The control `progId` laid into `parent` and given the keyboard; its
    // acts are counted.
    ControlSite* Lay(QWidget& parent, const char* progId)
    {
        auto* site = new ControlSite(&parent, 1001);
        site->setGeometry(20, 20, 160, 26);
        EXPECT_EQ(site->Create(progId), S_OK);
        site->Events().On(PelControlsLib::PelStockDisp::Click, [this] { ++acts; });
        site->Events().On(PelControlsLib::PelCheckDisp::ChangeValue, [this](bool) { ++acts; });
        site->show();
        site->ControlWidget()->setFocus();
        return site;
    }
    // Shows `window` with the keyboard: a dialog counts as active while its
    // owner is, so the window that has the keyboard is waited for.
    static void Activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    }
    // Starts holding `key` down for 1.5 s, as a user would.
    void Hold(const char* key)
    {
        hold.start("xdotool", {"keydown", key, "sleep", "1.5", "keyup", key});
        ASSERT_TRUE(hold.waitForStarted());
    }
    void WaitForTheRelease()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return hold.state() == QProcess::NotRunning; }, 20000));
        QTest::qWait(300);
    }
    static std::string Text(ControlSite& site)
    {
        const platform::com::Variant text = site.Driver().Get("text");
        return text.vt == VT_BSTR ? platform::com::BstrToUtf8(text.bstrVal) : std::string();
    }

    std::unique_ptr<CFrameOrvia> frame;
    QWidget* screen = nullptr;
    QProcess hold;
    int acts = 0;
};

TEST_P(HeldKeysOnX, AHeldKeyActsOnceWhereItWasPressed)
{
    const HeldCase& c = GetParam();
    ControlSite* site = nullptr;
    if (c.where == Where::Window) {
        Activate(*frame);
        site = Lay(*screen, c.progId);
        Hold(c.key);
        WaitForTheRelease();
    } else {
        Activate(*frame);
        CDlgOrvBase dialog(nullptr, 1033, 100, frame.get(), 0, HF_APPLICATION);
        dialog.resize(300, 200);
        // The library's push button that opens the patient, as the list's
        // does: it acts on the key's first repeat.
        auto* open = new ControlSite(&dialog, 1002);
        open->setGeometry(20, 120, 120, 30);
        ASSERT_EQ(open->Create(kPush), S_OK);
        open->Events().On(PelControlsLib::PelStockDisp::Click, [&dialog] { dialog.accept(); });
        if (c.where == Where::Dialog) site = Lay(dialog, c.progId);
        QTimer::singleShot(0, &dialog, [&] {
            Activate(dialog);
            if (c.where == Where::FromDialogToWindow) open->ControlWidget()->setFocus();
            Hold(c.key);
            // Held in the dialog, the key is let go there.
            if (c.where == Where::Dialog) {
                WaitForTheRelease();
                dialog.reject();
            }
        });
        // A dialog the key never reached ends all the same.
        QTimer::singleShot(5000, &dialog, &QDialog::reject);
        const int result = dialog.exec();
        if (c.where == Where::FromDialogToWindow) {
            EXPECT_EQ(result, QDialog::Accepted);
            // The patient's screen is laid into the main window and takes the keyboard.
            site = Lay(*screen, c.progId);
            WaitForTheRelease();
        }
    }
    ASSERT_NE(site, nullptr);
    const int typed = c.progId == kField ? static_cast<int>(Text(*site).size()) : 0;
    const int seen = acts + typed;
    if (c.orMore)
        EXPECT_GE(seen, c.acts);
    else
        EXPECT_EQ(seen, c.acts);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldKeysOnX,
    ::testing::Values(
        HeldCase{"EnterHeldOnAButtonOfTheMainWindowClicksOnce", "Return", kPush, Where::Window, 1},
        HeldCase{"SpaceHeldOnAButtonOfTheMainWindowClicksOnce", "space", kPush, Where::Window, 1},
        HeldCase{"SpaceHeldOnACheckBoxOfTheMainWindowTogglesItOnce", "space", kCheck, Where::Window, 1},
        HeldCase{"SpaceHeldOnACheckBoxOfADialogTogglesItOnce", "space", kCheck, Where::Dialog, 1},
        HeldCase{"EnterHeldOnADialogsButtonClicksNothingOnTheScreenItOpens", "Return", kPush,
                 Where::FromDialogToWindow, 0},
        HeldCase{"SpaceHeldOnADialogsButtonTypesNothingOnTheScreenItOpens", "space", kField,
                 Where::FromDialogToWindow, 0},
        HeldCase{"SpaceHeldInAFieldOfTheMainWindowTypesItsRepeats", "space", kField, Where::Window, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
