// The System Options command through the navigation, with the frame, a
// patient open and the stores and registry of the test's own installation:
// a changed display unit reaches the open patient's views, and a new
// watched folder offers to import its files for the open patient.
#include "NavigationFixture.h"

#include "app/patient/CDlgPatientMismatch.h"
#include "app/patient/CDlgSystemOptions.h"
#include "app/patient/src/DialogControls.h"
#include "app/shell/views/CDocPatient.h"
#include "VelImportExport/VelImportExport.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelGridReports/VelGridReports.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Threads.h"
#include "platform/ui/CView.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace navigation_testing;
using S = CDlgSystemOptions;
const std::string kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";

// A view of the document that keeps the units flag of every update hint.
class HintView : public platform::ui::CView {
public:
    std::vector<int> unitsChanged;

protected:
    void OnDraw(platform::gdi::CDC*) override {}
    void OnUpdate(platform::ui::CView*, platform::ui::LPARAM hint, void*) override
    {
        if (const auto* report = reinterpret_cast<const VELGRIDREPORTSLib::_S_REPORT_HINT*>(hint))
            unitsChanged.push_back(report->displayUnitsChanged);
    }
};

class SystemOptionsCommand : public Navigation {
protected:
    void SetUp() override
    {
        Navigation::SetUp();
        if (HasFatalFailure()) return;
        StoredPatientId("Solo");
        ASSERT_TRUE(navigation->Startup(0));
        ASSERT_NE(navigation->GetDocument(), nullptr);
        view = std::make_unique<HintView>();
        navigation->GetDocument()->AddView(view.get());
    }
    void TearDown() override
    {
        if (view && navigation && navigation->GetDocument()) navigation->GetDocument()->RemoveView(view.get());
        Navigation::TearDown();
    }

    std::unique_ptr<HintView> view; // a widget: made once the application is there
};

// Only a stored change of a display unit updates the open patient's views,
// with the units flag set.
TEST_F(SystemOptionsCommand, AChangedDisplayUnitUpdatesTheOpenPatientsViews)
{
    struct Case {
        const char* name;
        std::function<void(QDialog&)> act;
        std::vector<int> updates;
    } cases[] = {
        {"CancelledChange",
         [](QDialog& d) {
             ClickPush(d, S::IDC_MMOL);
             ClickPush(d, S::IDC_CANCEL);
         },
         {}},
        {"NothingChanged", [](QDialog& d) { ClickPush(d, S::IDC_OK); }, {}},
        {"BloodGlucoseUnit",
         [](QDialog& d) {
             ClickPush(d, S::IDC_MMOL);
             ClickPush(d, S::IDC_OK);
         },
         {1}},
        {"CarbohydrateUnit",
         [](QDialog& d) {
             ClickPush(d, S::kCarbRadios[1]);
             ClickPush(d, S::IDC_OK);
         },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->unitsChanged.clear();
        answers->Push(c.act);
        frame->OnCommand(ID_SYSTEM_OPTIONS);
        EXPECT_EQ(view->unitsChanged, c.updates);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A new folder while a patient is open: the user is asked whether to import
// its files now; Yes imports the folder's new file, No leaves it. Auto
// Import is on afterwards either way.
TEST_F(SystemOptionsCommand, ANewFolderOffersToImportItsFilesForTheOpenPatient)
{
    platform::sys::Library filters;
    ASSERT_EQ(filters.Load(BinDir() + "/VelImportExport.so"), ERROR_SUCCESS) << filters.ErrorText();
    auto registerFilters = filters.Function<DllRegisterServerFn>("DllRegisterServer");
    ASSERT_NE(registerFilters, nullptr);
    ASSERT_EQ(registerFilters(), S_OK);
    beacon::testing::TempDir watched;
    // A file of a patient the store no longer holds.
    {
        const std::uint32_t zed = StoredPatientId("Zed");
        platform::com::ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport> exporter;
        ASSERT_EQ(exporter.CreateInstance(VELIMPORTEXPORTLib::CLSID_CoKJFFile), S_OK);
        platform::com::ComPtr<VELIMPORTEXPORTLib::ILocale> locale;
        ASSERT_EQ(exporter.As(locale), S_OK);
        ASSERT_EQ(locale->SetLocale(1033), S_OK);
        auto patient = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
        ASSERT_EQ(patient->Open(zed), S_OK);
        platform::com::ComPtr<IUnknown> unknown;
        ASSERT_EQ(patient.As(unknown), S_OK);
        platform::com::Bstr file(watched.Path() + "/zed.kjf");
        ASSERT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0, unknown.Get()), S_OK);
        patient = nullptr;
        auto all = Create<VELMETAPATIENTLib::IAllPatients>(VELMETAPATIENTLib::CLSID_CoAllPatients);
        ASSERT_EQ(all->DeletePatient(zed), S_OK);
    }
    platform::sys::ScopedSleeper noPauses([](DWORD) {});
    // The folder is set a minute after the file was placed: its copy is over.
    platform::sys::ScopedClock later(platform::sys::Now() + 1.0 / 1440);
    for (const int answer : {CDlgOrvMessage::kNo, CDlgOrvMessage::kYes}) {
        SCOPED_TRACE(answer);
        frame->EnableAutoImport(false);
        const std::string typed = watched.Path() + (answer == CDlgOrvMessage::kYes ? "/" : "");
        std::vector<std::uint32_t> asked;
        answers->Push([&](QDialog& d) {
            patient_dialogs::SetEditText(*patient_dialogs::Site(&d, S::IDC_FOLDER), typed);
            answers->Push(ModalAnswers::EndWith(answer));
            if (answer == CDlgOrvMessage::kYes)
                answers->On(CDlgPatientMismatch::IDD, [](QDialog& target) { ClickPush(target, CDlgPatientMismatch::IDC_NEW); });
            ClickPush(d, S::IDC_OK);
        });
        frame->OnCommand(ID_SYSTEM_OPTIONS);
        EXPECT_EQ(answers->Unanswered(), 0u);
        ASSERT_GE(answers->Runs().size(), 2u);
        EXPECT_EQ(answers->Runs()[answers->Runs().size() - (answer == CDlgOrvMessage::kYes ? 2 : 1)].id,
                  S::MSG_RUN_AUTO_IMPORT_NOW);
        std::string stored;
        platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kAutoImportKey, "AutoImportDirectory", stored);
        EXPECT_EQ(stored, typed);
        EXPECT_TRUE(frame->IsAutoImportEnabled());
        const std::string zedRows = Scalar("SELECT count(*) FROM PATIENT WHERE LastName = 'Zed'");
        EXPECT_EQ(zedRows, answer == CDlgOrvMessage::kYes ? "1" : "0");
    }
}

} // namespace
