// The diary-data control from the module as a report view hosts it, on the
// fixture patient offscreen: registration, the contract before and after
// its window exists, command states by selection, deleting with its
// question, and the settings the view stores.
#include "VelGridReports/VelGridReports.h"
#include "reports/grid/tests/ReportView.h"
#include "common/grids/CDailyDiaryMeasGridWnd.h"
#include "data/patient/diary/CDiaryDataRs.h"

#include "platform/com/Activation.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Notifications.h"
#include "platform/sys/COleDateTime.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"
#include "PelControls/PelControlsIds.h"
#include "platform/sys/Library.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/CView.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"
#include "testing/FixturePatient.h"
#include "testing/KeyAnswers.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"
#include "testing/ServerRegistrationChecks.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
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

// The class id as text, the form that ControlSite::Create and the registry path need. Where a
// binary id is taken, the tests use CLSID_DiaryData for the same class.
const std::string kDiaryData = "{406D74A4-1F5D-11D4-A1DA-00E0291C5B71}";
constexpr std::uint32_t kConfirmDelete = 0x4F2F0005;

using grid_report_testing::kReportControlId;
using grid_report_testing::ModulePath;
using grid_report_testing::View;

// Base classes are built in the order listed and before any member, so the widget application
// exists by the time the fixture's view, itself a widget, is constructed.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// One patient is shared by the whole suite, while the framework builds a new fixture object, and
// so a new view, for each test. SetUp registers the modules and shows the view; a test then calls
// Host to get a control with a window, or creates the bare class to see it without one. The
// helpers find parts of the hosted screen or read the patient's store directly, past the control.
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
            // Static, so a module is loaded once and stays loaded across tests. The first lookup
            // of a name creates an empty Library, which is why IsLoaded is asked before loading.
            static std::map<std::string, platform::sys::Library> loaded;
            platform::sys::Library& library = loaded[module];
            if (!library.IsLoaded()) {
                ASSERT_EQ(library.Load(ModulePath(module)), 0u) << library.ErrorText();
            }
            // Registration is repeated for every test, not just at load, because one test of this
            // suite unregisters VelGridReports.so and the next one needs its classes back.
            ASSERT_EQ(library.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK) << module;
        }
        // The ambient values are in place before a site is created in the view, so the control can
        // already ask for them while it is being made.
        view.ambients[ui::DISPID_AMBIENT_LOCALEID] = com::Variant(LONG(1033));
        view.ambients[ui::DISPID_AMBIENT_PALETTE] = com::Variant(LONG(0));
        view.ambients[ui::DISPID_AMBIENT_BACKCOLOR] = com::Variant(LONG(0x00C0C0C0));
        view.resize(900, 600);
        view.show();
    }
    // The patient is shared, so it is opened again after each test. Later tests count on the
    // fixture's own records, as CommandsFollowTheSelection does when it compares the row count
    // with Readings().
    void TearDown() override { ASSERT_EQ(fixture->Patient()->Open(fixture->PatientId()), S_OK); }

    // The control in a site of the view, given the patient.
    ui::ControlSite& Host()
    {
        // The view owns the site through the widget parent and this pointer only refers to it. A
        // test that hosts twice deletes the first site itself, or the old screen would stay in the
        // view beside the new one.
        site = new ui::ControlSite(&view, kReportControlId);
        site->setGeometry(0, 0, 900, 600);
        site->show();
        // The checks here are EXPECT, not ASSERT: an ASSERT leaves with a plain return, which a
        // function with a result cannot do. The caller's own checks have to stop a test whose
        // screen is missing.
        EXPECT_EQ(site->Create(kDiaryData), S_OK);
        com::ComPtr<IOrvReport> report = As<IOrvReport>();
        EXPECT_TRUE(report);
        if (report) {
            EXPECT_EQ(report->put_MetaPatient(fixture->Patient()), S_OK);
        }
        return *site;
    }
    // Asks the hosted control for an interface. The result is an empty pointer when there is no
    // site, no control or no such interface, since the HRESULT is dropped and only the pointer
    // tells.
    template <class I>
    com::ComPtr<I> As() const
    {
        com::ComPtr<I> itf;
        if (site && site->Control()) site->Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }
    // Finds the grid by its object name, the control id as text. It answers null when the window
    // or the child is absent, which the failed set-up test relies on. The cast is unchecked, so
    // "105" must stay the name of a CDailyDiaryMeasGridWnd.
    CDailyDiaryMeasGridWnd* Grid() const
    {
        QWidget* window = site->ControlWidget();
        return window ? static_cast<CDailyDiaryMeasGridWnd*>(window->findChild<QWidget*>("105")) : nullptr;
    }
    // The screen's date-range group.
    QWidget* Group() const
    {
        QWidget* window = site->ControlWidget();
        return window ? window->findChild<QWidget*>("213") : nullptr;
    }
    // The states in the order add, edit, delete, the order of the tests' tables. Each starts at
    // -1, so an answer that was never written differs from both 0 and 1.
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
    // Taken from the patient, not from the control, so the checks see what is stored and not what
    // the screen believes.
    com::ComPtr<IDiaryData> Diary()
    {
        com::ComPtr<IDiaryData> diary;
        EXPECT_EQ(fixture->Patient()->QueryInterface(IDiaryData::Iid, diary.ReleaseAndGetVoidAddress()), S_OK);
        return diary;
    }
    // The stored record `index` of all records (newest first), as the store reads it.
    bool ReadStored(long index, _S_DIARY_DATA& record)
    {
        DATE start = 0, end = 0;
        com::ComPtr<IUnknown> set;
        if (Diary()->GetRecordset(DATERANGE_ALL, &start, &end, set.ReleaseAndGetAddressOf()) != S_OK) return false;
        MetaPatient::CDiaryDataRs row;
        platform::db::RecordBinding binding = row.Binding();
        std::shared_ptr<platform::db::Recordset> rows = platform::db::recordsetOf(set.Get());
        // The row is bound before the moves because Record() is read after them and must give the
        // record moved to. The move counts from the first record: index 0 stays there, index 3
        // reaches the fourth. An index past the end gives false.
        rows->bind(binding);
        rows->moveFirst();
        rows->move(index);
        if (rows->eof()) return false;
        record = row.Record();
        // The recordset writes through a binding to the local row, so the two are parted before
        // row goes out of scope; the caller already has its copy.
        rows->unbind();
        return true;
    }
    // Counts over the whole diary, whatever range the screen shows. It answers -1 when no
    // recordset came back, which cannot be taken for an empty diary.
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
    // Destroying the view at the end of a test also destroys the site in it. The tests read
    // view.changed for the change notices the control sent.
    View view;
    ui::ControlSite* site = nullptr; // owned by the view
};

