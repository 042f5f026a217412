// The legend page as a property sheet shows it: over a report whose legend
// the test sets, its size (the legend and its margins), what it reloads on
// which notice, its help, and over the hosted trend report of the fixture.
#include "GraphFixture.h"
#include "pages/PageDoubles.h"

#include "platform/com/ComError.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QKeyEvent>

#include <vector>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

namespace {

// A report that answers the legend the test gives it and records what it is sent.
class LegendReport : public com::ComObjectRoot, public IOrvReportOnScreen, public IConnectionPointContainer {
public:
    static const com::InterfaceEntry* InterfaceMap()
    {
        // Lists both interfaces the page needs from a report: the legend itself, and the
        // connection point container through which it subscribes to notices.
        return com::InterfaceMapOf<LegendReport, IOrvReportOnScreen, IConnectionPointContainer>();
    }
    HRESULT CommandEnabled(_E_REPORT_COMMAND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT CommandSupported(_E_REPORT_COMMAND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetLegendElements(_S_LEGEND_OBJECT** elements, std::int16_t* count) override
    {
        // The page's reads are counted here, so a test can tell a reload from a notice that was
        // let pass.
        ++reads;
        *elements = static_cast<_S_LEGEND_OBJECT*>(CoTaskMemAlloc(sizeof(_S_LEGEND_OBJECT) * (bits.size() + 1)));
        for (std::size_t i = 0; i < bits.size(); ++i) (*elements)[i] = {bits[i], nullptr, nullptr};
        *count = static_cast<std::int16_t>(bits.size());
        return S_OK;
    }
    HRESULT GetReportLegendPages(tagCAUUID*) override { return E_NOTIMPL; }
    HRESULT GetReportSettingsPages(tagCAUUID*) override { return E_NOTIMPL; }
    HRESULT SendCommand(_E_REPORT_COMMAND command) override
    {
        commands.push_back(command);
        return S_OK;
    }
    HRESULT Update(_S_REPORT_HINT*) override { return S_OK; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        return com::EnumConnectionPointsOf({&notices}, points);
    }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        return com::FindConnectionPointIn({&notices}, iid, point);
    }

    std::vector<_E_LEGEND_OBJECT> bits;
    int reads = 0;
    std::vector<_E_REPORT_COMMAND> commands;
    // Tests read this connection point directly: its count shows whether the page is subscribed,
    // and its sinks let the test play the report sending a notice.
    com::ConnectionPoint notices{this, IPropertyNotifySink::Iid};
};

template <class T>
ComPtr<com::ComObject<T>> Make()
{
    com::ComObject<T>* raw = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and this function
    // returns a value.
    EXPECT_EQ(com::ComObject<T>::Create(&raw), S_OK);
    ComPtr<com::ComObject<T>> held;
    held.Attach(raw);
    return held;
}

class LegendPage : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        sheet.resize(400, 300);
        // Qt calls a child visible when its ancestors are shown too, so the sheet must be on
        // screen for the visibility check on the page's dialog to hold.
        sheet.show();
    }
    void TearDown() override
    {
        // Takes the page down while the sheet, site and report still exist. `page` is null when
        // CreateInstance failed in Open or the test did not get that far.
        if (page) {
            page->Deactivate();
            page->SetPageSite(nullptr);
        }
    }

