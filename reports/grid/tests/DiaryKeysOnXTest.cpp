// The diary screen and its record dialog under real keys on an X display:
// Alt+E on the screen runs its "&Edit..." button even where the window's
// menu bar has a menu of that letter, and Alt+S in the record dialog runs
// "&Store". Skipped on the offscreen platform.
#include "VelGridReports/VelGridReports.h"
#include "common/grids/CDailyDiaryMeasGridWnd.h"
#include "data/patient/diary/CDiaryDataRs.h"
#include "reports/grid/tests/ReportView.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/Activation.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Library.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/Notifications.h"
#include "testing/FixturePatient.h"
#include "testing/RealInput.h"
#include "testing/ServerRegistrationChecks.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <map>
#include <string>
#include <vector>

using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
namespace com = platform::com;
namespace ui = platform::ui;

namespace {

const std::string kDiaryData = "{406D74A4-1F5D-11D4-A1DA-00E0291C5B71}";
constexpr std::uint32_t kRecordDialog = 6002;

using grid_report_testing::kReportControlId;
using grid_report_testing::ModulePath;
using grid_report_testing::View;

class DiaryKeysOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        beacon_testing::EnsureWidgetApplication();
        if (beacon::testing::OnX()) fixture = new beacon::testing::FixturePatient();
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    void SetUp() override
    {
        if (!beacon::testing::OnX()) GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        for (const char* module : {"PelControls.so", "VelGridReports.so"}) {
            static std::map<std::string, platform::sys::Library> loaded;
            platform::sys::Library& library = loaded[module];
            if (!library.IsLoaded()) {
                ASSERT_EQ(library.Load(ModulePath(module)), 0u) << library.ErrorText();
            }
            ASSERT_EQ(library.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK) << module;
        }
        view.ambients[ui::DISPID_AMBIENT_LOCALEID] = com::Variant(LONG(1033));
        view.ambients[ui::DISPID_AMBIENT_PALETTE] = com::Variant(LONG(0));
        view.ambients[ui::DISPID_AMBIENT_BACKCOLOR] = com::Variant(LONG(0x00C0C0C0));
        view.resize(900, 600);
        // The main window's menu bar has a menu on E as well.
        auto* bar = new QMenuBar(&view);
        records = bar->addMenu("R&ecords");
        records->addAction("&Edit Record...");
        QObject::connect(records, &QMenu::aboutToShow, [this] { menuShown = true; });
        site = new ui::ControlSite(&view, kReportControlId);
        site->setGeometry(0, 30, 900, 570);
        ASSERT_EQ(site->Create(kDiaryData), S_OK);
        com::ComPtr<IOrvReport> report;
        ASSERT_EQ(site->Control()->QueryInterface(IOrvReport::Iid, report.ReleaseAndGetVoidAddress()), S_OK);
        ASSERT_EQ(report->put_MetaPatient(fixture->Patient()), S_OK);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    void TearDown() override
    {
        if (fixture) {
            ASSERT_EQ(fixture->Patient()->Open(fixture->PatientId()), S_OK);
        }
    }
    CDailyDiaryMeasGridWnd* Grid() const
    {
        QWidget* window = site->ControlWidget();
        return window ? static_cast<CDailyDiaryMeasGridWnd*>(window->findChild<QWidget*>("105")) : nullptr;
    }
    // The carbohydrates of stored record `index` of all records (newest first).
    double StoredCarbs(long index)
    {
        com::ComPtr<IDiaryData> diary;
        EXPECT_EQ(fixture->Patient()->QueryInterface(IDiaryData::Iid, diary.ReleaseAndGetVoidAddress()), S_OK);
        DATE start = 0, end = 0;
        com::ComPtr<IUnknown> set;
        EXPECT_EQ(diary->GetRecordset(DATERANGE_ALL, &start, &end, set.ReleaseAndGetAddressOf()), S_OK);
        MetaPatient::CDiaryDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        std::shared_ptr<platform::db::Recordset> rows = platform::db::recordsetOf(set.Get());
        rows->bind(binding);
        rows->moveFirst();
        rows->move(index);
        const double carbs = rows->eof() ? -1 : row.Record().dCarbValue;
        rows->unbind();
        return carbs;
    }

    static beacon::testing::FixturePatient* fixture;
    View view;
    ui::ControlSite* site = nullptr; // owned by the view
    QMenu* records = nullptr;
    bool menuShown = false;
};

beacon::testing::FixturePatient* DiaryKeysOnX::fixture = nullptr;

// With a record selected and the keyboard in the list, Alt+E opens the
// record dialog (not the menu bar's menu of that letter), and Alt+S there
// stores the edit as the Store button does.
TEST_F(DiaryKeysOnX, AltEEditsTheSelectedRecordAndAltSStoresIt)
{
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    grid->ClearSelection(true);
    grid->platform::grid::GridWnd::SelectRow(4, true);
    ui::NotifyParent(grid, 105, 0);
    grid->setFocus();
    QTest::qWait(50);
    ui::ScopedModalAnswers answers;
    answers->Push([](QDialog& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* carbs = dialog.findChild<ui::ControlSite*>("1078");
        ASSERT_NE(carbs, nullptr);
        carbs->Driver().Put(PelControlsLib::PelMEditDisp::_Text, com::Variant(std::string("33")));
        beacon::testing::RealKeys({"alt+s"});
    });
    beacon::testing::RealKeys({"alt+e"});
    QTest::qWait(100);
    if (menuShown) records->hide();
    EXPECT_FALSE(menuShown);
    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{kRecordDialog});
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(StoredCarbs(3), 33);
}

} // namespace