beacon::testing::FixturePatient* DiaryDataControl::fixture = nullptr;

// Reads back what SetUp's registration wrote, then unregisters and looks for what is left. The
// order matters: all checks of registered keys must come before the unregistering call.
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
    beacon::testing::ExpectInterfaceMap(CLSID_DiaryData,
                                        {IDispatch::Iid, IOrvReport::Iid, IOrvReportOnScreen::Iid, IOrvReportPrinted::Iid,
                                         IOrvReportSettings::Iid, ILocale::Iid, IConnectionPointContainer::Iid},
                                        {});
    // A second Library object for the module that SetUp already holds loaded; it serves to reach
    // the unregistering entry point.
    platform::sys::Library module;
    ASSERT_EQ(module.Load(ModulePath("VelGridReports.so")), 0u);
    ASSERT_EQ(module.Function<DllRegisterServerFn>("DllUnregisterServer")(), S_OK);
    beacon::testing::ExpectUnregisteredClass(CLSID_DiaryData, "VelGridReports.DiaryData");
}

// The class is created without a site and so never gets a window. Questions about state still
// succeed with an empty answer, while anything that would act on the screen answers E_FAIL.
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
    // Filled with a wrong count and an unusable pointer, so the test passes only if the control
    // writes both fields. An untouched structure would still show 5 and 1.
    tagCAUUID pages{5, reinterpret_cast<GUID*>(1)};
    EXPECT_EQ(screen->GetReportSettingsPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 0u);
    EXPECT_EQ(pages.pElems, nullptr);
    EXPECT_EQ(screen->GetReportSettingsPages(nullptr), E_POINTER);
    EXPECT_EQ(screen->GetLegendElements(nullptr, nullptr), E_NOTIMPL);
    // Support is a fixed property of the command, unlike being enabled: add, edit and delete are
    // supported here although the loop above found them disabled for want of a window.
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

// A report view's print cycle over the control's IOrvReportPrinted.
class PrintingView : public ui::CView {
public:
    // The pointer is kept without a reference of its own, so the caller's ComPtr must outlive this
    // view. The overrides below only forward to it.
    explicit PrintingView(IOrvReportPrinted* report) : report_(report) {}
    // The answer of each forwarded step, in the order of the calls, for the test to go through
    // after the job.
    std::vector<HRESULT> results;

protected:
    // The view has nothing of its own to draw; the page content comes from the control through
    // OnPrint.
    void OnDraw(platform::gdi::CDC*) override {}
    // Whether the job goes on is read from the control's flag, not from its HRESULT. The two can
    // disagree: a control without a window fails and still sets the flag to 1, so the failure
    // shows up only in results.
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override
    {
        std::int32_t go = 0;
        results.push_back(report_->PreparePrinting(&go, reinterpret_cast<std::intptr_t>(info)));
        return go != 0;
    }
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        Check(report_->BeginPrinting(Address(dc), Address(info)), info);
    }
    void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        // The control's step takes part in print jobs only, so a call without print information is
        // not forwarded.
        if (info) Check(report_->PrepareDC(Address(dc), Address(info)), info);
    }
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        Check(report_->Print(Address(dc), Address(info)), info);
    }
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        // Recorded without Check, because the job is over and there is no further page to hold
        // back.
        results.push_back(report_->EndPrinting(Address(dc), Address(info)));
    }

