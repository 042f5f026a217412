// The diary-data control from the module as a report view hosts it, on the
// fixture patient offscreen: registration, the contract before and after
// its window exists, command states by selection, deleting with its
// question, and the settings the view stores.
#include "VelGridReports/VelGridReports.h"
#include "common/grids/CDailyDiaryMeasGridWnd.h"

#include "platform/com/Activation.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Notifications.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/FixturePatient.h"
#include "testing/ServerRegistrationChecks.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
namespace com = platform::com;
namespace ui = platform::ui;

namespace {

const std::string kDiaryData = "{406D74A4-1F5D-11D4-A1DA-00E0291C5B71}";
constexpr std::uint32_t kConfirmDelete = 0x4F2F0005;
constexpr int kReportControlId = 103; // the view's report control

std::string ModulePath(const char* name) { return std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name; }

// The report view: answers the ambients and hears the control's property notices.
class View : public QWidget, public ui::AmbientSource, public ui::ControlHost {
public:
    std::map<DISPID, com::Variant> ambients;
    std::vector<DISPID> changed;
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        auto it = ambients.find(id);
        if (it == ambients.end()) return false;
        static_cast<com::Variant&>(*value) = it->second;
        return true;
    }
    // Only the report's own notices (its buttons' reach the view too).
    void OnControlChanged(int controlId, DISPID id) override
    {
        if (controlId == kReportControlId) changed.push_back(id);
    }
    bool OnControlRequestEdit(int, DISPID) override { return true; }
};

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class DiaryDataControl : private WidgetApplicationFirst, public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new beacon::testing::FixturePatient(); }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    void SetUp() override
    {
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
        view.show();
    }
    void TearDown() override { ASSERT_EQ(fixture->Patient()->Open(fixture->PatientId()), S_OK); }

    // The control in a site of the view, given the patient.
    ui::ControlSite& Host()
    {
        site = new ui::ControlSite(&view, kReportControlId);
        site->setGeometry(0, 0, 900, 600);
        site->show();
        EXPECT_EQ(site->Create(kDiaryData), S_OK);
        com::ComPtr<IOrvReport> report = As<IOrvReport>();
        EXPECT_TRUE(report);
        if (report) {
            EXPECT_EQ(report->put_MetaPatient(fixture->Patient()), S_OK);
        }
        return *site;
    }
    template <class I>
    com::ComPtr<I> As() const
    {
        com::ComPtr<I> itf;
        if (site && site->Control()) site->Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }
    CDailyDiaryMeasGridWnd* Grid() const
    {
        QWidget* window = site->ControlWidget();
        return window ? static_cast<CDailyDiaryMeasGridWnd*>(window->findChild<QWidget*>("105")) : nullptr;
    }
    std::vector<int> Enabled()
    {
        std::vector<int> states;
        auto screen = As<IOrvReportOnScreen>();
        for (_E_REPORT_COMMAND c : {RC_ADD, RC_EDIT, RC_DELETE}) {
            std::int32_t enabled = -1;
            EXPECT_EQ(screen->CommandEnabled(c, &enabled), S_OK);
            states.push_back(enabled);
        }
        return states;
    }
    long StoredRecords()
    {
        com::ComPtr<IDiaryData> diary;
        EXPECT_EQ(fixture->Patient()->QueryInterface(IDiaryData::Iid, diary.ReleaseAndGetVoidAddress()), S_OK);
        DATE start = 0, end = 0;
        com::ComPtr<IUnknown> set;
        EXPECT_EQ(diary->GetRecordset(DATERANGE_ALL, &start, &end, set.ReleaseAndGetAddressOf()), S_OK);
        return set ? platform::db::recordsetOf(set.Get())->recordCount() : -1;
    }

    static beacon::testing::FixturePatient* fixture;
    View view;
    ui::ControlSite* site = nullptr; // owned by the view
};

beacon::testing::FixturePatient* DiaryDataControl::fixture = nullptr;