    // The page over `report`, made and activated as the legend window does it.
    void Open(IUnknown* report)
    {
        ASSERT_EQ(page.CreateInstance(CLSID_CoLegend), S_OK);
        // The report goes in before Activate, so the page already knows its legend when its window
        // is built in the sheet.
        ASSERT_EQ(page->SetObjects(1, &report), S_OK);
        ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
        // This rectangle lies outside the 400 by 300 sheet. The geometry checks are not affected,
        // since Qt gives a child's position relative to its parent, not to the sheet.
        const platform::gdi::RECT parked{500, 500, 600, 600};
        ASSERT_EQ(page->Activate(platform::ui::WindowHandle(&sheet), &parked, TRUE), S_OK);
        ASSERT_EQ(page->Show(5), S_OK);
    }
    // Asking for the size has a side effect the tests rely on: a page left dirty by a legend
    // notice is clean again after GetPageInfo. Check IsPageDirty before calling this if the dirty
    // state matters.
    platform::gdi::SIZE PageSize()
    {
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        EXPECT_EQ(page->GetPageInfo(&info), S_OK);
        // The three strings belong to the caller once GetPageInfo returns. CoTaskMemFree accepts
        // null, so strings the page left out need no test.
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
        return info.size;
    }
    // The hosted legend elements control and its site.
    platform::ui::ControlSite* ElementsSite() const { return sheet.findChild<platform::ui::ControlSite*>("206"); }
    // Empty when the page has no child named 206 or that child hosts no control. LegendSize uses
    // the result unchecked, so a page must be open with its control in place before it is called.
    ComPtr<ILegendElements> Elements() const
    {
        platform::ui::ControlSite* elements = ElementsSite();
        ComPtr<ILegendElements> itf;
        if (elements && elements->Control())
            elements->Control()->QueryInterface(ILegendElements::Iid, itf.ReleaseAndGetVoidAddress());
        return itf;
    }
    platform::gdi::SIZE LegendSize() const
    {
        // Starting at -1 means a CalculateSize that fills in nothing cannot pass for a real or an
        // empty legend.
        int width = -1, height = -1;
        EXPECT_EQ(Elements()->CalculateSize(&width, &height), S_OK);
        return {width, height};
    }
    ComPtr<IPropertyNotifySink> Sink() const
    {
        ComPtr<IPropertyNotifySink> sink;
        page->QueryInterface(IPropertyNotifySink::Iid, sink.ReleaseAndGetVoidAddress());
        return sink;
    }

    QWidget sheet;
    ComPtr<com::ComObject<LegendReport>> report = Make<LegendReport>();
    ComPtr<com::ComObject<page_testing::TestPageSite>> site = Make<page_testing::TestPageSite>();
    // Declared last so that it is destroyed first: the page lets go before the site, the report
    // and the sheet it was given.
    ComPtr<IPropertyPage> page;
};

TEST_F(LegendPage, ThePageIsTheLegendWithFourteenPixelsOfMarginTwiceOnEachSide)
{
    report->bits = {LO_BG_MEAS_PLOT, LO_TARGET_BG_RANGE, LO_MIDNIGHT_MARKER};
    Open(static_cast<IOrvReportOnScreen*>(report.Get()));
    ASSERT_TRUE(Elements());
    const platform::gdi::SIZE legend = LegendSize();
    ASSERT_GT(legend.cx, 0);
    ASSERT_GT(legend.cy, 0);
    const platform::gdi::SIZE size = PageSize();
    // Two nested margins of 14 pixels on both sides make 4 * 14 = 56. A legend 100 wide gives a
    // dialog of 128 and a page of 156.
    EXPECT_EQ(size.cx, legend.cx + 56);
    EXPECT_EQ(size.cy, legend.cy + 56);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    // The legend's dialog lies at the margins with a margin around the
    // legend, which fills it less its own margins.
    QWidget* dialog = ElementsSite()->parentWidget();
    EXPECT_EQ(dialog->geometry(), QRect(14, 14, legend.cx + 28, legend.cy + 28));
    EXPECT_EQ(ElementsSite()->geometry(), QRect(14, 14, legend.cx, legend.cy));
    EXPECT_TRUE(dialog->isVisible());

    // The page listens to its report while its window exists.
    EXPECT_EQ(report->notices.Count(), 1u);
    // TearDown deactivates the page a second time and ignores the result, so ending the
    // subscription here does not upset the clean-up.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(report->notices.Count(), 0u);
}