private:
    // The interface carries both pointers as integers and the control casts them back to CDC* and
    // CPrintInfo*. The argument must therefore have exactly that static type, since no conversion
    // between classes can happen on the way.
    template <class T>
    static std::intptr_t Address(T* object) { return reinterpret_cast<std::intptr_t>(object); }
    // A failure stops the job, as a report view does.
    void Check(HRESULT hr, platform::print::CPrintInfo* info)
    {
        // The answer is noted before the job is stopped, so the failing step is in results as
        // well.
        results.push_back(hr);
        if (FAILED(hr)) info->m_bContinuePrinting = false;
    }
    IOrvReportPrinted* report_;
};

// First shows that a control without a window refuses to print, then prints a hosted one to a PDF
// and reads the words back from the file.
TEST_F(DiaryDataControl, ItPrintsItsRecordsThroughTheReportViewsCycle)
{
    com::ComPtr<IOrvReportPrinted> early;
    ASSERT_EQ(CoCreateInstance(CLSID_DiaryData, nullptr, CLSCTX_INPROC_SERVER, IOrvReportPrinted::Iid,
                               early.ReleaseAndGetVoidAddress()),
              S_OK);
    std::int32_t go = 0;
    // Print information of 0 does no harm here: the readiness check answers before the value is
    // used. The null flag below is refused even earlier, with E_POINTER.
    EXPECT_EQ(early->PreparePrinting(&go, 0), E_FAIL); // before the window
    EXPECT_EQ(go, 1);
    EXPECT_EQ(early->PreparePrinting(nullptr, 0), E_POINTER);

    Host();
    com::ComPtr<IOrvReportPrinted> printed = As<IOrvReportPrinted>();
    ASSERT_TRUE(printed);
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("diary.pdf");
    PrintingView printing(printed.Get());
    platform::print::CPrintInfo info;
    info.PrintToPdf(pdf.c_str(), 600);
    // The job calls the view's overrides, and through them the control's five steps. The outcome
    // alone would not show which step failed, so the collected answers are checked one by one as
    // well.
    const platform::print::PrintResult result = platform::print::RunPrintJob(printing, info);
    ASSERT_EQ(result.outcome, platform::print::PrintOutcome::Printed) << result.message;
    for (HRESULT hr : printing.results) EXPECT_EQ(hr, S_OK);
    const std::vector<beacon::testing::PdfWord> words = beacon::testing::PdfWords(pdf);
    // The grid's header row on every page.
    long headers = std::count_if(words.begin(), words.end(), [](const auto& w) { return w.text == "Glucose"; });
    // One heading word per page is expected, so three pages must give exactly three. The
    // comparison holds only as long as "Glucose" is printed nowhere but in the header row.
    EXPECT_EQ(headers, result.pagesPrinted);
    EXPECT_GE(result.pagesPrinted, 1);
    // The grid that printed is the dialog's hidden item 106; the screen's grid shows.
    QWidget* hidden = site->ControlWidget()->findChild<QWidget*>("106");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_TRUE(Grid()->isVisible());
}

// The settings work on a bare control, with neither window nor patient. A range of NONE with zero
// dates is accepted and reads back as ALL.
TEST_F(DiaryDataControl, SettingsOfferAllAndARangeAndTakeAStandInsZerosAsAll)
{
    com::ComPtr<IOrvReportSettings> settings;
    ASSERT_EQ(CoCreateInstance(CLSID_DiaryData, nullptr, CLSCTX_INPROC_SERVER, IOrvReportSettings::Iid,
                                    settings.ReleaseAndGetVoidAddress()),
              S_OK);
    _E_DATE_RANGE* ranges = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(settings->get_DateRangeList(&ranges, &count), S_OK);
    // The control allocates the list and the caller frees it with CoTaskMemFree. The vector copies
    // the count elements first, so nothing refers to the list after it is freed.
    EXPECT_EQ(std::vector<_E_DATE_RANGE>(ranges, ranges + count),
              (std::vector<_E_DATE_RANGE>{DATERANGE_ALL, DATERANGE_RANGE}));
    CoTaskMemFree(ranges);
    EXPECT_EQ(settings->get_DateRangeList(nullptr, &count), E_POINTER);
    ASSERT_EQ(settings->PutDateRange(DATERANGE_NONE, 0, 0), S_OK);
    _E_DATE_RANGE range = DATERANGE_NONE;
    DATE start = 1, end = 1;
    ASSERT_EQ(settings->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_ALL);
    // The rest of the settings interface does not apply to this report: reading and writing are
    // refused alike with E_NOTIMPL.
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

// For each selection the same three states must appear in three places: the command interface, the
// buttons and the grid's menu.
TEST_F(DiaryDataControl, CommandsFollowTheSelection)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRowCount(), fixture->Readings());
    // Adding needs no selection, deleting takes one or more records, and editing works on exactly
    // one, so two selected rows turn only editing off.
    const struct {
        std::vector<long> rows;
        std::vector<int> enabled; // add, edit, delete
    } cases[] = {
        {{}, {1, 0, 0}},
        {{3}, {1, 1, 1}},
        {{3, 5}, {1, 0, 1}},
    };
    for (const auto& c : cases) {
        grid->ClearSelection(true);
        // The qualified name calls the base grid's own SelectRow, past any version of it in a
        // derived class. Calls add up: for {3, 5} both rows end up selected.
        for (long row : c.rows) grid->platform::grid::GridWnd::SelectRow(row, true);
        // Sent by hand, so the screen has heard of the new selection before its states are read.
        ui::NotifyParent(grid, 105, 0); // the grid's notice of a changed selection
        EXPECT_EQ(Enabled(), c.enabled) << c.rows.size();
        for (int i = 0; i < 3; ++i) {
            // The ids 1117, 1118 and 1119 follow the order add, edit, delete, so i selects the
            // button and its expected state alike.
            ui::ControlSite* button = site->ControlWidget()->findChild<ui::ControlSite*>(QString::number(1117 + i));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->isEnabled(), c.enabled[i] == 1) << 1117 + i << " with " << c.rows.size();
            // The host widget and the control inside it each have an enabled state, and both must
            // follow the selection. A value that is not a VT_BOOL counts as disabled here.
            const com::Variant enabled = button->Driver().Get(PelControlsLib::PelStockDisp::Enabled);
            EXPECT_EQ(enabled.vt == VT_BOOL && enabled.boolVal != VARIANT_FALSE, c.enabled[i] == 1) << 1117 + i;
        }
        // The grid's menu: the same states; editing, when possible, is its default.
        QMenu* menu = grid->GetContextSubMenu();
        ASSERT_NE(menu, nullptr);
        // An ASSERT, because the loop below indexes three actions and must not run on a shorter
        // menu.
        ASSERT_EQ(menu->actions().size(), 3);
        for (int i = 0; i < 3; ++i) {
            QAction* item = menu->actions()[i];
            EXPECT_EQ(ui::CommandId(item), 0x8000u + i);
            EXPECT_EQ(item->isEnabled(), c.enabled[i] == 1) << i << " with " << c.rows.size();
        }
        // With nothing or several rows selected, editing is not possible and the menu must have no
        // default at all, not fall back on another command.
        EXPECT_EQ(menu->defaultAction(), c.enabled[1] ? menu->actions()[1] : nullptr) << c.rows.size();
    }
}

