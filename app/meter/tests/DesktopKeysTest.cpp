// What a desktop user's hands expect of the dialogs, through the real
// dialogs offscreen with real key events on the focused control: Enter
// accepts Add Meter from its name; the new-patient wizard goes on with
// Enter and is left with Escape from a page or a button; in Prepare the
// Meter the arrow keys move between the meters and Enter on one confirms it;
// a message with Yes and No answers Y and N, with Alt or alone.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/CDlgAddMeter.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/patient/CDlgPatientSetup.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "app/patient/tests/RecordingPage.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace meter_testing {
namespace {

using platform::ui::ControlSite;

enum class Dialog { AddMeter, Wizard, Prepare, Message };

struct KeyCase {
    const char* name;
    Dialog dialog;
    int focus;          // Add Meter, wizard: a control id (0: the page's first edit); Prepare: the saved choice
    int page;           // wizard: the page walked to first; message: the dialog type
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string outcome; // what the dialog did, as Run tells it
    bool held = false;   // the key is a held key's repeat
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

constexpr int kLeftOpen = 99;
const std::string kPrepareKey = "Software\\Corvane\\Beacon\\CurrentVersion\\PrepareMeter";
const int kChoiceButtons[] = {213, 214, 215, 216, 209, 217, 218, 219};
constexpr std::uint32_t kYesNo = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO;

bool HasFocusIn(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && widget && (focus == widget || widget->isAncestorOf(focus));
}

// The widget that takes the focus for control `id` inside `root`: a hosted
// control's own window, or the widget of that name.
QWidget* FocusTarget(QWidget& root, int id)
{
    if (auto* site = root.findChild<ControlSite*>(QString::number(id)); site && site->ControlWidget())
        return site->ControlWidget();
    return root.findChild<QWidget*>(QString::number(id));
}

// Makes `dialog` the active window, puts the focus on `target` (if any) and
// presses the key on the focused control (`held`: a held key's repeat).
void PressOn(QDialog& dialog, QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool held = false)
{
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    if (target) target->setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    if (!held) {
        QTest::keyClick(focus, key, modifiers);
        return;
    }
    QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true);
    QApplication::sendEvent(focus, &repeat);
}

// The code a dialog ended with, or kLeftOpen after ending it when the key left it open.
int EndIfOpen(QDialog& dialog)
{
    if (dialog.isVisible()) dialog.done(kLeftOpen);
    return kLeftOpen;
}

class DesktopKeys : public MeterOperationWithRegistry, public ::testing::WithParamInterface<KeyCase> {
protected:
    std::string RunAddMeter(const KeyCase& c)
    {
        CDlgAddMeter add(&context, nullptr);
        add.SetPatient(env.patient.Get());
        answers->Push([&](QDialog& shown) {
            meter_dialogs_testing::TypeName(shown, "Kitchen");
            PressOn(shown, FocusTarget(shown, c.focus), c.key, c.modifiers);
            EndIfOpen(shown);
        });
        const int code = add.DoModal();
        return std::to_string(code) + " " + add.GetMeterName();
    }

    std::string RunWizard(const KeyCase& c)
    {
        std::vector<std::string> log;
        CDlgPatientSetup wizard(&context, "", nullptr);
        const std::vector<patient_testing::RecordingPage*> pages = patient_testing::AddRecordingPages(wizard, log);
        int shownPage = -1;
        answers->Push([&](QDialog& shown) {
            auto& sheet = static_cast<CDlgPatientSetup&>(shown);
            for (int i = 0; i < c.page; ++i) sheet.OnNext();
            ASSERT_EQ(sheet.GetActiveIndex(), c.page);
            QWidget* target = c.focus ? FocusTarget(sheet, c.focus) : pages.at(std::size_t(c.page))->first;
            PressOn(sheet, target, c.key, c.modifiers, c.held);
            shownPage = sheet.GetActiveIndex();
            EndIfOpen(sheet);
        });
        const int code = wizard.DoModal();
        std::string applied;
        for (const std::string& line : log)
            if (line.rfind("apply", 0) == 0) applied += " " + line;
        return std::to_string(code) + " page " + std::to_string(shownPage) + applied;
    }

    std::string RunPrepare(const KeyCase& c)
    {
        EXPECT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kPrepareKey, "LastPMSelection",
                                                   std::to_string(c.focus)),
                  ERROR_SUCCESS);
        CDlgPrepareMeter prepare(&context, nullptr);
        int focused = 0;
        answers->Push([&](QDialog& shown) {
            PressOn(shown, nullptr, c.key, c.modifiers);
            for (int n = 1; n <= CDlgPrepareMeter::kChoices; ++n)
                if (HasFocusIn(meter_dialogs_testing::Site(shown, kChoiceButtons[n - 1]))) focused = n;
            EndIfOpen(shown);
        });
        const int code = prepare.DoModal();
        std::string saved;
        platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kPrepareKey, "LastPMSelection", saved);
        return std::to_string(code) + " choice " + std::to_string(prepare.GetSelection()) + " focus " +
               std::to_string(focused) + " saved " + saved;
    }

    std::string RunMessage(const KeyCase& c)
    {
        answers->Push([&](QDialog& shown) {
            PressOn(shown, nullptr, c.key, c.modifiers);
            EndIfOpen(shown);
        });
        return std::to_string(CDlgOrvMessage(nullptr).DoModal(0x4F2F0003, std::uint32_t(c.page)));
    }
};

