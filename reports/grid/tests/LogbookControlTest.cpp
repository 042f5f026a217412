// The logbook control from the module as a report view hosts it, on the
// fixture patient offscreen: registration, readiness, the settings it takes
// and notifies, the hints that rebuild it, its page and its scroll commands.
#include "VelGridReports/VelGridReports.h"
#include "reports/grid/tests/ReportView.h"
#include "reports/grid/src/CLogbookReportGridWnd.h"

#include "platform/com/Activation.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "platform/sys/Library.h"
#include "platform/ui/CView.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/ServerRegistrationChecks.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
namespace com = platform::com;
namespace ui = platform::ui;

namespace {

// The brace form is what ControlSite::Create takes in Host. Tests that need a bare object without
// a window pass CLSID_CoReportLogbook to CoCreateInstance instead.
const std::string kLogbook = "{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}";
// The top bit is set, so FAILED() holds for it, and the cast is needed because the value does not
// fit a signed 32-bit HRESULT. The tests expect this one code both for a missing locale and for a
// missing window.
constexpr HRESULT kNotReady = static_cast<HRESULT>(0xCFAF0005u);
// A DATE counts whole days, so tests reach later days by adding to it: kMonday + 2 is Wednesday 3
// January.
constexpr double kMonday = beacon::testing::FixturePatient::kFirstDay; // 1 January 2024

using grid_report_testing::kReportControlId;
using grid_report_testing::ModulePath;
using grid_report_testing::View;

// This is a base class and not a member because bases are constructed first. The View member is a
// widget, and Qt needs the application object before the first widget is built.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// The patient is shared by the whole suite, while the view and its site are new for each test.
// SetUp registers the classes and fills the ambients, then a test calls Host, or makes its own
// site, before it uses As or Grid.
class LogbookControl : private WidgetApplicationFirst, public ::testing::Test {
protected:
    // GoogleTest runs this once per suite name. BlankLogbookControl is an alias of this class but
    // a suite of its own, so the pointer is filled again for it after the first suite has deleted
    // its patient.
    static void SetUpTestSuite() { fixture = new beacon::testing::FixturePatient(); }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    void SetUp() override
    {
        // Static, so the module is loaded once and stays loaded between tests. If the load failed,
        // IsLoaded() is still false and the next test tries again.
        static platform::sys::Library module;
        if (!module.IsLoaded()) {
            ASSERT_EQ(module.Load(ModulePath("VelGridReports.so")), 0u) << module.ErrorText();
        }
        // Registration has to come before a test creates a class by its CLSID. A failed assertion
        // here or above ends SetUp, and GoogleTest then skips the test body.
        ASSERT_EQ(module.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
        // The ambients are set before any site creates a control. Host never calls SetLocale, so
        // this 1033, US English, is the only locale the fixture offers a hosted control.
        view.ambients[ui::DISPID_AMBIENT_LOCALEID] = com::Variant(LONG(1033));
        view.ambients[ui::DISPID_AMBIENT_PALETTE] = com::Variant(LONG(0));
        view.ambients[ui::DISPID_AMBIENT_BACKCOLOR] = com::Variant(LONG(0x00C0C0C0));
        view.resize(900, 600);
        view.show();
    }
    // PutHighTarget changes the patient that the suite shares. Reopening it returns to the saved
    // state, so a high target of 100 left by one test does not reach the next. The view and its
    // control still exist at this point, since members are destroyed after TearDown.
    void TearDown() override { ASSERT_EQ(fixture->Patient()->Open(fixture->PatientId()), S_OK); }

    // The control in a site of the view, given the patient and the range of `days` from Monday.
    void Host(int days)
    {
        site = new ui::ControlSite(&view, kReportControlId);
        site->setGeometry(0, 0, 900, 600);
        site->show();
        ASSERT_EQ(site->Create(kLogbook), S_OK);
        ASSERT_EQ(As<IOrvReport>()->put_MetaPatient(fixture->Patient()), S_OK);
        // Both ends of the range are included, hence the - 1: Host(7) asks for kMonday to kMonday
        // + 6, and Host(1) has the same day at both ends.
        ASSERT_EQ(As<IOrvReportSettings>()->PutDateRange(DATERANGE_RANGE, kMonday, kMonday + days - 1), S_OK);
        // Whatever the calls above notified is dropped, so a test sees only the changes it causes
        // itself.
        view.changed.clear();
    }
    // The QueryInterface result is not returned: without a site, a control or the interface, the
    // pointer comes back null. Callers use it at once, so the control must have been created
    // first.
    template <class I>
    com::ComPtr<I> As() const
    {
        com::ComPtr<I> itf;
        if (site && site->Control()) site->Control()->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }
    // Looks up the grid by its object name inside the control's widget. The cast is unchecked, so
    // the name "1000" must stay that of the logbook grid. Null means no widget or no such child;
    // site itself must already be set.
    CLogbookReportGridWnd* Grid() const
    {
        QWidget* window = site->ControlWidget();
        return window ? static_cast<CLogbookReportGridWnd*>(window->findChild<QWidget*>("1000")) : nullptr;
    }
    // Only the patient's goal changes here; a hosted grid is told separately through Update. The
    // other two values stay fixed, so calls differ in the high target alone.
    void PutHighTarget(double high)
    {
        com::ComPtr<IPersonalGoals> goals;
        ASSERT_EQ(fixture->Patient()->QueryInterface(IPersonalGoals::Iid, goals.ReleaseAndGetVoidAddress()), S_OK);
        _S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, high, 70, 50};
        ASSERT_EQ(goals->PutTarget(&target), S_OK);
    }
    // Takes ownership of the string and frees it. The caller's variable must not be read again
    // until another getter has filled it.
    static std::string Text(BSTR text)
    {
        std::string utf8 = com::BstrToUtf8(text);
        SysFreeString(text);
        return utf8;
    }