// A command chosen in the grid's menu reaches the screen as the grid's
// WM_COMMAND and runs as the button would.
TEST_F(DiaryDataControl, TheGridsMenuRunsTheCommands)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    grid->ClearSelection(true);
    // One row is selected so that all three commands are enabled; without it, edit and delete
    // would have nothing to run on.
    grid->platform::grid::GridWnd::SelectRow(2, true);
    ui::NotifyParent(grid, 105, 0);
    const long before = StoredRecords();
    // Adding and editing open the same dialog, 6002, while deleting shows just its question.
    const struct {
        unsigned command;
        std::vector<std::uint32_t> dialogs;
    } cases[] = {{0x8000, {6002}}, {0x8001, {6002}}, {0x8002, {kConfirmDelete}}};
    for (const auto& c : cases) {
        ui::ScopedModalAnswers answers;
        // Every run is refused, which is why the record count and the list of notices must be
        // unchanged after the loop.
        answers->Push(ui::ModalAnswers::EndWith(c.command == 0x8002 ? 5 : 2)); // No, Cancel
        // The command is posted, not sent, so it runs only when the events are processed. The
        // prepared answer has to be in place before that and stay until the dialog has closed.
        ui::PostMessage(ui::WindowHandle(site->ControlWidget()), CGridWnd::kCommandMessage, c.command, 0);
        QApplication::processEvents();
        EXPECT_EQ(answers->RunIds(), c.dialogs) << c.command;
    }
    EXPECT_EQ(StoredRecords(), before);
    EXPECT_TRUE(view.changed.empty());
}

// The record dialog as the user fills it in: the fields by control id.
ui::ControlSite* Field(QDialog& dialog, int id) { return dialog.findChild<ui::ControlSite*>(QString::number(id)); }

// Fills the record dialog's date and time, reading and carbohydrates (what
// is given) and presses Store, or Cancel.
ui::ModalAnswers::Answer FillRecord(DATE when, const char* bg, const char* carbs, bool store = true)
{
    // The returned function runs later, when the dialog is open. It copies the pointers bg and
    // carbs, not their text, so the strings must live that long, as the literals used here do. A
    // date of 0 or a null text leaves that field as the dialog filled it, so an edit can change
    // one value alone.
    return [=](QDialog& dialog) {
        if (when != 0) {
            // Date and time are separate controls, each filled part by part. For 30 December 2024,
            // 03:17 the first gets 2024, 12 and 30, the second 3 and 17; seconds are not entered.
            const COleDateTime at(when);
            const com::DispatchDriver date = Field(dialog, 1071)->Driver();
            date.Put(PelControlsLib::PelDEditDisp::Year, com::Variant(LONG(at.GetYear())));
            date.Put(PelControlsLib::PelDEditDisp::Month, com::Variant(LONG(at.GetMonth())));
            date.Put(PelControlsLib::PelDEditDisp::Day, com::Variant(LONG(at.GetDay())));
            const com::DispatchDriver time = Field(dialog, 1055)->Driver();
            time.Put(PelControlsLib::PelDEditDisp::Hour, com::Variant(LONG(at.GetHour())));
            time.Put(PelControlsLib::PelDEditDisp::Minute, com::Variant(LONG(at.GetMinute())));
        }
        if (bg) Field(dialog, 1057)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, com::Variant(std::string(bg)));
        if (carbs)
            Field(dialog, 1078)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, com::Variant(std::string(carbs)));
        // A real click on the button, 1007 to store or 1005 to cancel, makes the dialog go through
        // its own closing steps. Ending it with a result code would skip them.
        QTest::mouseClick(Field(dialog, store ? 1007 : 1005)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    };
}