TEST_P(DesktopKeys, DoWhatTheHandsExpect)
{
    const KeyCase& c = GetParam();
    std::string outcome;
    switch (c.dialog) {
    case Dialog::AddMeter: outcome = RunAddMeter(c); break;
    case Dialog::Wizard: outcome = RunWizard(c); break;
    case Dialog::Prepare: outcome = RunPrepare(c); break;
    case Dialog::Message: outcome = RunMessage(c); break;
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

using D = Dialog;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier, kAlt = Qt::AltModifier, kShift = Qt::ShiftModifier;
constexpr int kName = CDlgAddMeter::IDC_NAME, kList = CDlgAddMeter::IDC_METERS, kCancel = CDlgAddMeter::IDC_CANCEL;
constexpr int kNext = CPatientSetupButtonsRight::IDC_NEXT, kBack = CPatientSetupButtonsRight::IDC_BACK,
              kWizardCancel = CPatientSetupButtonsRight::IDC_CANCEL;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopKeys,
    ::testing::Values(
        // Add Meter: Enter accepts the typed name as OK does; Enter on Cancel is Cancel.
        KeyCase{"AddMeterEnterInTheNameIsOk", D::AddMeter, kName, 0, Qt::Key_Return, kNone, "1 Kitchen"},
        KeyCase{"AddMeterKeypadEnterInTheNameIsOk", D::AddMeter, kName, 0, Qt::Key_Enter, Qt::KeypadModifier,
                "1 Kitchen"},
        KeyCase{"AddMeterEnterInTheListIsOk", D::AddMeter, kList, 0, Qt::Key_Return, kNone, "1 Kitchen"},
        KeyCase{"AddMeterEnterOnCancelCancels", D::AddMeter, kCancel, 0, Qt::Key_Return, kNone, "2 "},
        // The wizard: Enter on a page goes on (Finish on the last stores every page), Escape leaves it.
        KeyCase{"WizardEnterOnAPageIsNext", D::Wizard, 0, 0, Qt::Key_Return, kNone, "99 page 1"},
        KeyCase{"WizardEnterOnTheLastPageIsFinish", D::Wizard, 0, 2, Qt::Key_Return, kNone,
                "1 page 2 apply 1036 apply 1039 apply 1040"},
        // A held Enter does not run on through the pages to Finish.
        KeyCase{"WizardHeldEnterRepeatsNothing", D::Wizard, 0, 1, Qt::Key_Return, kNone, "99 page 1", true},
        KeyCase{"WizardEnterOnBackIsBack", D::Wizard, kBack, 2, Qt::Key_Return, kNone, "99 page 1"},
        KeyCase{"WizardEscapeOnAPageCancels", D::Wizard, 0, 1, Qt::Key_Escape, kNone, "2 page 1"},
        KeyCase{"WizardEscapeOnNextCancels", D::Wizard, kNext, 0, Qt::Key_Escape, kNone, "2 page 0"},
        KeyCase{"WizardEnterOnCancelCancels", D::Wizard, kWizardCancel, 0, Qt::Key_Return, kNone, "2 page 0"},
        // Prepare the Meter: the keyboard starts on the saved meter.
        KeyCase{"PrepareDownMovesToTheNextMeter", D::Prepare, 3, 0, Qt::Key_Down, kNone, "99 choice 4 focus 4 saved 3"},
        KeyCase{"PrepareRightMovesToTheNextMeter", D::Prepare, 5, 0, Qt::Key_Right, kNone,
                "99 choice 6 focus 6 saved 5"},
        KeyCase{"PrepareUpMovesToTheMeterBefore", D::Prepare, 3, 0, Qt::Key_Up, kNone, "99 choice 2 focus 2 saved 3"},
        KeyCase{"PrepareUpFromTheFirstGoesToTheLast", D::Prepare, 1, 0, Qt::Key_Up, kNone,
                "99 choice 8 focus 8 saved 1"},
        KeyCase{"PrepareDownFromTheLastGoesToTheFirst", D::Prepare, 8, 0, Qt::Key_Down, kNone,
                "99 choice 1 focus 1 saved 8"},
        // (Closed, the dialog holds the focus no more.)
        KeyCase{"PrepareEnterOnAMeterIsOk", D::Prepare, 6, 0, Qt::Key_Return, kNone, "1 choice 6 focus 0 saved 6"},
        // A message with Yes and No: Y and N, with Alt or alone, in either case.
        KeyCase{"MessageYAnswersYes", D::Message, 0, kYesNo, Qt::Key_Y, kNone, "4"},
        KeyCase{"MessageNAnswersNo", D::Message, 0, kYesNo, Qt::Key_N, kNone, "5"},
        KeyCase{"MessageShiftYAnswersYes", D::Message, 0, kYesNo, Qt::Key_Y, kShift, "4"},
        KeyCase{"MessageAltYAnswersYes", D::Message, 0, kYesNo, Qt::Key_Y, kAlt, "4"},
        KeyCase{"MessageAltNAnswersNo", D::Message, 0, kYesNo, Qt::Key_N, kAlt, "5"},
        KeyCase{"MessageYWithHelpAnswersYes", D::Message, 0, kYesNo | CDlgOrvMessage::DLG_HELP, Qt::Key_Y, kNone,
                "4"},
        KeyCase{"MessageYWhereEnterAnswersNoStillAnswersYes", D::Message, 0,
                kYesNo | CDlgOrvMessage::DLG_DEFAULT_NO, Qt::Key_Y, kNone, "4"},
        KeyCase{"MessageOtherLettersDoNothing", D::Message, 0, kYesNo, Qt::Key_X, kNone, "99"},
        KeyCase{"MessageCtrlYDoesNothing", D::Message, 0, kYesNo, Qt::Key_Y, Qt::ControlModifier, "99"},
        KeyCase{"ContinueAloneIgnoresY", D::Message, 0, CDlgOrvMessage::DLG_CONTINUE, Qt::Key_Y, kNone, "99"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace meter_testing