TEST_F(LegendPage, ALegendOfNoElementsMakesAPageOfNoSize)
{
    // The report hands over two records, but neither adds anything to the legend. The page then
    // drops its margins as well: 0 by 0, not the 56 by 56 that margins alone would give.
    report->bits = {LO_CUSTOM, static_cast<_E_LEGEND_OBJECT>(4096)};
    Open(static_cast<IOrvReportOnScreen*>(report.Get()));
    const platform::gdi::SIZE size = PageSize();
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

TEST_F(LegendPage, OnlyTheLegendsNoticeReloadsTheLegend)
{
    report->bits = {LO_BG_MEAS_PLOT};
    Open(static_cast<IOrvReportOnScreen*>(report.Get()));
    const platform::gdi::SIZE first = PageSize(); // the sheet takes the size: the page is clean
    // Opening may read the legend several times, so the later checks count from here rather than
    // from zero.
    const int reads = report->reads;
    site->statuses.clear();
    // The report's answer changes without a notice. Until one arrives the page must keep the
    // one-element legend, which the unchanged height below confirms.
    report->bits = {LO_TARGET_BG_RANGE, LO_HYPO_LIMIT, LO_MIDNIGHT_MARKER};

    ComPtr<IPropertyNotifySink> sink = Sink();
    ASSERT_TRUE(sink);
    // 16 is the id that triggers the reload further down. Here it comes as a request to edit,
    // which the page grants without reading the legend; a change notice for another property is
    // ignored too.
    EXPECT_EQ(sink->OnRequestEdit(16), S_OK);
    EXPECT_EQ(sink->OnChanged(OrvReportDisp::TitleAdornments), S_OK);
    EXPECT_EQ(report->reads, reads);
    EXPECT_TRUE(site->statuses.empty());
    EXPECT_EQ(PageSize().cy, first.cy);

    // The report tells its sinks itself, the page among them.
    ASSERT_EQ(report->notices.Count(), 1u);
    for (const ComPtr<IPropertyNotifySink>& notified : report->notices.Sinks<IPropertyNotifySink>())
        notified->OnChanged(16);
    EXPECT_EQ(report->reads, reads + 1);
    // Exactly one status for one notice, with both flags in the same call.
    EXPECT_EQ(site->statuses, std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE});
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    // Three elements instead of one make the page taller. This call also takes the new size, which
    // is why the page is clean on the next line.
    EXPECT_GT(PageSize().cy, first.cy);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(page->Apply(), S_OK);
}

TEST_F(LegendPage, HelpInTheLegendOpensTheReportsTopic)
{
    report->bits = {LO_BG_MEAS_PLOT};
    Open(static_cast<IOrvReportOnScreen*>(report.Get()));
    QWidget* dialog = ElementsSite()->parentWidget();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the command can be checked at once, and the
    // event may live on the stack.
    QApplication::sendEvent(dialog, &f1);
    EXPECT_EQ(report->commands, std::vector<_E_REPORT_COMMAND>{RC_HELP});
}

TEST_F(LegendPage, OverTheTrendReportThePageShowsTheChartsElements)
{
    platform::ui::ControlSite& trend = Shown(CLSID_CoTrendReport, DATERANGE_PAST_30_DAYS);
    auto onScreen = As<IOrvReportOnScreen>(trend);
    _S_LEGEND_OBJECT* records = nullptr;
    std::int16_t count = 0;
    // The records are fetched just for their number, which sets the least height expected below.
    // The array is the caller's to free.
    ASSERT_EQ(onScreen->GetLegendElements(&records, &count), S_OK);
    ASSERT_GT(count, 0);
    CoTaskMemFree(records);

    Open(trend.Control());
    const platform::gdi::SIZE legend = LegendSize();
    const platform::gdi::SIZE size = PageSize();
    EXPECT_EQ(size.cx, legend.cx + 56);
    EXPECT_EQ(size.cy, legend.cy + 56);
    // Rows of pictures at least 16 pixels high, five apart.
    EXPECT_GE(legend.cy, count * 16 + (count - 1) * 5);
}

} // namespace