// Adding through the record dialog, as the add command runs it: what the
// store holds after it, whether the view heard of a change, and the added
// record selected.
TEST_F(DiaryDataControl, AddingStoresTheDialogsRecordAndSelectsIt)
{
    // The newest fixture reading: 30 December 2024, 23:00, 110 mg/dL.
    const DATE newest = platform::sys::MakeDate(2024, 12, 30, 23, 0, 0);
    // The same day at 03:17, a time without a record, so storing there must raise no question.
    const DATE free = platform::sys::MakeDate(2024, 12, 30, 3, 17, 0);
    struct Case {
        const char* name;
        DATE when;
        const char* bg;
        bool store;
        std::vector<int> answers; // to the questions after the dialog
        long added;
        std::vector<DISPID> notified;
    };
    // Replacing on Yes changes the diary without adding a row, hence 0 added but one notice. After
    // Cancel or No there is neither. The last two cases repeat the time and reading of a stored
    // record to bring about the clash.
    const Case cases[] = {
        {"AtAFreeTime", free, "123", true, {}, 1, {1}},
        {"Cancelled", free, "123", false, {}, 0, {}},
        {"TheSameReadingAtItsTimeReplacedOnYes", newest, "110", true, {4}, 0, {1}},
        {"TheSameReadingAtItsTimeKeptOnNo", newest, "110", true, {5}, 0, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a control of its own, so no selection or state carries over from the case
        // before.
        Host();
        const long before = StoredRecords();
        view.changed.clear();
        {
            ui::ScopedModalAnswers answers;
            answers->Push(FillRecord(c.when, c.bg, "17", c.store));
            // Answers are used in the order pushed: the first fills the record dialog, the next
            // goes to the overlap question that storing may raise.
            for (int answer : c.answers) answers->Push(ui::ModalAnswers::EndWith(answer));
            EXPECT_EQ(As<IOrvReportOnScreen>()->SendCommand(RC_ADD), S_OK) << c.name;
            std::vector<std::uint32_t> expected{6002};
            if (!c.answers.empty()) expected.push_back(0x4F2F0002);
            EXPECT_EQ(answers->RunIds(), expected) << c.name;
            EXPECT_EQ(answers->Unanswered(), 0u) << c.name;
        }
        EXPECT_EQ(StoredRecords(), before + c.added) << c.name;
        EXPECT_EQ(view.changed, c.notified) << c.name;
        // Turned into a std::string because comparing two char pointers would compare addresses,
        // not text.
        if (c.name == std::string("AtAFreeTime")) {
            // The view answers the notice with an update, as the program's views do.
            ASSERT_EQ(As<IOrvReportOnScreen>()->Update(nullptr), S_OK);
            std::vector<long> selected;
            Grid()->GetSelectedRecords(selected);
            ASSERT_EQ(selected.size(), 1u);
            // The store is asked where the new time stands. The selection must give that same
            // record index, not merely some one record.
            std::int32_t index = -1;
            ASSERT_EQ(Diary()->GetRecordIndex(free, &index), S_OK);
            EXPECT_EQ(selected[0], index);
        }
        delete site;
        // Cleared at once, because the helpers test this pointer to learn whether there is a
        // screen.
        site = nullptr;
        // Without reopening, the No case would meet the record that the Yes case had just stored
        // with 17 carbohydrates, the very record it is about to enter, and not the fixture's own.
        ASSERT_EQ(fixture->Patient()->Open(fixture->PatientId()), S_OK);
    }
}

// Editing the one selected record, from the command and from a double click.
TEST_F(DiaryDataControl, EditingChangesTheSelectedRecordOnly)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    const long before = StoredRecords();
    // Both rounds edit the same record, first by command and then by double click. The
    // carbohydrates differ, 33 and 44, so the second round cannot pass on what the first one
    // stored.
    for (bool doubleClick : {false, true}) {
        view.changed.clear();
        grid->ClearSelection(true);
        // Rows count one higher than records: row 4 shows record 3, the index used in the checks
        // below.
        grid->platform::grid::GridWnd::SelectRow(4, true);
        ui::NotifyParent(grid, 105, 0);
        const char* carbs = doubleClick ? "44" : "33";
        {
            ui::ScopedModalAnswers answers;
            // Date and reading stay as they are, so the record keeps its place and can be found
            // again at index 3.
            answers->Push(FillRecord(0, nullptr, carbs));
            // The notice's last argument tells a double click, 1, from a changed selection, 0. The
            // double click has no result to check, so its effect is judged by the dialog it
            // opened.
            if (doubleClick)
                ui::NotifyParent(grid, 105, 1);
            else
                EXPECT_EQ(As<IOrvReportOnScreen>()->SendCommand(RC_EDIT), S_OK);
            EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{6002});
        }
        EXPECT_EQ(view.changed, std::vector<DISPID>{1}) << doubleClick;
        EXPECT_EQ(StoredRecords(), before);
        _S_DIARY_DATA stored{};
        ASSERT_TRUE(ReadStored(3, stored));
        EXPECT_EQ(stored.dCarbValue, std::atof(carbs)) << doubleClick;
        std::vector<long> selected;
        // The selection has to survive the edit, still on the same record.
        grid->GetSelectedRecords(selected);
        EXPECT_EQ(selected, std::vector<long>{3});
    }
    // Cancelling changes nothing and tells nothing.
    view.changed.clear();
    {
        ui::ScopedModalAnswers answers;
        // 55 is typed but Cancel pressed, so the record must still hold the 44 of the double-click
        // round.
        answers->Push(FillRecord(0, nullptr, "55", false));
        EXPECT_EQ(As<IOrvReportOnScreen>()->SendCommand(RC_EDIT), S_OK);
    }
    EXPECT_TRUE(view.changed.empty());
    _S_DIARY_DATA stored{};
    ASSERT_TRUE(ReadStored(3, stored));
    EXPECT_EQ(stored.dCarbValue, 44);
}

