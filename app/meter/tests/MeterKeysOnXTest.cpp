// Prepare the Meter and Review Meter Data under real keys on an X display:
// the keyboard starts on the remembered meter type, so Enter keeps it, and
// Tab runs through the buttons in reading order. Skipped on the offscreen
// platform.
#include "app/meter/CDlgMeterDataReview.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/DialogControls.h"
#include "app/meter/tests/ReviewFixture.h"
#include "app/patient/CDlgPatientSetup.h"
#include "app/patient/tests/RecordingPage.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "testing/RealInput.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using beacon::testing::RealKeys;

const std::string kPrepareKey = "Software\\Corvane\\Beacon\\CurrentVersion\\PrepareMeter";
const char* const kValue = "LastPMSelection";

class MeterKeysOnX : public review_testing::ReviewFixture {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        if (!beacon::testing::OnX()) GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        ReviewFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_THROW(context.registry.Initialize());
    }
    // The control id of the site holding the keyboard focus inside `dialog`; 0 none.
    static int Focused(const QWidget& dialog)
    {
        for (QWidget* w = QApplication::focusWidget(); w && w != &dialog; w = w->parentWidget())
            if (auto* site = qobject_cast<platform::ui::ControlSite*>(w)) return site->ControlId();
        return 0;
    }
    static void Activate(QWidget& dialog)
    {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // The focus's stops from `first` on, `count` of them, each reached by a real Tab.
    static std::vector<int> TabStops(QWidget& dialog, int first, std::size_t count)
    {
        meter_dialogs::Find(dialog, first)->setFocus();
        QTest::qWait(50);
        std::vector<int> stops{Focused(dialog)};
        while (stops.size() < count) {
            RealKeys({"Tab"});
            stops.push_back(Focused(dialog));
        }
        return stops;
    }
};

// The dialog opens with the keyboard on the remembered meter type: OK,
// Cancel and Help follow each other left to right under Tab, and Enter on
// the type keeps it and confirms.
TEST_F(MeterKeysOnX, PrepareTheMeterStartsOnTheRememberedTypeAndTabsLeftToRight)
{
    for (const int remembered : {5, 3, 8}) {
        SCOPED_TRACE(remembered);
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kPrepareKey, kValue, std::to_string(remembered)),
                  ERROR_SUCCESS);
        int atStart = 0;
        std::vector<int> stops;
        answers->On(CDlgPrepareMeter::IDD, [&](QDialog& dialog) {
            Activate(dialog);
            atStart = Focused(dialog);
            stops = TabStops(dialog, CDlgPrepareMeter::IDC_OK, 3);
            // Enter on the meter type confirms it, as OK does.
            meter_dialogs::Find(dialog, CDlgPrepareMeter::s_choices[remembered - 1].button)->setFocus();
            RealKeys({"Return"});
        });
        CDlgPrepareMeter prepare(&context, nullptr);
        EXPECT_EQ(prepare.DoModal(), platform::ui::IDOK);
        EXPECT_EQ(atStart, CDlgPrepareMeter::s_choices[remembered - 1].button);
        EXPECT_EQ(stops, (std::vector<int>{CDlgPrepareMeter::IDC_OK, CDlgPrepareMeter::IDC_CANCEL,
                                           CDlgPrepareMeter::IDC_HELP}));
        std::string saved;
        ASSERT_EQ(platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kPrepareKey, kValue, saved), ERROR_SUCCESS);
        EXPECT_EQ(saved, std::to_string(remembered));
    }
}

// Tab runs through the buttons below the list left to right, then through
// the bottom row left to right (buttons that are off are passed by).
TEST_F(MeterKeysOnX, ReviewMeterDataTabsThroughItsButtonsInReadingOrder)
{
    StageFixture();
    CDlgMeterDataReview dialog(&context, meterData.Get(), nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    Activate(dialog);
    using R = CDlgMeterDataReview;
    std::vector<int> reading;
    for (int id : {R::IDC_NEXT_INVALID, R::IDC_EDIT, R::IDC_DELETE, R::IDC_PRINT, R::IDC_ACCEPT, R::IDC_CANCEL,
                   R::IDC_HELP})
        if (meter_dialogs::IsEnabled(meter_dialogs::Find(dialog, id))) reading.push_back(id);
    ASSERT_GE(reading.size(), 4u);
    EXPECT_EQ(TabStops(dialog, reading.front(), reading.size()), reading);
    dialog.hide();
}

// The new-patient wizard with Enter held down in its first page's field for
// 2.5 s, repeated by the X server itself at its default rate as a clinic's
// keyboard repeats it: the wizard goes on one page, as for one press, and
// stores nothing; the held key presses no button of the next page.
TEST_F(MeterKeysOnX, EnterHeldInTheNewPatientWizardGoesOnOnePage)
{
    QProcess::execute("xset", {"r", "on"}); // the server's own key repeat (on unless turned off)
    std::vector<std::string> log;
    CDlgPatientSetup wizard(&context, "", nullptr);
    const std::vector<patient_testing::RecordingPage*> pages = patient_testing::AddRecordingPages(wizard, log);
    bool open = false;
    int shownPage = -1;
    answers->Push([&](QDialog& shown) {
        auto& sheet = static_cast<CDlgPatientSetup&>(shown);
        Activate(sheet);
        pages.front()->first->setFocus();
        QProcess hold;
        hold.start("xdotool", {"keydown", "Return", "sleep", "2.5", "keyup", "Return"});
        ASSERT_TRUE(hold.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return hold.state() == QProcess::NotRunning; }, 20000));
        QTest::qWait(300);
        open = sheet.isVisible();
        shownPage = sheet.GetActiveIndex();
        if (open) sheet.done(99);
    });
    wizard.DoModal();
    EXPECT_TRUE(open) << "the held Enter ended the wizard";
    EXPECT_EQ(shownPage, 1);
    for (const std::string& line : log) EXPECT_NE(line.rfind("apply", 0), 0u) << line;
}

} // namespace
