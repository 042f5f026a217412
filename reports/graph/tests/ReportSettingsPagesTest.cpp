// Each graph report names its settings page, and the page, made by class
// identifier from the registered module, edits the hosted report itself.
#include "GraphFixture.h"
#include "pages/PageDoubles.h"

#include "VelReport/CDlgReportDateRangeGroup.h"
#include "platform/ui/WindowHandles.h"

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

struct PageCase {
    const char* name;
    CLSID report;
    CLSID page;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

const PageCase kPages[] = {
    {"trend", CLSID_CoTrendReport, CLSID_CoReportTrendPropertyPage},
    {"averageWeek", CLSID_CoAverageWeekReport, CLSID_CoReportAvgWeekPropertyPage},
    {"averageDay", CLSID_CoAverageDayReport, CLSID_CoReportAvgDayPropertyPage},
    {"targetRange", CLSID_CoTargetRangeReport, CLSID_CoReportTargetRangePropertyPage},
    {"hypo", CLSID_CoHypoMeasurementsReport, CLSID_CoReportTimeRangeOnlyPropertyPage},
};

class ReportSettingsPages : public GraphFixture, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        platform::sys::Library& controls = Module("PelControls.so");
        if (!controls.IsLoaded()) {
            ASSERT_EQ(controls.Load(BinDir() + "/PelControls.so"), 0u) << controls.ErrorText();
        }
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(controls.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
};

TEST_P(ReportSettingsPages, TheReportNamesItsPageAndThePageEditsTheReport)
{
    const PageCase& c = GetParam();
    platform::ui::ControlSite& hosted = Shown(c.report, DATERANGE_PAST_14_DAYS);
    tagCAUUID pages{0, nullptr};
    ASSERT_EQ(As<IOrvReportOnScreen>(hosted)->GetReportSettingsPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], c.page);
    CoTaskMemFree(pages.pElems);

    ComPtr<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(c.page, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid,
                               page.ReleaseAndGetVoidAddress()),
              S_OK);
    ComPtr<platform::com::ComObject<page_testing::TestPageSite>> site;
    ASSERT_EQ(platform::com::ComObject<page_testing::TestPageSite>::Create(site.ReleaseAndGetAddressOf()), S_OK);
    IUnknown* report = hosted.Control();
    ASSERT_EQ(page->SetObjects(1, &report), S_OK);
    ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
    QWidget frame(&container);
    frame.setGeometry(0, 0, 500, 400);
    frame.show();
    const platform::gdi::RECT bounds{0, 0, 500, 400};
    ASSERT_EQ(page->Activate(platform::ui::WindowHandle(&frame), &bounds, TRUE), S_OK);

    CDlgReportDateRangeGroup* group = nullptr;
    for (QWidget* child : frame.findChildren<QWidget*>())
        if (!group) group = dynamic_cast<CDlgReportDateRangeGroup*>(child);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetDateRange(), DATERANGE_PAST_14_DAYS);
    group->SelectDateRange(DATERANGE_PAST_30_DAYS);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(site->statuses, std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE});
    EXPECT_EQ(page->Apply(), S_OK);

    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    ASSERT_EQ(As<IOrvReportSettings>(hosted)->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_PAST_30_DAYS);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportSettingsPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