// The cases run in order on one diary. Both refusals come first and must leave the count alone;
// Yes comes last and removes two records with a single notice.
TEST_F(DiaryDataControl, DeletingAsksFirstAndChangesOnlyWhatWasSelected)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    const long before = StoredRecords();
    constexpr int kEnterAlone = 0; // Enter on the button the question opens on: No
    const struct {
        int answer;
        long deleted;
        std::vector<DISPID> notified;
    } cases[] = {{5, 0, {}}, {kEnterAlone, 0, {}}, {4, 2, {1}}};
    auto screen = As<IOrvReportOnScreen>();
    // The count expected so far, carried from case to case: it stays at before for the two
    // refusals and ends at before minus 2.
    long expected = before;
    for (const auto& c : cases) {
        view.changed.clear();
        grid->ClearSelection(true);
        // Two rows that are not neighbours, so the selection is no single block.
        grid->platform::grid::GridWnd::SelectRow(2, true);
        grid->platform::grid::GridWnd::SelectRow(4, true);
        ui::NotifyParent(grid, 105, 0);
        ui::ScopedModalAnswers answers;
        answers->Push(c.answer == kEnterAlone ? beacon_testing::PressKey(Qt::Key_Return)
                                              : ui::ModalAnswers::EndWith(c.answer));
        EXPECT_EQ(screen->SendCommand(RC_DELETE), S_OK);
        // Stops the test if the question did not run, since the next line reads the first run.
        ASSERT_EQ(answers->RunIds(), std::vector<std::uint32_t>{kConfirmDelete});
        EXPECT_EQ(answers->Runs()[0].type, 0x103u); // Yes, No, No chosen
        EXPECT_EQ(answers->Unanswered(), 0u);
        expected -= c.deleted;
        EXPECT_EQ(StoredRecords(), expected) << c.answer;
        EXPECT_EQ(view.changed, c.notified) << c.answer;
    }
}

// Takes the patient away between selecting and deleting, so the command gets as far as the
// question and fails only on the delete itself.
TEST_F(DiaryDataControl, AFailedDeleteIsShownAndReportsNoChange)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    // SelectRecord takes a record index, not a grid row as SelectRow does.
    grid->SelectRecord(1);
    ui::NotifyParent(grid, 105, 0);
    // The patient goes: the store the delete needs is not there.
    ASSERT_EQ(As<IOrvReport>()->put_MetaPatient(nullptr), S_OK);
    // Emptied after the patient is removed, so a notice from that step would not count against the
    // delete.
    view.changed.clear();
    ui::ScopedModalAnswers answers;
    // Two answers: Yes to the delete question, then one that closes the message about the failure.
    answers->Push(ui::ModalAnswers::EndWith(4));
    answers->Push(ui::ModalAnswers::EndWith(3));
    // The command answers S_OK although the delete failed, because the user has already been told
    // by the message.
    EXPECT_EQ(As<IOrvReportOnScreen>()->SendCommand(RC_DELETE), S_OK);
    ASSERT_EQ(answers->RunIds(), (std::vector<std::uint32_t>{kConfirmDelete, 0x4F2F0034}));
    EXPECT_EQ(answers->Runs()[1].type, 0x20004u);
    EXPECT_TRUE(view.changed.empty());
}

// Checks the layout by relations between the parts, not by fixed positions, after making the
// screen smaller and then larger again.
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
        // The grid's left edge gives the margin that the other gaps are measured against, so the
        // test needs no number of its own for it.
        const int margin = grid->x();
        const QRect add = button("1117"), edit = button("1118"), del = button("1119");
        // QRect::right() is the last column inside the rectangle, left + width - 1, hence the + 1.
        // With a margin of 10 in a width of 600 the button must end at column 589.
        EXPECT_EQ(del.right() + 1 + margin, size.width()) << size.width();
        EXPECT_EQ(edit.right() + 1 + margin, del.left()) << size.width();
        EXPECT_EQ(add.right() + 1 + margin, edit.left()) << size.width();
        EXPECT_EQ(add.top(), del.top());
        EXPECT_EQ(edit.top(), del.top());
        EXPECT_EQ(grid->geometry().right() + 1 + margin, size.width()) << size.width();
        // The grid must stay above the buttons and still take more than half the height, which
        // rules out a layout that keeps clear of them by shrinking it to a strip.
        EXPECT_LT(grid->geometry().bottom(), del.top());
        EXPECT_GT(grid->height(), size.height() / 2);
    }
}

