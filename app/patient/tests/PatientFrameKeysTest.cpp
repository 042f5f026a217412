// Tab, Shift+Tab and F1 on the button panels of the patient sheet and the
// new-patient wizard: where the focus goes (the other panel, the page, the
// tab strip) and which help topic opens (the active page's id + 0x20000).
#include "PhysicianFixture.h"
#include "RecordingPage.h"

#include "app/patient/CDlgPatientInfo.h"
#include "app/patient/CDlgPatientSetup.h"
#include "app/patient/CPatientInfoButtonsLeft.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/CPatientSetupButtonsLeft.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "platform/help/HelpRecorder.h"
#include "platform/ui/ControlSite.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using patient_testing::RecordingPage;
using platform::ui::ControlSite;

// Where the focus must be after the key. With Help it must stay on the button it was on.
enum class Target { Control, PageFirst, PageLast, TabStrip, Help };

// One key press on one button. The page is an index from 0 into the test's list of page ids, so 4
// is the last page.
struct KeyCase {
    const char* name;
    bool wizard;
    int page;        // made active first (the wizard walks there with Next)
    int panel;       // the panel's template id
    int from;        // the button with the focus
    Qt::Key key;     // Tab, Backtab (Shift+Tab) or F1
    Target target;
    int control = 0; // the button that gets the focus, for Target::Control
};

// gtest finds this by argument lookup and prints the case's name when a test fails, so it has to
// stay in the namespace of KeyCase.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// A control's object name is its id in decimal. The search goes down through all descendants, so
// it reaches the buttons inside the panels from the sheet itself.
ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

// The focus may sit on a widget inside the control, so an ancestor counts too. With no focus, or
// no widget, the answer is false.
bool HasFocusIn(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && widget && (focus == widget || widget->isAncestorOf(focus));
}

class PanelKeys : public patient_testing::PhysicianFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PanelKeys, MoveTheFocusOrOpenThePagesHelp)
{
    const KeyCase& c = GetParam();
    platform::help::HelpRecorder help;
    std::vector<std::string> log;
    std::unique_ptr<COrvPropertySheetBase> frame;
    // The page ids in the order they are added. They also give the help topics: page 2 is 1040, or
    // 0x410, so its topic is 0x20410.
    const int ids[] = {1036, 1039, 1040, 1041, 1042};
    std::vector<RecordingPage*> pages;
    if (c.wizard)
        frame = std::make_unique<CDlgPatientSetup>(&context, "", nullptr);
    else
        frame = std::make_unique<CDlgPatientInfo>(&context, "Ann Adams", nullptr);
    for (int id : ids) {
        pages.push_back(new RecordingPage(id, log));
        frame->AddPage(pages.back());
    }
    // Stays false if the answer stops at one of its ASSERTs, so the check after DoModal fails too.
    bool moved = false;
    // Queued before DoModal, which does not return until the sheet is closed. The answer runs
    // while the sheet is open and may use the test's locals by reference.
    answers->Push([&](QDialog& shown) {
        auto& sheet = static_cast<COrvPropertySheetBase&>(shown);
        // The wizard moves one page for each click on Next. The sheet is sent to pages 1, 2 and so
        // on up to the wanted one, and page 0 needs no step in either.
        for (int i = 0; i < c.page; ++i) {
            if (c.wizard)
                QTest::mouseClick(Site(sheet, CPatientSetupButtonsRight::IDC_NEXT)->ControlWidget(), Qt::LeftButton, {},
                                  QPoint(5, 5));
            else
                sheet.SetActivePage(i + 1);
        }
        ASSERT_EQ(sheet.GetActiveIndex(), c.page);
        sheet.activateWindow();
        // QApplication has a focus widget only while one of its windows is active, so the focus
        // checks and the key below depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QWidget* from = Site(sheet, c.from)->ControlWidget();
        from->setFocus();
        ASSERT_TRUE(HasFocusIn(from));
        // The key goes to the widget that really holds the focus, which may be a child of the
        // button's control. Backtab carries Shift, as it does from a keyboard.
        QTest::keyClick(QApplication::focusWidget(), c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier
                                                                                  : Qt::NoModifier);
        RecordingPage* page = pages.at(std::size_t(c.page));
        switch (c.target) {
        case Target::Control: moved = HasFocusIn(Site(sheet, c.control)); break;
        case Target::PageFirst: moved = HasFocusIn(page->first); break;
        case Target::PageLast: moved = HasFocusIn(page->last); break;
        case Target::TabStrip:
            // The cast is right only for the sheet, which has tabs, so a wizard case must not use
            // TabStrip.
            moved = HasFocusIn(static_cast<COrvPropertySheet&>(sheet).GetTabs()->ControlWidget());
            break;
        case Target::Help: moved = HasFocusIn(from); break;
        }
        // Ends the modal loop, so it must come after the focus has been read.
        sheet.done(2);
    });
    frame->DoModal();
    EXPECT_TRUE(moved);
    std::vector<std::uint32_t> topics;
    for (const auto& call : help.Calls()) topics.push_back(call.context);
    // F1 must open exactly one topic. The Tab cases expect an empty list, so a key that moves the
    // focus and also opens help fails.
    const std::vector<std::uint32_t> expected =
        c.target == Target::Help ? std::vector<std::uint32_t>{0x20000u + std::uint32_t(ids[c.page])}
                                 : std::vector<std::uint32_t>{};
    EXPECT_EQ(topics, expected);
    // Proves that the queued answer was used, and so that the frame was really shown.
    EXPECT_EQ(answers->Unanswered(), 0u);
}