TEST_F(DiaryDataControl, RegistersAsItsScriptsSayAndUnregistersClean)
{
    beacon::testing::ExpectRegisteredClass("DiaryData", CLSID_DiaryData, "VelGridReports.DiaryData",
                                           LIBID_VELGRIDREPORTSLib, ModulePath("VelGridReports.so"));
    beacon::testing::ExpectTypeLibraryKeys(LIBID_VELGRIDREPORTSLib, "VelGridReports 1.0 Type Library",
                                           ModulePath("VelGridReports.so"));
    std::string status;
    ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, "CLSID\\" + kDiaryData + "\\MiscStatus\\1", "", status),
              ERROR_SUCCESS);
    EXPECT_EQ(status, "131473");
    // Printing comes later: the control refuses to be printed for now.
    beacon::testing::ExpectInterfaceMap(CLSID_DiaryData,
                                        {IDispatch::Iid, IOrvReport::Iid, IOrvReportOnScreen::Iid, IOrvReportSettings::Iid, ILocale::Iid,
                                         IConnectionPointContainer::Iid},
                                        {IOrvReportPrinted::Iid});
    platform::sys::Library module;
    ASSERT_EQ(module.Load(ModulePath("VelGridReports.so")), 0u);
    ASSERT_EQ(module.Function<DllRegisterServerFn>("DllUnregisterServer")(), S_OK);
    beacon::testing::ExpectUnregisteredClass(CLSID_DiaryData, "VelGridReports.DiaryData");
}

TEST_F(DiaryDataControl, BeforeItsWindowNothingRunsAndTheContractAnswersEmpty)
{
    com::ComPtr<IOrvReportOnScreen> screen;
    ASSERT_EQ(CoCreateInstance(CLSID_DiaryData, nullptr, CLSCTX_INPROC_SERVER, IOrvReportOnScreen::Iid,
                                    screen.ReleaseAndGetVoidAddress()),
              S_OK);
    for (_E_REPORT_COMMAND c : {RC_ADD, RC_EDIT, RC_DELETE, RC_HELP}) {
        std::int32_t enabled = -1;
        EXPECT_EQ(screen->CommandEnabled(c, &enabled), S_OK);
        EXPECT_EQ(enabled, 0) << c;
        EXPECT_EQ(screen->SendCommand(c), E_FAIL) << c;
    }
    EXPECT_EQ(screen->Update(nullptr), E_FAIL);
    tagCAUUID pages{5, reinterpret_cast<GUID*>(1)};
    EXPECT_EQ(screen->GetReportSettingsPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 0u);
    EXPECT_EQ(pages.pElems, nullptr);
    EXPECT_EQ(screen->GetReportSettingsPages(nullptr), E_POINTER);
    EXPECT_EQ(screen->GetLegendElements(nullptr, nullptr), E_NOTIMPL);
    const struct {
        _E_REPORT_COMMAND command;
        std::int32_t supported;
    } supported[] = {{RC_ADD, 1}, {RC_EDIT, 1}, {RC_DELETE, 1}, {RC_HELP, 0}, {RC_SCROLL_PAGE_UP, 0}};
    for (const auto& c : supported) {
        std::int32_t answer = -1;
        EXPECT_EQ(screen->CommandSupported(c.command, &answer), S_OK);
        EXPECT_EQ(answer, c.supported) << c.command;
    }
}

TEST_F(DiaryDataControl, SettingsOfferAllAndARangeAndTakeAStandInsZerosAsAll)
{
    com::ComPtr<IOrvReportSettings> settings;
    ASSERT_EQ(CoCreateInstance(CLSID_DiaryData, nullptr, CLSCTX_INPROC_SERVER, IOrvReportSettings::Iid,
                                    settings.ReleaseAndGetVoidAddress()),
              S_OK);
    _E_DATE_RANGE* ranges = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(settings->get_DateRangeList(&ranges, &count), S_OK);
    EXPECT_EQ(std::vector<_E_DATE_RANGE>(ranges, ranges + count),
              (std::vector<_E_DATE_RANGE>{DATERANGE_ALL, DATERANGE_RANGE}));
    CoTaskMemFree(ranges);
    EXPECT_EQ(settings->get_DateRangeList(nullptr, &count), E_POINTER);
    ASSERT_EQ(settings->PutDateRange(DATERANGE_NONE, 0, 0), S_OK);
    _E_DATE_RANGE range = DATERANGE_NONE;
    DATE start = 1, end = 1;
    ASSERT_EQ(settings->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_ALL);
    _E_SETTINGS_DATA_TYPE level{};
    _E_DATE_RANGE subset{};
    _E_COMPARE_TYPE compare{};
    EXPECT_EQ(settings->get_ShownMeasLevel(&level), E_NOTIMPL);
    EXPECT_EQ(settings->put_ShownMeasLevel(SDT_RANGE), E_NOTIMPL);
    EXPECT_EQ(settings->get_DateRangeSubset(&subset), E_NOTIMPL);
    EXPECT_EQ(settings->put_DateRangeSubset(DATERANGE_ALL), E_NOTIMPL);
    EXPECT_EQ(settings->get_Compare(&compare), E_NOTIMPL);
    EXPECT_EQ(settings->put_Compare(CT_EVENING_V_NIGHT), E_NOTIMPL);
}