// Nothing on the screen overlaps another part: the date-range group (with
// every box it shows), the grid and the three buttons, at each size.
TEST_F(DiaryDataControl, TheGroupTheGridAndTheButtonsNeverOverlap)
{
    Host();
    QWidget* group = Group();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_TRUE(group && grid);
    auto button = [this](const char* id) { return site->ControlWidget()->findChild<ui::ControlSite*>(id)->geometry(); };
    for (QSize size : {QSize(600, 400), QSize(800, 600), QSize(900, 600)}) {
        site->resize(size);
        QApplication::processEvents();
        // The group's children may reach beyond its own frame, so its area is joined with theirs.
        // childrenRect is in the group's coordinates and leaves out hidden children; moving it by
        // the group's position makes it comparable with the other parts.
        const std::pair<const char*, QRect> parts[] = {
            {"group", QRect(group->pos(), group->size()).united(group->childrenRect().translated(group->pos()))},
            {"grid", grid->geometry()},
            {"add", button("1117")},
            {"edit", button("1118")},
            {"delete", button("1119")},
        };
        // Compares each pair once, ten pairs for five parts. Parts that merely touch do not
        // intersect.
        for (std::size_t i = 0; i < std::size(parts); ++i)
            for (std::size_t j = i + 1; j < std::size(parts); ++j)
                EXPECT_FALSE(parts[i].second.intersects(parts[j].second))
                    << size.width() << "x" << size.height() << ": " << parts[i].first << " " << parts[j].first;
    }
}

// The buttons show their words from the screen's texts, never their ids.
TEST_F(DiaryDataControl, ButtonsShowTheirWords)
{
    Host();
    QWidget* screen = site->ControlWidget();
    // The ampersand marks the letter used as access key and is part of the stored caption.
    const std::pair<const char*, const char*> buttons[] = {{"1117", "&Add..."}, {"1118", "&Edit..."},
                                                           {"1119", "&Delete"}};
    for (const auto& [id, words] : buttons) {
        auto* button = screen->findChild<ui::ControlSite*>(id);
        ASSERT_NE(button, nullptr) << id;
        const com::Variant caption = button->Driver().Get(PelControlsLib::PelStockDisp::Caption);
        // The type is checked first because bstrVal holds a string only in a VT_BSTR variant.
        ASSERT_EQ(caption.vt, VT_BSTR) << id;
        EXPECT_EQ(com::BstrToUtf8(caption.bstrVal), words) << id;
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
        // Records become rows by adding one: {2, 3, 4} selects rows 3, 4 and 5, and
        // GetSelectedRecords must give 2, 3 and 4 back after the update.
        for (long record : c.records) grid->platform::grid::GridWnd::SelectRow(record + 1, true);
        _S_REPORT_HINT hint{1, 0};
        ASSERT_EQ(As<IOrvReportOnScreen>()->Update(&hint), S_OK);
        std::vector<long> selected;
        grid->GetSelectedRecords(selected);
        // The order in which the grid lists its selection is not part of the test, so it is sorted
        // before comparing.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.records);
    }
}

// A key the screen does not take travels up to its parents, where a QDialog presses its default
// button on Enter. The count of presses shows whether the grid kept the key.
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
    // Made here and not by Host, because its parent must be the dialog. The dialog is local and
    // takes the site with it at the end of the test, so site must not be used after that.
    site = new ui::ControlSite(&dialog, kReportControlId);
    site->setGeometry(0, 0, 900, 600);
    ASSERT_EQ(site->Create(kDiaryData), S_OK);
    ASSERT_EQ(As<IOrvReport>()->put_MetaPatient(fixture->Patient()), S_OK);
    dialog.show();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    grid->View().setFocus();
    QApplication::processEvents();
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(dialog.isVisible());
}

