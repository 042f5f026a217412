// The new-patient wizard with recording pages: Back, Next and Finish, Print's
// state, what an invalid page blocks, what Finish and Cancel store.
#include "PhysicianFixture.h"
#include "RecordingPage.h"

#include "app/patient/CDlgPatientSetup.h"
#include "app/patient/CPatientSetupButtonsLeft.h"
#include "app/patient/CPatientSetupButtonsRight.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

namespace {

using patient_testing::RecordingPage;
using platform::ui::ControlSite;
using L = CPatientSetupButtonsLeft;
using R = CPatientSetupButtonsRight;

ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

void Click(const QWidget& dialog, int id)
{
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

std::string Caption(const QWidget& dialog, int id)
{
    return platform::com::BstrToUtf8(Site(dialog, id)->Driver().Get(PelControlsLib::PelStockDisp::Caption).bstrVal);
}

class PatientWizard : public patient_testing::PhysicianFixture {
protected:
    // A wizard of five pages, the third validating as `third`.
    std::unique_ptr<CDlgPatientSetup> Make(int third = 0)
    {
        auto wizard = std::make_unique<CDlgPatientSetup>(&context, "", nullptr);
        for (int id : {1036, 1039, 1040, 1041, 1042})
            wizard->AddPage(new RecordingPage(id, log, id == 1040 ? third : 0));
        return wizard;
    }
    // The wizard's state: active page, title, Back, Next's caption, Print.
    static std::string State(CDlgPatientSetup& w)
    {
        return std::to_string(w.GetActiveIndex()) + " " + w.windowTitle().toStdString() + " back " +
               (w.RightPanel()->IsButtonEnabled(R::IDC_BACK) ? "on" : "off") + " [" +
               Caption(*w.RightPanel(), R::IDC_NEXT) + "] print " +
               (w.LeftPanel()->IsButtonEnabled(L::IDC_PRINT) ? "on" : "off");
    }
    std::vector<std::string> log;
};

TEST_F(PatientWizard, BackNextAndFinishWalkThePages)
{
    std::vector<std::string> states, titles;
    answers->Push([&](QDialog& shown) {
        auto& wizard = static_cast<CDlgPatientSetup&>(shown);
        // The band's words, shown above the page.
        auto title = [&] {
            auto* band = wizard.findChild<QLabel*>(QStringLiteral("titleBand"));
            if (!band || !band->isVisible()) return std::string("(no band)");
            EXPECT_LE(band->geometry().bottom(), wizard.GetActivePage()->geometry().top());
            return band->text().toStdString();
        };
        states.push_back(State(wizard));
        titles.push_back(title());
        for (int i = 0; i < 4; ++i) {
            Click(*wizard.RightPanel(), R::IDC_NEXT);
            states.push_back(State(wizard));
            titles.push_back(title());
        }
        Click(*wizard.RightPanel(), R::IDC_BACK);
        states.push_back(State(wizard));
        titles.push_back(title());
        Click(*wizard.RightPanel(), R::IDC_NEXT);
        log.clear();
        Click(*wizard.RightPanel(), R::IDC_NEXT); // Finish
    });
    auto wizard = Make();
    EXPECT_EQ(wizard->DoModal(), 1);
    EXPECT_EQ(states, (std::vector<std::string>{
                          "0 New Patient - Page 1036 back off [Next >] print off",
                          "1 New Patient - Page 1039 back on [Next >] print off",
                          "2 New Patient - Page 1040 back on [Next >] print off",
                          "3 New Patient - Page 1041 back on [Next >] print off",
                          "4 New Patient - Page 1042 back on [Finish] print on",
                          "3 New Patient - Page 1041 back on [Next >] print off",
                      }));
    // Finish checks every page, the active one first, then stores them in order.
    EXPECT_EQ(log, (std::vector<std::string>{"validate 1042", "validate 1042", "validate 1036", "validate 1039",
                                             "validate 1040", "validate 1041", "apply 1036", "apply 1039", "apply 1040",
                                             "apply 1041", "apply 1042"}));
    // The title band above the pages named each page shown.
    EXPECT_EQ(titles, (std::vector<std::string>{"Page 1036", "Page 1039", "Page 1040", "Page 1041", "Page 1042",
                                                "Page 1041"}));
    // No tab strip: the pages sit where it was, the panels below them.
    EXPECT_FALSE(wizard->Frame().GetTabControl()->isVisible());
    EXPECT_GT(wizard->LeftPanel()->geometry().top(), wizard->GetPage(0)->geometry().bottom());
}

TEST_F(PatientWizard, AnInvalidPageBlocksNextBackAndPrintAndCancelStoresNothing)
{
    std::vector<std::string> states;
    answers->Push([&](QDialog& shown) {
        auto& wizard = static_cast<CDlgPatientSetup&>(shown);
        Click(*wizard.RightPanel(), R::IDC_NEXT);
        Click(*wizard.RightPanel(), R::IDC_NEXT); // onto the invalid third page
        log.clear();
        Click(*wizard.RightPanel(), R::IDC_NEXT);
        states.push_back(State(wizard));
        Click(*wizard.RightPanel(), R::IDC_BACK);
        states.push_back(State(wizard));
        Click(*wizard.RightPanel(), R::IDC_CANCEL);
    });
    auto wizard = Make(-1);
    EXPECT_EQ(wizard->DoModal(), 2);
    EXPECT_EQ(states, (std::vector<std::string>(2, "2 New Patient - Page 1040 back on [Next >] print off")));
    EXPECT_EQ(log, (std::vector<std::string>{"validate 1040", "error 1040", "validate 1040", "error 1040"}));
    EXPECT_FALSE(wizard->ApplyFailed());
}

// What the wizard paints: Back and Print greyed while they are off, plain
// once they are on.
TEST_F(PatientWizard, BackAndPrintAreGreyedWhileOff)
{
    std::vector<std::vector<QImage>> looks; // Back, Print on the first and the last page
    answers->Push([&](QDialog& shown) {
        auto& wizard = static_cast<CDlgPatientSetup&>(shown);
        auto look = [&wizard] {
            return std::vector<QImage>{Site(*wizard.RightPanel(), R::IDC_BACK)->grab().toImage(),
                                       Site(*wizard.LeftPanel(), L::IDC_PRINT)->grab().toImage()};
        };
        looks.push_back(look());
        for (int i = 0; i < 4; ++i) Click(*wizard.RightPanel(), R::IDC_NEXT);
        looks.push_back(look());
        Click(*wizard.RightPanel(), R::IDC_CANCEL);
    });
    auto wizard = Make();
    EXPECT_EQ(wizard->DoModal(), 2);
    ASSERT_EQ(looks.size(), 2u);
    for (std::size_t button = 0; button < 2; ++button) EXPECT_NE(looks[0][button], looks[1][button]) << button;
}

} // namespace
