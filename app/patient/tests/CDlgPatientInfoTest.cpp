// The patient information sheet with recording pages: what OK validates and
// applies, what Cancel and a failing page leave, what Print refuses, and
// its title and panels.
#include "PdfPrintAnswer.h"
#include "PhysicianFixture.h"
#include "RecordingPage.h"
#include "TestReportControl.h"

#include "app/patient/CDlgPatientInfo.h"
#include "app/patient/CPatientInfoButtonsLeft.h"
#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Variant.h"
#include "platform/ui/Notifications.h"
#include "testing/DatabaseSnapshot.h"
#include "testing/ImageInk.h"
#include "testing/TempDir.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

using platform::ui::ControlSite;
using R = CPatientInfoButtonsRight;
using patient_testing::RecordingPage;

ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

void Click(const QWidget& dialog, int id)
{
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

struct OkCase {
    const char* name;
    std::vector<int> validations; // of the three pages
    bool failApply;               // the second page's store call fails
    std::vector<int> shown;       // pages made active before OK, in order
    int press;                    // OK or Cancel
    std::vector<std::string> log;
    int result;
    std::vector<std::string> messages;
};

void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class PatientSheet : public patient_testing::PhysicianFixture, public ::testing::WithParamInterface<OkCase> {};

TEST_P(PatientSheet, OkValidatesTheShownPagesBeforeApplyingThem)
{
    const OkCase& c = GetParam();
    std::vector<std::string> log;
    answers->Push([&](QDialog& shown) {
        auto& sheet = static_cast<CDlgPatientInfo&>(shown);
        for (int index : c.shown) sheet.SetActivePage(index);
        log.clear(); // what tab changes validated is the tab strip's business
        Click(*sheet.GetRightPanel(), c.press);
        if (sheet.isVisible()) Click(*sheet.GetRightPanel(), R::IDC_CANCEL);
    });
    std::vector<std::string> messages;
    answers->Push([&](QDialog& box) {
        messages.push_back(box.windowTitle().toStdString());
        box.reject();
    });
    CDlgPatientInfo sheet(&context, "Ann Smith", nullptr);
    sheet.AddPage(new RecordingPage(1036, log, c.validations[0]));
    sheet.AddPage(new RecordingPage(1039, log, c.validations[1], c.failApply));
    sheet.AddPage(new RecordingPage(1040, log, c.validations[2]));
    EXPECT_EQ(sheet.DoModal(), c.result);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(sheet.ApplyFailed(), c.failApply);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatientSheet,
    ::testing::Values(
        OkCase{"OnlyTheFirstShown", {0, 0, 0}, false, {}, R::IDC_OK, {"validate 1036", "apply 1036"}, 1, {}},
        OkCase{"TwoShownAppliedInPageOrder",
               {0, 0, 0},
               false,
               {2},
               R::IDC_OK,
               {"validate 1040", "validate 1036", "apply 1036", "apply 1040"},
               1,
               {}},
        OkCase{"InvalidActivePage", {0, 0, -1}, false, {2}, R::IDC_OK, {"validate 1040", "error 1040"}, 2, {}},
        OkCase{"InvalidPageLeftBehind",
               {-1, 0, 0},
               false,
               {2},
               R::IDC_OK,
               {"validate 1040", "validate 1036", "error 1036"},
               2,
               {}},
        OkCase{"FailingApply",
               {0, 0, 0},
               true,
               {1},
               R::IDC_OK,
               {"validate 1039", "validate 1036", "apply 1036", "apply 1039"},
               2,
               {"Unexpected Error"}},
        OkCase{"Cancel", {0, 0, 0}, false, {1, 2}, R::IDC_CANCEL, {}, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

using PatientSheetLook = patient_testing::PhysicianFixture;

TEST_F(PatientSheetLook, TitleNamesThePatientAndThePanelsSitInTheBottomCorners)
{
    std::vector<std::string> log;
    CDlgPatientInfo sheet(&context, "Ann Smith", nullptr);
    sheet.AddPage(new RecordingPage(1036, log));
    ASSERT_TRUE(sheet.OnInitDialog());
    EXPECT_EQ(sheet.windowTitle(), "Patient Information - Ann Smith");
    // The band above the tabs says the same.
    const auto* band = sheet.findChild<QLabel*>(QStringLiteral("titleBand"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisibleTo(&sheet));
    EXPECT_EQ(band->text(), "Patient Information - Ann Smith");
    EXPECT_LE(band->geometry().bottom(), sheet.GetTabs()->geometry().top());
    EXPECT_GE(band->height(), band->fontMetrics().height());
    const QRect left = sheet.GetLeftPanel()->geometry();
    const QRect right = sheet.GetRightPanel()->geometry();
    EXPECT_LT(left.right(), right.left());
    EXPECT_GT(left.top(), sheet.height() / 2);
    EXPECT_EQ(left.bottom(), right.bottom());
    EXPECT_LE(left.left(), 12);
    EXPECT_GE(right.right(), sheet.width() - 12);
    for (int id : {R::IDC_OK, R::IDC_CANCEL, R::IDC_HELP}) EXPECT_NE(Site(*sheet.GetRightPanel(), id), nullptr);
    EXPECT_NE(Site(*sheet.GetLeftPanel(), CPatientInfoButtonsLeft::IDC_PRINT), nullptr);
}

// Print with values the active page refuses prints nothing.
TEST_F(PatientSheetLook, PrintOnAnInvalidPagePrintsNothing)
{
    std::vector<std::string> log;
    CDlgPatientInfo sheet(&context, "Ann Smith", nullptr);
    sheet.AddPage(new RecordingPage(1036, log, -1));
    ASSERT_TRUE(sheet.OnInitDialog());
    sheet.show();
    Click(*sheet.GetLeftPanel(), CPatientInfoButtonsLeft::IDC_PRINT);
    EXPECT_EQ(log, (std::vector<std::string>{"validate 1036", "error 1036"}));
    EXPECT_TRUE(answers->Titles().empty()); // no print dialog
    EXPECT_EQ(ErrorLog(), "");
}

// Print to PDF: every page copies its current values into a scratch patient
// and the profile control gets the general page's record as typed, not as
// stored; nothing is stored.
TEST_F(PatientSheetLook, PrintHandsTheProfileControlTheUnsavedValues)
{
    shell_testing::ScopedReportScript script(VELOTHERREPORTSLib::CLSID_CoPatientProfileReport);
    script->patientOverride = true;
    auto stored = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
    ASSERT_EQ(stored->OpenNew(), S_OK);
    ASSERT_EQ(stored.As(personal), S_OK);
    platform::com::Bstr first("Ann"), last("Lee");
    VELMETAPATIENTLib::_S_PATIENT_INFO info{};
    info.pszFirstName = first.Get();
    info.pszLastName = last.Get();
    info.dtDateOfBirth = 25000;
    ASSERT_EQ(personal->PutPatientInfo(&info), S_OK);
    ASSERT_EQ(stored->Save(), S_OK);
    CPatientInfoHolder record;
    ASSERT_EQ(personal->GetPatientInfo(&record.Get()), S_OK);
    const std::uint32_t id = record->orvyPatientID;
    auto patient = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
    ASSERT_EQ(patient->Open(id), S_OK);
    platform::com::ComPtr<IUnknown> systemData;
    ASSERT_EQ(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
    const std::string before = beacon_testing::DatabaseSnapshot(Database());
    beacon::testing::TempDir files;
    const std::string pdf = files.File("profile.pdf");

    std::vector<std::string> log;
    answers->Push([&](QDialog& shown) {
        auto& sheet = static_cast<CDlgPatientInfo&>(shown);
        Site(sheet, CDlgPatientGenProp::IDC_FIRST_NAME)
            ->Driver()
            .Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(std::string("Zoe")));
        answers->Push(shell_testing::PrintToPdf(pdf));
        Click(*sheet.GetLeftPanel(), CPatientInfoButtonsLeft::IDC_PRINT);
        Click(*sheet.GetRightPanel(), R::IDC_CANCEL);
    });
    CDlgPatientInfo sheet(&context, "Ann Lee", nullptr);
    auto* general = new CDlgPatientGenProp(&context, patient.Get(), systemData.Get());
    sheet.SetGeneralPage(general);
    sheet.AddPage(general);
    sheet.AddPage(new RecordingPage(1039, log));
    sheet.AddPage(new RecordingPage(1040, log));
    EXPECT_EQ(sheet.DoModal(), 2);

    // The pages never shown copy too, in page order.
    EXPECT_EQ(log, (std::vector<std::string>{"copy 1039", "copy 1040"}));
    EXPECT_EQ(shell_testing::CallLog(), "MetaPatient patient|OverridePatientInfo Zoe Lee #" + std::to_string(id) +
                                            "|PreparePrinting continue=1 template=1538|BeginPrinting|Print|EndPrinting");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_EQ(beacon_testing::DatabaseSnapshot(Database()), before);
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// What the sheet paints: the background bitmap at its top left, the pages'
// titles on the tabs, and the panels' buttons in the bottom corners.
TEST_F(PatientSheetLook, TheSheetPaintsItsBackgroundTabTextsAndPanels)
{
    auto grab = [this](const char* first, const char* second) {
        std::vector<std::string> log;
        auto sheet = std::make_unique<CDlgPatientInfo>(&context, "Ann Smith", nullptr);
        for (auto [id, title] : {std::pair(1036, first), std::pair(1039, second)}) {
            auto* page = new RecordingPage(id, log);
            page->setWindowTitle(title);
            sheet->AddPage(page);
        }
        EXPECT_TRUE(sheet->OnInitDialog());
        sheet->show();
        return sheet;
    };
    auto sheet = grab("General", "Targets");
    const QImage shot = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage back = sheet->GetBackground().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(back.isNull());
    int differing = 0; // the bitmap is drawn one pixel to the left
    for (int x = 0; x + 1 < std::min(back.width(), shot.width()); ++x) differing += shot.pixel(x, 0) != back.pixel(x + 1, 0);
    EXPECT_EQ(differing, 0);

    QWidget* tabs = sheet->GetTabs()->ControlWidget();
    auto untitled = grab("", "");
    EXPECT_NE(tabs->grab().toImage(), untitled->GetTabs()->ControlWidget()->grab().toImage());

    for (QWidget* panel : {static_cast<QWidget*>(sheet->GetLeftPanel()), static_cast<QWidget*>(sheet->GetRightPanel())}) {
        const QRect place = panel->geometry();
        const QRect ink = beacon_testing::InkBox(shot, place, shot.pixel(place.topLeft()));
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.top(), shot.height() / 2);
    }
}

} // namespace