// Where Tab and Shift+Tab take the focus between the grid, the date-range
// group (with all records chosen its only stop is the range list) and the
// buttons, with and without selected rows; and the screen's own focus.
TEST_F(DiaryDataControl, TabAndShiftTabMoveBetweenGridGroupAndButtons)
{
    Host();
    CDailyDiaryMeasGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    QWidget* screen = site->ControlWidget();
    QWidget* group = Group();
    ASSERT_NE(group, nullptr);
    ui::ControlSite* rangeList = nullptr;
    // The range list is looked up by its control id among the group's sites; the ASSERT below
    // stops the test if none has it.
    for (ui::ControlSite* control : group->findChildren<ui::ControlSite*>())
        if (control->ControlId() == 202) rangeList = control;
    ASSERT_NE(rangeList, nullptr);
    auto button = [&](int id) { return screen->findChild<ui::ControlSite*>(QString::number(id)); };
    enum Part { kGrid, kRangeList, kAdd, kEdit, kDelete };
    // These are the widgets inside the sites, since they are what QApplication::focusWidget()
    // gives when a part has the focus.
    const std::map<Part, QWidget*> parts = {{kGrid, &grid->View()}, {kRangeList, rangeList->ControlWidget()},
                                            {kAdd, button(1117)->ControlWidget()},
                                            {kEdit, button(1118)->ControlWidget()},
                                            {kDelete, button(1119)->ControlWidget()}};
    // The grid is a stop only while a row is selected. Without a selection edit and delete are
    // disabled, so going back from the range list ends at add; with one row it ends at delete, the
    // last button.
    const struct {
        const char* name;
        bool selected; // one row
        Part from;
        bool back;
        Part to;
    } cases[] = {
        {"BackFromTheGrid", true, kGrid, true, kRangeList},
        {"BackFromAddToTheSelection", true, kAdd, true, kGrid},
        {"BackFromAddWithoutSelection", false, kAdd, true, kRangeList},
        {"OnFromTheGroupToTheSelection", true, kRangeList, false, kGrid},
        {"OnFromTheGroupWithoutSelection", false, kRangeList, false, kAdd},
        {"BackFromTheGroupToDelete", true, kRangeList, true, kDelete},
        {"BackFromTheGroupWithoutSelection", false, kRangeList, true, kAdd},
    };
    // A widget gets the keyboard focus only in the active window.
    view.activateWindow();
    for (const auto& c : cases) {
        grid->ClearSelection(true);
        if (c.selected) grid->platform::grid::GridWnd::SelectRow(3, true);
        // Must come before the focus is set: it lets the buttons follow the selection, and a
        // disabled button could not take the focus.
        ui::NotifyParent(grid, 105, 0);
        parts.at(c.from)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), parts.at(c.from)) << c.name;
        // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier.
        QTest::keyClick(QApplication::focusWidget(), c.back ? Qt::Key_Backtab : Qt::Key_Tab,
                        c.back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), parts.at(c.to)) << c.name;
    }
    // The screen taking the focus hands it to the group.
    parts.at(kGrid)->setFocus();
    screen->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), parts.at(kRangeList));
}

// The control must cope with a window whose contents are absent: creating it and giving it a
// patient still succeed, but each command is refused and none is enabled.
TEST_F(DiaryDataControl, AScreenWhoseSetUpFailedRunsNoCommandOnPartsItLacks)
{
    // Without the system data store the model cannot start: the screen's
    // window exists, but its grid and group were never made.
    platform::sys::Library systemStore;
    ASSERT_EQ(systemStore.Load(ModulePath("VelOrviaData.so")), 0u);
    // With the server unregistered, the control cannot create the system data store while its
    // screen is being set up.
    ASSERT_EQ(systemStore.Function<DllRegisterServerFn>("DllUnregisterServer")(), S_OK);
    site = new ui::ControlSite(&view, kReportControlId);
    site->setGeometry(0, 0, 900, 600);
    site->show();
    EXPECT_EQ(site->Create(kDiaryData), S_OK);
    // Registered again right after the creation, since other tests need the store. Only EXPECT
    // checks stand between, so a failed one cannot end the test before this line.
    ASSERT_EQ(systemStore.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
    EXPECT_EQ(As<IOrvReport>()->put_MetaPatient(fixture->Patient()), S_OK);
    ASSERT_NE(site->ControlWidget(), nullptr);
    EXPECT_EQ(Grid(), nullptr);
    auto screen = As<IOrvReportOnScreen>();
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 0}));
    // The commands are sent although they are disabled, because SendCommand must refuse by itself
    // and not rely on the caller asking CommandEnabled first.
    for (_E_REPORT_COMMAND c : {RC_DELETE, RC_ADD, RC_EDIT}) EXPECT_NE(screen->SendCommand(c), S_OK) << c;
    EXPECT_EQ(screen->SendCommand(RC_DELETE), E_FAIL);
    EXPECT_EQ(screen->Update(nullptr), E_FAIL);
}

// A patient with no diary records.
class EmptyDiaryControl : public DiaryDataControl {
protected:
    // Hides the base suite's function of the same name, so the shared fixture is not made for this
    // suite and stays null. Host, Diary, ReadStored and StoredRecords all go through fixture and
    // cannot be used here, nor can the base TearDown, which is replaced below.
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

// A custom range normally has records to take its dates from; here there are none, and both ends
// must fall on the current day.
TEST_F(EmptyDiaryControl, ARangeInsteadOfAllWithNoRecordsIsTodayToToday)
{
    // The steps of Host written out, with the empty patient in place of the shared one.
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
    // Sent as the group would send it, with its id 213. The dates 45000 and 45001 put just before
    // must not survive it.
    ui::NotifyParent(group, 213, 4);
    ASSERT_EQ(settings->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_RANGE);
    // A DATE counts days, with the time of day as its fraction, so rounding down compares days
    // alone: 45000.75 and 45000.25 both become 45000.
    const DATE today = std::floor(platform::sys::Now());
    EXPECT_EQ(std::floor(start), today);
    EXPECT_EQ(std::floor(end), today);
}

} // namespace
