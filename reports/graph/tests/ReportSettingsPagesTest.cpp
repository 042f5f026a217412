// Each graph report names its settings page, and the page, made by class
// identifier from the registered module, edits the hosted report itself.
#include "GraphFixture.h"
#include "pages/PageDoubles.h"

#include "VelReport/CDlgReportDateRangeGroup.h"
#include "PelControls/PelControlsIds.h"
#include "platform/com/DispatchDriver.h"
#include "platform/ui/WindowHandles.h"

#include <QPointer>

#include <algorithm>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

// One row drives one run of a test: the report to host, the page it has to name, and a label that
// becomes the last part of the test's name. GoogleTest therefore needs each label to be unique and
// free of spaces.
struct PageCase {
    const char* name;
    CLSID report;
    CLSID page;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Order matters: the level choice suite takes the first three rows by position, so a row inserted
// among them changes which reports it covers.
const PageCase kPages[] = {
    {"trend", CLSID_CoTrendReport, CLSID_CoReportTrendPropertyPage},
    {"averageWeek", CLSID_CoAverageWeekReport, CLSID_CoReportAvgWeekPropertyPage},
    {"averageDay", CLSID_CoAverageDayReport, CLSID_CoReportAvgDayPropertyPage},
    {"targetRange", CLSID_CoTargetRangeReport, CLSID_CoReportTargetRangePropertyPage},
    {"hypo", CLSID_CoHypoMeasurementsReport, CLSID_CoReportTimeRangeOnlyPropertyPage},
    {"onePageSummary", CLSID_CoOnePageSummaryReport, CLSID_CoReportOnePageSummaryPropertyPage},
};

class ReportSettingsPages : public GraphFixture, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        platform::sys::Library& controls = Module("PelControls.so");
        // A library that is already loaded is not loaded again, but its registration below still
        // runs for each test. A failed assertion here ends SetUp, and GoogleTest then skips the
        // test body.
        if (!controls.IsLoaded()) {
            ASSERT_EQ(controls.Load(BinDir() + "/PelControls.so"), 0u) << controls.ErrorText();
        }
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(controls.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // Page `clsid` made by class identifier, editing `hosted` and active in
    // `frame` (500 by 400) with the test's page site.
    ComPtr<IPropertyPage> ActivePage(const CLSID& clsid, platform::ui::ControlSite& hosted, QWidget& frame)
    {
        // ASSERT macros can't be used in a function that returns a value, so failures are only
        // recorded here. A null page goes back to the caller, which has to assert it before use.
        ComPtr<IPropertyPage> page;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid,
                                   page.ReleaseAndGetVoidAddress()),
                  S_OK);
        if (!page) return page;
        // Kept in the fixture so that a test can read the statuses the page reported after this
        // method has returned.
        EXPECT_EQ(platform::com::ComObject<page_testing::TestPageSite>::Create(site.ReleaseAndGetAddressOf()), S_OK);
        IUnknown* report = hosted.Control();
        // The page gets its object and its site before it is activated, so its window can be
        // filled from the report. The count of 1 makes the address of the single pointer a
        // one-element array.
        EXPECT_EQ(page->SetObjects(1, &report), S_OK);
        EXPECT_EQ(page->SetPageSite(site.Get()), S_OK);
        frame.setGeometry(0, 0, 500, 400);
        frame.show();
        const platform::gdi::RECT bounds{0, 0, 500, 400};
        EXPECT_EQ(page->Activate(platform::ui::WindowHandle(&frame), &bounds, TRUE), S_OK);
        return page;
    }

    ComPtr<platform::com::ComObject<page_testing::TestPageSite>> site;
};