    static beacon::testing::FixturePatient* fixture;
    View view;
    ui::ControlSite* site = nullptr; // owned by the view
};

beacon::testing::FixturePatient* LogbookControl::fixture = nullptr;

TEST_F(LogbookControl, RegistersAsItsScriptSays)
{
    beacon::testing::ExpectRegisteredClass("ReportLogbook", CLSID_CoReportLogbook, "VelGridReports.ReportLogbook",
                                           LIBID_VELGRIDREPORTSLib, ModulePath("VelGridReports.so"));
    beacon::testing::ExpectControlKeys(CLSID_CoReportLogbook, "VelGridReports.ReportLogbook",
                                       ModulePath("VelGridReports.so"), "155");
    beacon::testing::ExpectInterfaceMap(CLSID_CoReportLogbook,
                                        {IDispatch::Iid, IOrvReport::Iid, IOrvReportOnScreen::Iid,
                                         IOrvReportPrinted::Iid, IOrvReportSettings::Iid, ILocale::Iid},
                                        {});
}

// The object is made without a site, so it has no window during the whole test. Setting the locale
// can therefore ready the report and settings members but not the screen members.
TEST_F(LogbookControl, AnswersNotReadyUntilALocaleIsSetAndTheScreenUntilItsWindowExists)
{
    com::ComPtr<IOrvReport> report;
    ASSERT_EQ(CoCreateInstance(CLSID_CoReportLogbook, nullptr, CLSCTX_INPROC_SERVER, IOrvReport::Iid,
                               report.ReleaseAndGetVoidAddress()),
              S_OK);
    com::ComPtr<IOrvReportOnScreen> screen;
    com::ComPtr<IOrvReportSettings> settings;
    com::ComPtr<ILocale> locale;
    ASSERT_EQ(report->QueryInterface(IOrvReportOnScreen::Iid, screen.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(report->QueryInterface(IOrvReportSettings::Iid, settings.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(report->QueryInterface(ILocale::Iid, locale.ReleaseAndGetVoidAddress()), S_OK);
    BSTR text = nullptr;
    std::int32_t flag = -1;
    _E_DATE_RANGE* ranges = nullptr;
    std::int16_t count = 0;
    // Runs the six calls afresh each time it is invoked, so the same set is compared before and
    // after SetLocale. A braced list is evaluated left to right, so each position in the vector
    // belongs to a fixed call.
    const auto reportMembers = [&] {
        return std::vector<HRESULT>{report->put_Name(nullptr), report->put_MetaPatient(nullptr), report->get_Title(&text),
                                    report->get_TitleAdornments(&text), settings->get_DateRangeList(&ranges, &count),
                                    settings->PutDateRange(DATERANGE_PAST_14_DAYS, 0, 0)};
    };
    const auto screenMembers = [&] {
        return std::vector<HRESULT>{screen->CommandEnabled(RC_SCROLL_LINE_UP, &flag),
                                    screen->CommandSupported(RC_SCROLL_LINE_UP, &flag), screen->SendCommand(RC_HELP),
                                    screen->Update(nullptr)};
    };
    EXPECT_EQ(reportMembers(), std::vector<HRESULT>(6, kNotReady));
    EXPECT_EQ(screenMembers(), std::vector<HRESULT>(4, kNotReady));
    com::ComPtr<IOrvReportPrinted> printed;
    ASSERT_EQ(report->QueryInterface(IOrvReportPrinted::Iid, printed.ReleaseAndGetVoidAddress()), S_OK);
    std::int32_t go = 0;
    EXPECT_EQ(printed->PreparePrinting(&go, 0), kNotReady);
    // go started at 0, so the 1 was written by the call that failed. A caller must look at the
    // HRESULT as well as at the flag.
    EXPECT_EQ(go, 1);

    ASSERT_EQ(locale->SetLocale(1033), S_OK);
    ASSERT_EQ(report->get_Title(&text), S_OK);
    EXPECT_EQ(Text(text), "Logbook Report");
    EXPECT_EQ(reportMembers(), std::vector<HRESULT>(6, S_OK));
    // The range list is allocated by the control and freed by the caller with the COM task
    // allocator.
    CoTaskMemFree(ranges);
    EXPECT_EQ(screenMembers(), std::vector<HRESULT>(4, kNotReady));
}

TEST_F(LogbookControl, OffersItsRangesAndKeepsItsDefaultForAStandInsZeros)
{
    com::ComPtr<IOrvReportSettings> settings;
    ASSERT_EQ(CoCreateInstance(CLSID_CoReportLogbook, nullptr, CLSCTX_INPROC_SERVER, IOrvReportSettings::Iid,
                               settings.ReleaseAndGetVoidAddress()),
              S_OK);
    com::ComPtr<ILocale> locale;
    ASSERT_EQ(settings->QueryInterface(ILocale::Iid, locale.ReleaseAndGetVoidAddress()), S_OK);
    // Without a locale the settings members answer kNotReady, which would hide the results tested
    // below.
    ASSERT_EQ(locale->SetLocale(1033), S_OK);
    _E_DATE_RANGE* ranges = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(settings->get_DateRangeList(&ranges, &count), S_OK);
    // Comparing whole vectors checks the order of the ranges as well as their number.
    EXPECT_EQ(std::vector<_E_DATE_RANGE>(ranges, ranges + count),
              (std::vector<_E_DATE_RANGE>{DATERANGE_PAST_7_DAYS, DATERANGE_PAST_14_DAYS, DATERANGE_PAST_30_DAYS,
                                          DATERANGE_RANGE}));
    CoTaskMemFree(ranges);
    // The refused call must leave the setting alone. range starts as DATERANGE_NONE below, so the
    // seven days read back can only come from the control.
    EXPECT_EQ(settings->PutDateRange(DATERANGE_NONE, 0, 0), E_INVALIDARG);
    _E_DATE_RANGE range = DATERANGE_NONE;
    DATE start = 0, end = 0;
    ASSERT_EQ(settings->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_PAST_7_DAYS);
    _E_SETTINGS_DATA_TYPE level{};
    _E_COMPARE_TYPE compare{};
    EXPECT_EQ(settings->get_ShownMeasLevel(&level), E_NOTIMPL);
    EXPECT_EQ(settings->put_DateRangeSubset(DATERANGE_ALL), E_NOTIMPL);
    EXPECT_EQ(settings->get_Compare(&compare), E_NOTIMPL);
}

TEST_F(LogbookControl, ANewRangeNotifiesItsDatesAndShowsItsDays)
{
    Host(7);
    ASSERT_NE(Grid(), nullptr);
    // Seven days plus two further rows make 9. The three-day range below gives 5 by the same sum.
    EXPECT_EQ(Grid()->GetRowCount(), 7 + 2);
    ASSERT_EQ(As<IOrvReportSettings>()->PutDateRange(DATERANGE_RANGE, kMonday + 2, kMonday + 4), S_OK);
    // Exactly these two notifications in this order. Host emptied the list, so neither can stem
    // from the setup.
    EXPECT_EQ(view.changed, (std::vector<DISPID>{10, 4}));
    BSTR adornments = nullptr;
    ASSERT_EQ(As<IOrvReport>()->get_TitleAdornments(&adornments), S_OK);
    EXPECT_EQ(Text(adornments), "1/3/2024 - 1/5/2024");
    EXPECT_EQ(Grid()->GetRowCount(), 3 + 2);
    // Row 3 is that of the first day in the range, here 3 January. The cell text can carry
    // formatting codes, so the date is searched for and not compared whole.
    EXPECT_NE(Grid()->GetCellText(3, 1).find("1/3/2024"), std::string::npos);
}

// The target is changed behind the grid's back, then one hint is sent. The reading of 110 turns
// bold only if that hint made the grid read the patient again.
TEST_F(LogbookControl, TheHintsOfWhatItShowsRebuildIt)
{
    Host(1);
    CLogbookReportGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    auto screen = As<IOrvReportOnScreen>();
    // Monday's night reading 110 is plain under the high target 180, bold under 100.
    const std::string kBold = "\\qr\\b\\f0";
    const struct {
        const char* name;
        // When true, a null pointer is passed and the hint beside it is ignored.
        bool null;
        _S_REPORT_HINT hint;
        bool rebuilds;
    } cases[] = {
        {"nothing flagged", false, {0, 0}, true},   {"null", true, {0, 0}, true},
        {"display units", false, {1, 0}, true},     {"0x1", false, {0, 0x1}, true},
        {"0x8", false, {0, 0x8}, true},             {"0x10", false, {0, 0x10}, true},
        {"0x4000", false, {0, 0x4000}, true},       {"0x40000", false, {0, 0x40000}, true},
        {"0x2", false, {0, 0x2}, false},            {"display units 2", false, {2, 0}, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a plain cell: 110 is below 180, and a null hint is one of those
        // that rebuild. The assertion after it keeps bold text left by the previous case from
        // counting as a rebuild.
        PutHighTarget(180);
        ASSERT_EQ(screen->Update(nullptr), S_OK);
        ASSERT_EQ(grid->GetCellText(3, 3).find(kBold), std::string::npos) << c.name;
        PutHighTarget(100);
        // Update takes a pointer to a non-const hint, and the cases are const, so a copy is
        // passed.
        _S_REPORT_HINT hint = c.hint;
        ASSERT_EQ(screen->Update(c.null ? nullptr : &hint), S_OK) << c.name;
        EXPECT_EQ(grid->GetCellText(3, 3).find(kBold) != std::string::npos, c.rebuilds) << c.name;
    }
}

TEST_F(LogbookControl, NamesOneSettingsPageAndScrollsByPageAndLine)
{
    // The range is long so that there is room to scroll down by a page and a line, which the
    // assertions on page and top check.
    Host(120);
    auto screen = As<IOrvReportOnScreen>();
    tagCAUUID pages{};
    ASSERT_EQ(screen->GetReportSettingsPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], "{F4D05891-2FE7-11D4-82A1-0000C0445AE9}"_guid);
    CoTaskMemFree(pages.pElems);
    EXPECT_EQ(screen->GetReportSettingsPages(nullptr), E_POINTER);
    EXPECT_EQ(screen->GetReportLegendPages(&pages), S_OK);
    // The count was 1 after the settings call, so the 0 shows that the legend call writes it even
    // when there are no pages.
    EXPECT_EQ(pages.cElems, 0u);
    for (_E_REPORT_COMMAND c : {RC_ADD, RC_EDIT, RC_DELETE, RC_HELP, RC_SCROLL_PAGE_UP, RC_SCROLL_PAGE_DOWN,
                                RC_SCROLL_LINE_UP, RC_SCROLL_LINE_DOWN}) {
        std::int32_t enabled = -1, supported = -1;
        EXPECT_EQ(screen->CommandEnabled(c, &enabled), S_OK);
        // Enabled is 0 even for the scroll commands, though SendCommand carries them out further
        // down. Support is what tells them apart.
        EXPECT_EQ(enabled, 0) << c;
        EXPECT_EQ(screen->CommandSupported(c, &supported), S_OK);
        // Relies on the order of the enumeration: the four scroll commands have values from
        // RC_SCROLL_PAGE_UP upwards, and the other four lie below it.
        EXPECT_EQ(supported, c >= RC_SCROLL_PAGE_UP ? 1 : 0) << c;
    }
    CLogbookReportGridWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    const long page = grid->GetRowsPerPage(true);
    // With a page of one row, a page step could not be told from a line step.
    ASSERT_GT(page, 1);
    const long top = grid->GetTopRow();
    // The furthest step must still be a valid top row, or the grid's end would cut the scrolling
    // short and the expected rows would not hold.
    ASSERT_LE(top + page + 1, grid->GetLastTopRow());
    const struct {
        _E_REPORT_COMMAND command;
        // The top row expected after the command, counted on from the step before, so the order
        // matters. With top 3 and a page of 20 the steps give 23, 24, 23 and 3.
        long top;
    } steps[] = {{RC_SCROLL_PAGE_DOWN, top + page}, {RC_SCROLL_LINE_DOWN, top + page + 1},
                 {RC_SCROLL_LINE_UP, top + page}, {RC_SCROLL_PAGE_UP, top}};
    for (const auto& s : steps) {
        ASSERT_EQ(screen->SendCommand(s.command), S_OK);
        EXPECT_EQ(grid->GetTopRow(), s.top) << s.command;
    }
}

} // namespace

namespace {

const std::string kBlankLogbook = "{79E44340-7DA7-11D4-9C32-00105AC9707C}";

// A view that hands each step of the print cycle to the report, as the program's printed views do.
class PrintingView : public ui::CView {
public:
    explicit PrintingView(com::ComPtr<IOrvReportPrinted> report) : report_(std::move(report)) {}
    // Failed results in the order they occurred. Most print steps return void, so a test has to
    // read this list after the job to learn of their failures.
    std::vector<HRESULT> failures;

    // Printing goes ahead only if the call succeeds and the report also sets go, which starts at
    // 0. Check comes first in the condition, so a failure is recorded either way.
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override
    {
        std::int32_t go = 0;
        return Check(report_->PreparePrinting(&go, Value(info))) && go != 0;
    }
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        Check(report_->BeginPrinting(Value(dc), Value(info)));
    }
    void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        // A call without print info is not passed on, so the report sees PrepareDC only as part of
        // printing.
        if (info) Check(report_->PrepareDC(Value(dc), Value(info)));
    }
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        Check(report_->Print(Value(dc), Value(info)));
    }
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        Check(report_->EndPrinting(Value(dc), Value(info)));
    }
    // Left empty because OnPrint is overridden to hand the page straight to the report.
    void OnDraw(platform::gdi::CDC*) override {}

private:
    // The report's print methods take pointers as integers. No ownership passes with them, and the
    // report must turn each back into the type it was made from.
    template <class T>
    static std::intptr_t Value(T* p)
    {
        return reinterpret_cast<std::intptr_t>(p);
    }
    // Records a failure and passes on whether the step succeeded. Success codes other than S_OK,
    // such as S_FALSE, count as success.
    bool Check(HRESULT hr)
    {
        if (FAILED(hr)) failures.push_back(hr);
        return SUCCEEDED(hr);
    }
    com::ComPtr<IOrvReportPrinted> report_;
};

using BlankLogbookControl = LogbookControl;

TEST_F(BlankLogbookControl, RegistersAsAPrintOnlyReport)
{
    beacon::testing::ExpectRegisteredClass("CoBlankLogbookReport", CLSID_CoBlankLogbookReport,
                                           "VelGridReports.CoBlankLogbookReport", LIBID_VELGRIDREPORTSLib,
                                           ModulePath("VelGridReports.so"));
    beacon::testing::ExpectControlKeys(CLSID_CoBlankLogbookReport, "VelGridReports.CoBlankLogbookReport",
                                       ModulePath("VelGridReports.so"), "127");
    // The on-screen and settings interfaces, which the logbook has in its first list, stand in the
    // second one here.
    beacon::testing::ExpectInterfaceMap(CLSID_CoBlankLogbookReport,
                                        {IDispatch::Iid, IOrvReport::Iid, IOrvReportPrinted::Iid, ILocale::Iid},
                                        {IOrvReportOnScreen::Iid, IOrvReportSettings::Iid});
}

TEST_F(BlankLogbookControl, AnswersNotReadyUntilItsWindowExistsThenTitlesItselfWithoutRange)
{
    com::ComPtr<IOrvReport> report;
    ASSERT_EQ(CoCreateInstance(CLSID_CoBlankLogbookReport, nullptr, CLSCTX_INPROC_SERVER, IOrvReport::Iid,
                               report.ReleaseAndGetVoidAddress()),
              S_OK);
    com::ComPtr<ILocale> locale;
    ASSERT_EQ(report->QueryInterface(ILocale::Iid, locale.ReleaseAndGetVoidAddress()), S_OK);
    // Unlike the logbook, this report is not made ready by a locale: the four calls below still
    // answer kNotReady until a site has created the control.
    EXPECT_EQ(locale->SetLocale(1033), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(report->put_Name(nullptr), kNotReady);
    EXPECT_EQ(report->put_MetaPatient(nullptr), kNotReady);
    EXPECT_EQ(report->get_Title(&text), kNotReady);
    EXPECT_EQ(report->get_TitleAdornments(&text), kNotReady);

    site = new ui::ControlSite(&view, kReportControlId);
    ASSERT_EQ(site->Create(kBlankLogbook), S_OK);
    // Replaces the bare instance with the hosted one; assigning to the smart pointer releases the
    // old reference.
    report = As<IOrvReport>();
    ASSERT_EQ(report->get_Title(&text), S_OK);
    EXPECT_EQ(Text(text), "Logbook");
    BSTR name = com::AllocBstr("Blank Logbook");
    EXPECT_EQ(report->put_Name(name), S_OK);
    // The caller frees the name right after the call. The title read below is still "Blank
    // Logbook", so the report must have kept a copy.
    SysFreeString(name);
    EXPECT_EQ(report->put_MetaPatient(fixture->Patient()), S_OK);
    ASSERT_EQ(report->get_Title(&text), S_OK);
    EXPECT_EQ(Text(text), "Blank Logbook");
    ASSERT_EQ(report->get_TitleAdornments(&text), S_OK);
    // Setting a patient adds no dates: the call succeeds with empty text, where the logbook gives
    // its range.
    EXPECT_EQ(Text(text), "");
}

TEST_F(BlankLogbookControl, PrintsOnePageOfFourWeeksAsTheProgramsViewsPrintIt)
{
    site = new ui::ControlSite(&view, kReportControlId);
    site->setGeometry(0, 0, 0, 0); // as the printed views make it
    ASSERT_EQ(site->Create(kBlankLogbook), S_OK);
    ASSERT_EQ(As<IOrvReport>()->put_MetaPatient(fixture->Patient()), S_OK);
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("blank.pdf");
    platform::print::CPrintInfo info;
    info.PrintToPdf(pdf.c_str(), 300);
    info.Printer().setPageSize(QPageSize(QPageSize::A4));
    PrintingView printing(As<IOrvReportPrinted>());
    const platform::print::PrintResult result = platform::print::RunPrintJob(printing, info);
    EXPECT_EQ(result.outcome, platform::print::PrintOutcome::Printed) << result.message;
    // The job's outcome alone would not show a failed BeginPrinting, PrepareDC, Print or
    // EndPrinting, since those overrides return nothing to the print job.
    EXPECT_EQ(printing.failures, std::vector<HRESULT>{});
    EXPECT_EQ(result.pagesPrinted, 1);
    std::vector<std::string> words;
    for (const auto& w : beacon::testing::PdfWords(pdf))
        if (w.text == "Mon" || w.text == "Sun") words.push_back(w.text);
    // Four weeks with one Monday and one Sunday each give 4 x 2 = 8 words.
    EXPECT_EQ(words.size(), 8u);
}

} // namespace