TEST_F(DiaryDataControl, DeleteFollowsTheSelection)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRowCount(), fixture->Readings());
    const struct {
        std::vector<long> rows;
        std::vector<int> enabled; // add, edit, delete
    } cases[] = {
        // Adding and editing wait for the record dialog.
        {{}, {0, 0, 0}},
        {{3}, {0, 0, 1}},
        {{3, 5}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        grid->ClearSelection(true);
        for (long row : c.rows) grid->platform::grid::GridWnd::SelectRow(row, true);
        ui::NotifyParent(grid, 105, 0); // the grid's notice of a changed selection
        EXPECT_EQ(Enabled(), c.enabled) << c.rows.size();
        ui::ControlSite* deleteButton = site->ControlWidget()->findChild<ui::ControlSite*>("1119");
        ASSERT_NE(deleteButton, nullptr);
        EXPECT_EQ(deleteButton->isEnabled(), c.enabled[2] == 1);
    }
}

TEST_F(DiaryDataControl, DeletingAsksFirstAndChangesOnlyWhatWasSelected)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    const long before = StoredRecords();
    const struct {
        int answer;
        long deleted;
        std::vector<DISPID> notified;
    } cases[] = {{5, 0, {}}, {4, 2, {1}}};
    auto screen = As<IOrvReportOnScreen>();
    long expected = before;
    for (const auto& c : cases) {
        view.changed.clear();
        grid->ClearSelection(true);
        grid->platform::grid::GridWnd::SelectRow(2, true);
        grid->platform::grid::GridWnd::SelectRow(4, true);
        ui::NotifyParent(grid, 105, 0);
        ui::ScopedModalAnswers answers;
        answers->Push(ui::ModalAnswers::EndWith(c.answer));
        EXPECT_EQ(screen->SendCommand(RC_DELETE), S_OK);
        ASSERT_EQ(answers->RunIds(), std::vector<std::uint32_t>{kConfirmDelete});
        EXPECT_EQ(answers->Runs()[0].type, 3u);
        expected -= c.deleted;
        EXPECT_EQ(StoredRecords(), expected) << c.answer;
        EXPECT_EQ(view.changed, c.notified) << c.answer;
    }
}

TEST_F(DiaryDataControl, AFailedDeleteIsShownAndReportsNoChange)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    grid->SelectRecord(1);
    ui::NotifyParent(grid, 105, 0);
    // The patient goes: the store the delete needs is not there.
    ASSERT_EQ(As<IOrvReport>()->put_MetaPatient(nullptr), S_OK);
    view.changed.clear();
    ui::ScopedModalAnswers answers;
    answers->Push(ui::ModalAnswers::EndWith(4));
    answers->Push(ui::ModalAnswers::EndWith(3));
    EXPECT_EQ(As<IOrvReportOnScreen>()->SendCommand(RC_DELETE), S_OK);
    ASSERT_EQ(answers->RunIds(), (std::vector<std::uint32_t>{kConfirmDelete, 0x4F2F0034}));
    EXPECT_EQ(answers->Runs()[1].type, 0x20004u);
    EXPECT_TRUE(view.changed.empty());
}

TEST_F(DiaryDataControl, ButtonsKeepToTheBottomRightAndTheGridFillsTheRest)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    QWidget* screen = site->ControlWidget();
    auto button = [&](const char* id) { return screen->findChild<ui::ControlSite*>(id)->geometry(); };
    for (QSize size : {QSize(600, 400), QSize(900, 600)}) {
        site->resize(size);
        QApplication::processEvents();
        const int margin = grid->x();
        const QRect add = button("1117"), edit = button("1118"), del = button("1119");
        EXPECT_EQ(del.right() + 1 + margin, size.width()) << size.width();
        EXPECT_EQ(edit.right() + 1 + margin, del.left()) << size.width();
        EXPECT_EQ(add.right() + 1 + margin, edit.left()) << size.width();
        EXPECT_EQ(add.top(), del.top());
        EXPECT_EQ(edit.top(), del.top());
        EXPECT_EQ(grid->geometry().right() + 1 + margin, size.width()) << size.width();
        EXPECT_LT(grid->geometry().bottom(), del.top());
        EXPECT_GT(grid->height(), size.height() / 2);
    }
}