TEST_P(ReportSettingsPages, TheReportNamesItsPageAndThePageEditsTheReport)
{
    const PageCase& c = GetParam();
    platform::ui::ControlSite& hosted = Shown(c.report, DATERANGE_PAST_14_DAYS);
    tagCAUUID pages{0, nullptr};
    ASSERT_EQ(As<IOrvReportOnScreen>(hosted)->GetReportSettingsPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], c.page);
    // The report allocated the array with the COM task allocator, and the caller has to free it.
    CoTaskMemFree(pages.pElems);

    // Declared before the page, so the page is released first when the test ends.
    QWidget frame(&container);
    ComPtr<IPropertyPage> page = ActivePage(c.page, hosted, frame);
    ASSERT_TRUE(page);

    CDlgReportDateRangeGroup* group = nullptr;
    for (QWidget* child : frame.findChildren<QWidget*>())
        if (!group) group = dynamic_cast<CDlgReportDateRangeGroup*>(child);
    ASSERT_NE(group, nullptr);
    // The page has read the hosted report: this is the range given to Shown, not yet changed by
    // the test.
    EXPECT_EQ(group->GetDateRange(), DATERANGE_PAST_14_DAYS);
    group->SelectDateRange(DATERANGE_PAST_30_DAYS);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    // The whole list is compared, so the choice has to reach the site as exactly one call with
    // both flags combined.
    EXPECT_EQ(site->statuses, std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE});
    EXPECT_EQ(page->Apply(), S_OK);

    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    // Asked of the report, not the page, to prove that Apply wrote the new range through.
    ASSERT_EQ(As<IOrvReportSettings>(hosted)->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_PAST_30_DAYS);
    // S_FALSE is a success code too, so only an exact comparison tells a clean page from a dirty
    // one.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
}

// The reports with a choice of individual values or ranges redraw their
// graph as soon as the choice is made on their page (the settings window
// applies a page when it turns dirty), whichever other setting stays.
class ShownLevelChoice : public ReportSettingsPages {};

TEST_P(ShownLevelChoice, TheGraphFollowsEachChoiceWhenItIsMade)
{
    const PageCase& c = GetParam();
    platform::ui::ControlSite& hosted = Shown(c.report, DATERANGE_PAST_14_DAYS);
    QWidget frame(&container);
    ComPtr<IPropertyPage> page = ActivePage(c.page, hosted, frame);
    ASSERT_TRUE(page);
    auto notices = Listen(hosted);
    // Pairs a radio button's id, which is also the object name it is found by, with the level it
    // should set.
    struct Choice {
        int radio;
        _E_SETTINGS_DATA_TYPE level;
    };
    const Choice ranges{1437, SDT_RANGE}, individual{1436, SDT_INDIVIDUAL};
    _E_SETTINGS_DATA_TYPE first{};
    ASSERT_EQ(As<IOrvReportSettings>(hosted)->get_ShownMeasLevel(&first), S_OK);
    // From the report's own level to the other and back, twice.
    const Choice other = first == SDT_RANGE ? individual : ranges, own = first == SDT_RANGE ? ranges : individual;
    // Starting with the other level makes each step a real change. A report that starts at
    // SDT_RANGE goes through 1436, 1437, 1436, 1437.
    for (const Choice& choice : {other, own, other, own}) {
        SCOPED_TRACE(choice.radio);
        platform::ui::ControlSite* radio = frame.findChild<platform::ui::ControlSite*>(QString::number(choice.radio));
        ASSERT_NE(radio, nullptr);
        // Watched, not just its address: a new set may take the freed place of the old one.
        const QPointer<CChartSet> before = ChartSet(hosted);
        ASSERT_NE(before, nullptr);
        // Emptied each round, so a notice left from an earlier choice can't satisfy the check
        // below.
        notices->heard.clear();
        platform::com::DispatchDriver(radio->Control()).Put(PelControlsLib::PelRadioDisp::Checked,
                                                            platform::com::Variant(true));
        // No settings window runs here, so the test checks the dirty state and applies the page
        // itself.
        ASSERT_EQ(page->IsPageDirty(), S_OK);
        ASSERT_EQ(page->Apply(), S_OK);
        _E_SETTINGS_DATA_TYPE level{};
        ASSERT_EQ(As<IOrvReportSettings>(hosted)->get_ShownMeasLevel(&level), S_OK);
        EXPECT_EQ(level, choice.level);
        // A new chart set, drawn at the new level, and the legend told.
        EXPECT_TRUE(before.isNull() || ChartSet(hosted) != before.data());
        // Searched for rather than compared as a whole list, so other notices may come with it.
        EXPECT_NE(std::find(notices->heard.begin(), notices->heard.end(), 16), notices->heard.end());
    }
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Reports, ShownLevelChoice, ::testing::ValuesIn(kPages, kPages + 3),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Reports, ReportSettingsPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