using T = Target;
constexpr int kSheetLeft = CPatientInfoButtonsLeft::IDD, kSheetRight = CPatientInfoButtonsRight::IDD;
constexpr int kWizardLeft = CPatientSetupButtonsLeft::IDD, kWizardRight = CPatientSetupButtonsRight::IDD;
constexpr int kPrint = CPatientInfoButtonsLeft::IDC_PRINT, kOk = CPatientInfoButtonsRight::IDC_OK,
              kSheetHelp = CPatientInfoButtonsRight::IDC_HELP;
constexpr int kWizardPrint = CPatientSetupButtonsLeft::IDC_PRINT, kBack = CPatientSetupButtonsRight::IDC_BACK,
              kNext = CPatientSetupButtonsRight::IDC_NEXT, kWizardHelp = CPatientSetupButtonsRight::IDC_HELP;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelKeys,
    ::testing::Values(
        KeyCase{"SheetRightShiftTabGoesToPrint", false, 1, kSheetRight, kOk, Qt::Key_Backtab, T::Control, kPrint},
        KeyCase{"SheetRightTabGoesToTheTabStrip", false, 1, kSheetRight, kSheetHelp, Qt::Key_Tab, T::TabStrip},
        KeyCase{"SheetRightF1", false, 2, kSheetRight, kOk, Qt::Key_F1, T::Help},
        KeyCase{"SheetLeftShiftTabGoesToThePagesLast", false, 1, kSheetLeft, kPrint, Qt::Key_Backtab, T::PageLast},
        KeyCase{"SheetLeftTabGoesToOk", false, 1, kSheetLeft, kPrint, Qt::Key_Tab, T::Control, kOk},
        KeyCase{"SheetLeftF1", false, 3, kSheetLeft, kPrint, Qt::Key_F1, T::Help},
        // On the first page Back and Print are off: Shift+Tab from Next passes Print by.
        KeyCase{"WizardFirstPageShiftTabFromNextGoesToThePagesLast", true, 0, kWizardRight, kNext, Qt::Key_Backtab,
                T::PageLast},
        KeyCase{"WizardRightTabGoesToThePagesFirst", true, 0, kWizardRight, kWizardHelp, Qt::Key_Tab, T::PageFirst},
        KeyCase{"WizardRightF1", true, 2, kWizardRight, kNext, Qt::Key_F1, T::Help},
        KeyCase{"WizardLastPageShiftTabFromBackGoesToPrint", true, 4, kWizardRight, kBack, Qt::Key_Backtab,
                T::Control, kWizardPrint},
        KeyCase{"WizardLeftTabGoesToBack", true, 4, kWizardLeft, kWizardPrint, Qt::Key_Tab, T::Control, kBack},
        KeyCase{"WizardLeftShiftTabGoesToThePagesLast", true, 4, kWizardLeft, kWizardPrint, Qt::Key_Backtab,
                T::PageLast},
        KeyCase{"WizardLeftF1", true, 4, kWizardLeft, kWizardPrint, Qt::Key_F1, T::Help}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