TEST_F(DiaryDataControl, AUnitChangeKeepsTheSelectedRows)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    const struct {
        std::vector<long> records;
    } cases[] = {{{6}}, {{2, 3, 4}}};
    for (const auto& c : cases) {
        grid->ClearSelection(true);
        for (long record : c.records) grid->platform::grid::GridWnd::SelectRow(record + 1, true);
        _S_REPORT_HINT hint{1, 0};
        ASSERT_EQ(As<IOrvReportOnScreen>()->Update(&hint), S_OK);
        std::vector<long> selected;
        grid->GetSelectedRecords(selected);
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.records);
    }
}

TEST_F(DiaryDataControl, EnterPressesNoDefaultButtonAroundTheScreen)
{
    // The screen inside a dialog whose default button counts its presses.
    QDialog dialog(&view);
    dialog.resize(900, 640);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    ok->setGeometry(800, 610, 80, 24);
    int presses = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++presses; });
    site = new ui::ControlSite(&dialog, kReportControlId);
    site->setGeometry(0, 0, 900, 600);
    ASSERT_EQ(site->Create(kDiaryData), S_OK);
    ASSERT_EQ(As<IOrvReport>()->put_MetaPatient(fixture->Patient()), S_OK);
    dialog.show();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    grid->View().setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DiaryDataControl, AScreenWhoseSetUpFailedRunsNoCommandOnPartsItLacks)
{
    // Without the system data store the model cannot start: the screen's
    // window exists, but its grid and group were never made.
    platform::sys::Library systemStore;
    ASSERT_EQ(systemStore.Load(ModulePath("VelOrviaData.so")), 0u);
    ASSERT_EQ(systemStore.Function<DllRegisterServerFn>("DllUnregisterServer")(), S_OK);
    site = new ui::ControlSite(&view, kReportControlId);
    site->setGeometry(0, 0, 900, 600);
    site->show();
    EXPECT_EQ(site->Create(kDiaryData), S_OK);
    ASSERT_EQ(systemStore.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
    EXPECT_EQ(As<IOrvReport>()->put_MetaPatient(fixture->Patient()), S_OK);
    ASSERT_NE(site->ControlWidget(), nullptr);
    EXPECT_EQ(Grid(), nullptr);
    auto screen = As<IOrvReportOnScreen>();
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 0}));
    for (_E_REPORT_COMMAND c : {RC_DELETE, RC_ADD, RC_EDIT}) EXPECT_NE(screen->SendCommand(c), S_OK) << c;
    EXPECT_EQ(screen->SendCommand(RC_DELETE), E_FAIL);
    EXPECT_EQ(screen->Update(nullptr), E_FAIL);
}

// A patient with no diary records.
class EmptyDiaryControl : public DiaryDataControl {
protected:
    static void SetUpTestSuite()
    {
        empty = new beacon::testing::FixturePatient(beacon::testing::FixturePatient::Diary::None);
    }
    static void TearDownTestSuite()
    {
        delete empty;
        empty = nullptr;
    }
    void TearDown() override {} // nothing is changed in the empty patient
    static beacon::testing::FixturePatient* empty;
};

beacon::testing::FixturePatient* EmptyDiaryControl::empty = nullptr;

TEST_F(EmptyDiaryControl, ARangeInsteadOfAllWithNoRecordsIsTodayToToday)
{
    site = new ui::ControlSite(&view, kReportControlId);
    site->setGeometry(0, 0, 900, 600);
    site->show();
    ASSERT_EQ(site->Create(kDiaryData), S_OK);
    ASSERT_EQ(As<IOrvReport>()->put_MetaPatient(empty->Patient()), S_OK);
    auto settings = As<IOrvReportSettings>();
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    ASSERT_EQ(settings->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_ALL);
    QWidget* group = site->ControlWidget()->findChild<QWidget*>("213");
    ASSERT_NE(group, nullptr);
    // The group tells its control that the range changed to a custom one.
    ASSERT_EQ(settings->PutDateRange(DATERANGE_RANGE, 45000, 45001), S_OK);
    ui::NotifyParent(group, 213, 4);
    ASSERT_EQ(settings->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_RANGE);
    const DATE today = std::floor(platform::sys::Now());
    EXPECT_EQ(std::floor(start), today);
    EXPECT_EQ(std::floor(end), today);
}

} // namespace
