// The one-page summary hosted on the fixture patient: its three places'
// defaults and settings, when it builds, the scroll bar's range, page and
// line for the graphs shown, the scroll commands, and what a grab of its
// window shows.
#include "GraphFixture.h"

#include "PelControls/PelControlsIds.h"
#include "VelReport/CChartSetOnePageSummary.h"
#include "VelReport/CChartTrend.h"
#include "VelReport/CWndChart.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/ui/COleControl.h"
#include "platform/chart/Chart.h"
#include "platform/com/DispatchBinding.h"
#include "platform/com/DispatchDriver.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <array>
#include <ostream>
#include <string>
#include <vector>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace Disp = OrvOnePageReportSettingsDisp;
namespace Scroll = PelControlsLib::PelScrollDisp;

namespace {

// Common ground for the summary's tests. Settings go through the control's IDispatch with the
// place, 0 to 2, as index, and the scroll bar is read through its own driver. The chart set is
// looked up afresh at each use because a rebuild replaces it, so don't hold on to its pointer
// across a change of settings.
class OnePageSummary : public GraphFixture {
protected:
    // The summary hosted at `width` x `height`, with the fixture patient and
    // the past 30 days; updated by the host when `update`.
    platform::ui::ControlSite& Summary(int width, int height, bool update = true)
    {
        platform::ui::ControlSite& site = Host(CLSID_CoOnePageSummaryReport);
        site.resize(width, height);
        // Lets the pending resize events run before the patient and range are put, so that the
        // report is built for the requested size.
        QApplication::processEvents();
        EXPECT_EQ(As<IOrvReport>(site)->put_MetaPatient(Installation().Patient()), S_OK);
        EXPECT_EQ(As<IOrvReportSettings>(site)->PutDateRange(DATERANGE_PAST_30_DAYS, 0, 0), S_OK);
        // Without this call the report has its patient and range but no chart set yet, which is
        // the state several tests start from.
        if (update) {
            EXPECT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
        }
        QApplication::processEvents();
        return site;
    }

    // The summary at `width` x `height` with the places given set to no
    // graph, then updated by the host.
    platform::ui::ControlSite& SummaryWithout(int width, int height, const std::vector<LONG>& places)
    {
        platform::ui::ControlSite& site = Summary(width, height, false);
        // The places are emptied before the first Update, so the report is built once, with the
        // final number of graphs.
        for (LONG place : places) EXPECT_EQ(Put(site, Disp::GraphType, place, GT_NONE), S_OK);
        EXPECT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
        QApplication::processEvents();
        return site;
    }

    static com::ComPtr<IDispatch> Graphs(const platform::ui::ControlSite& site)
    {
        com::ComPtr<IDispatch> graphs;
        // Asks for the settings dispinterface by its own id. The ids used by Get and Put are those
        // of this interface.
        site.Control()->QueryInterface(DIID_IOrvOnePageReportSettings, graphs.ReleaseAndGetVoidAddress());
        return graphs;
    }
    // A per-graph member of `place`: its HRESULT, and its value when read.
    static HRESULT Get(const platform::ui::ControlSite& site, DISPID id, LONG place, LONG* value)
    {
        com::Variant argument(place), result;
        // The place is the one positional argument; a read has no named ones. On failure `value`
        // is left as the caller set it.
        DISPPARAMS params{&argument, nullptr, 1, 0};
        const HRESULT hr =
            Graphs(site)->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr);
        if (SUCCEEDED(hr)) *value = result.lVal;
        return hr;
    }
    static LONG Get(const platform::ui::ControlSite& site, DISPID id, LONG place)
    {
        // A failed read returns -1 besides failing the expectation, so it does not look like a
        // stored 0.
        LONG value = -1;
        EXPECT_EQ(Get(site, id, place, &value), S_OK);
        return value;
    }
    static HRESULT Put(const platform::ui::ControlSite& site, DISPID id, LONG place, LONG value)
    {
        // Arguments come last first: the value, then the place.
        com::Variant arguments[2] = {com::Variant(value), com::Variant(place)};
        // Automation requires the new value of a property put to be named DISPID_PROPERTYPUT. It
        // is the first array element, so the single name applies to it and the place stays
        // positional.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{arguments, &named, 2, 1};
        return Graphs(site)->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    }
    // The five members of each place, in DISPID order.
    static std::array<std::array<LONG, 5>, 3> AllGraphs(const platform::ui::ControlSite& site)
    {
        std::array<std::array<LONG, 5>, 3> all{};
        for (LONG place = 0; place < 3; ++place)
            for (DISPID id = Disp::GraphType; id <= Disp::Compare; ++id)
                all[place][id - Disp::GraphType] = Get(site, id, place);
        return all;
    }

    static platform::ui::ControlSite* ScrollBar(const platform::ui::ControlSite& site)
    {
        // The search covers all descendants and picks the scroll bar by its control id, since the
        // report may host other controls. Null when there is none.
        for (auto* child : site.ControlWidget()->findChildren<platform::ui::ControlSite*>())
            if (child->ControlId() == 181) return child;
        return nullptr;
    }
    static LONG Bar(const platform::ui::ControlSite& site, DISPID id)
    {
        com::Variant number;
        // Coerced to a LONG so that positions, sizes and colours can be read the same way whatever
        // type the property has. The scroll bar must exist, as the lookup's result is not checked
        // here.
        EXPECT_EQ(com::CoerceTo(VT_I4, ScrollBar(site)->Driver().Get(id), number), S_OK);
        return number.lVal;
    }
    static CChartSetOnePageSummary* Set(const platform::ui::ControlSite& site)
    {
        // Null both before the first build and when the chart set is of another kind, so a
        // non-null result also proves the type.
        return dynamic_cast<CChartSetOnePageSummary*>(ChartSet(site));
    }
};

// One row for each place: type, measurement level, date range, day filter, comparison. The 14 days
// are the places' own setting and stay so although Summary puts 30 days on the report as a whole.
const std::array<std::array<LONG, 5>, 3> kDefaults = {{
    {GT_TREND, SDT_INDIVIDUAL, DATERANGE_PAST_14_DAYS, DATERANGE_ALL, CT_BEFOREMEALS_V_AFTERMEALS},
    {GT_AVERAGE_DAY, SDT_RANGE, DATERANGE_PAST_14_DAYS, DATERANGE_ALL, CT_BEFOREMEALS_V_AFTERMEALS},
    {GT_TARGET_RANGE, SDT_INDIVIDUAL, DATERANGE_PAST_14_DAYS, DATERANGE_ALL, CT_BEFOREMEALS_V_AFTERMEALS},
}};

TEST_F(OnePageSummary, ANewReportShowsTrendAverageDayAndTargetRange)
{
    platform::ui::ControlSite& site = Summary(600, 800);
    EXPECT_EQ(AllGraphs(site), kDefaults);
    CChartSetOnePageSummary* set = Set(site);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetGraphCount(), 3);
    EXPECT_EQ(set->GetGraphTitle(0), "Trend");
    EXPECT_EQ(set->GetGraphTitle(1), "Average Day");
    // The title has more text after the line break, so just its beginning is compared: rfind from
    // position 0 finds the prefix there or not at all.
    EXPECT_EQ(set->GetGraphTitle(2).rfind("Target Range\r\n", 0), 0u);
}

TEST_F(OnePageSummary, ThePerGraphMembersAreAlsoFoundByName)
{
    platform::ui::ControlSite& site = Summary(600, 800, false);
    const com::DispatchDriver graphs(Graphs(site));
    EXPECT_EQ(graphs.IdOf("GraphType"), Disp::GraphType);
    // Names are matched without regard to case, and the title of the general report interface is
    // found on the same object. None of this needs a built report.
    EXPECT_EQ(graphs.IdOf("shownmeaslevel"), Disp::ShownMeasLevel);
    EXPECT_EQ(graphs.IdOf("DateRange"), Disp::dateRange);
    EXPECT_EQ(graphs.IdOf("DATERANGESUBSET"), Disp::DateRangeSubset);
    EXPECT_EQ(graphs.IdOf("Compare"), Disp::Compare);
    EXPECT_EQ(graphs.IdOf("Title"), OrvReportDisp::Title);
    com::Variant type = graphs.Invoke(graphs.IdOf("graphtype"), DISPATCH_PROPERTYGET, {com::Variant(LONG(1))});
    EXPECT_EQ(type.lVal, GT_AVERAGE_DAY);
}

struct ScrollCase {
    const char* name;
    int width, height;
    std::vector<LONG> placesWithout; // put to GT_NONE before the update
    // `page` is the height above the statistics, `line` a tenth of it, and `bottom` what the
    // graphs need beyond it, not below 0. For three graphs at 800: 800 - 70 = 730, then 3 * 350 -
    // 730 = 320, and 73 a line.
    LONG bottom, page, line;
};
// gtest finds this by argument lookup and prints the case's name instead of its raw bytes, so it
// must stay in the namespace of the type.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

// The statistics take the window's bottom 75 pixels; each graph is 350 high.
const ScrollCase kScrollCases[] = {
    {"three_graphs_600x800", 600, 800, {}, 320, 730, 73},
    {"one_graph_600x300", 600, 300, {1, 2}, 120, 230, 23},
    {"two_graphs_fit_800x800", 800, 800, {1}, 0, 730, 73},
};

class SummaryScrolling : public OnePageSummary, public ::testing::WithParamInterface<ScrollCase> {};

// Checks the bar's numbers together with the layout: the bar stands at the right edge and ends
// where the statistics begin, and the charts take the rest of the width.
TEST_P(SummaryScrolling, TheScrollBarRunsOverWhatDoesNotFitBesideTheCharts)
{
    const ScrollCase& c = GetParam();
    platform::ui::ControlSite& site = SummaryWithout(c.width, c.height, c.placesWithout);
    platform::ui::ControlSite* bar = ScrollBar(site);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Bar(site, Scroll::ScrollType), 1);
    // The colour arrives as a signed LONG and COLORREF is unsigned, hence the cast before
    // comparing.
    EXPECT_EQ(static_cast<COLORREF>(Bar(site, platform::ui::DISPID_BACKCOLOR)),
              COrvScheme::GetRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    EXPECT_EQ(Bar(site, Scroll::TopPosition), 0);
    EXPECT_EQ(Bar(site, Scroll::BottomPosition), c.bottom);
    EXPECT_EQ(Bar(site, Scroll::ScrollPageChange), c.page);
    EXPECT_EQ(Bar(site, Scroll::ScrollLineChange), c.line);
    const int barWidth = Bar(site, Scroll::ButtonWidth);
    ASSERT_GT(barWidth, 0);
    EXPECT_EQ(bar->geometry(), QRect(c.width - barWidth, 0, barWidth, c.page));
    ASSERT_NE(Set(site), nullptr);
    EXPECT_EQ(Set(site)->geometry(), QRect(0, 0, c.width - barWidth, c.page));
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, SummaryScrolling, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Graphs that fit above the statistics at 250 pixels each but not at 350
// share the height there: nothing to scroll, and no chart (the target
// range's pies neither) runs under the statistics.
struct FitCase {
    const char* name;
    int width, height;
    std::vector<LONG> placesWithout;
};
// The heights above the statistics are 830, 755 and 530. Three graphs need 750 at 250 each but
// 1,050 at 350; two need 500 and 700. The second case leaves 5 pixels to spare.
const FitCase kFitCases[] = {
    {"three_graphs_1000x900", 1000, 900, {}},
    {"three_graphs_just_fitting_600x825", 600, 825, {}},
    {"average_day_and_target_range_800x600", 800, 600, {0}},
};

class SummaryFitting : public OnePageSummary, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SummaryFitting, EveryChartLiesAboveTheStatistics)
{
    const FitCase& c = GetParam();
    platform::ui::ControlSite& site = SummaryWithout(c.width, c.height, c.placesWithout);
    const int visible = c.height - 70; // the statistics take the window's bottom 70 pixels
    EXPECT_EQ(Bar(site, Scroll::ScrollPageChange), visible);
    EXPECT_EQ(Bar(site, Scroll::BottomPosition), 0);
    CChartSetOnePageSummary* set = Set(site);
    ASSERT_NE(set, nullptr);
    // Without charts the loop below would check nothing and still pass.
    ASSERT_GT(set->GetNumCharts(), 0);
    for (int n = 0; n < set->GetNumCharts(); ++n) {
        // A chart's geometry is relative to the chart set, so the set's own position is added to
        // get window coordinates.
        const QRect chart = set->GetChart(n)->geometry().translated(set->pos());
        EXPECT_GE(chart.top(), 0) << "chart " << n;
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height. In
        // a window 825 high the last row allowed is 754.
        EXPECT_LE(chart.bottom(), visible - 1) << "chart " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SummaryFitting, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnePageSummary, ScrollCommandsMoveTheChartsWithinTheBarsRange)
{
    platform::ui::ControlSite& site = Summary(600, 800);
    auto onScreen = As<IOrvReportOnScreen>(site);
    for (_E_REPORT_COMMAND command : {RC_SCROLL_PAGE_UP, RC_SCROLL_PAGE_DOWN, RC_SCROLL_LINE_UP, RC_SCROLL_LINE_DOWN}) {
        // Both start at the opposite of the expected answer, so a call that returns S_OK without
        // writing its result is caught. The commands report as supported but not enabled, and
        // SendCommand carries them out all the same.
        std::int32_t supported = 0, enabled = 1;
        EXPECT_EQ(onScreen->CommandSupported(command, &supported), S_OK);
        EXPECT_EQ(supported, 1) << command;
        EXPECT_EQ(onScreen->CommandEnabled(command, &enabled), S_OK);
        EXPECT_EQ(enabled, 0) << command;
    }
    // The steps build on one another, starting at 0. A page down from 73 would reach 803 and stops
    // at 320; a line up gives 320 - 73 = 247; a page up from there would be negative and stops at
    // 0.
    const struct {
        _E_REPORT_COMMAND command;
        LONG position;
    } steps[] = {
        {RC_SCROLL_LINE_DOWN, 73}, {RC_SCROLL_PAGE_DOWN, 320}, {RC_SCROLL_PAGE_DOWN, 320}, // the bottom stays
        {RC_SCROLL_LINE_DOWN, 320}, {RC_SCROLL_LINE_UP, 247},   {RC_SCROLL_PAGE_UP, 0},
        {RC_SCROLL_LINE_UP, 0},
    };
    const int chartWidth = 600 - Bar(site, Scroll::ButtonWidth);
    for (const auto& step : steps) {
        ASSERT_EQ(onScreen->SendCommand(step.command), S_OK);
        EXPECT_EQ(Bar(site, Scroll::ScrollPosition), step.position) << step.command;
        // The set moves up by the position and grows by the same amount, so its lower edge stays
        // at 730 above the statistics. At 320 it is 1,050 high, exactly the three graphs.
        EXPECT_EQ(Set(site)->geometry(), QRect(0, -step.position, chartWidth, 730 + step.position)) << step.command;
    }
}

TEST_F(OnePageSummary, ResizingKeepsThePositionWithinTheNewRange)
{
    platform::ui::ControlSite& site = Summary(600, 800);
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->SendCommand(RC_SCROLL_PAGE_DOWN), S_OK);
    ASSERT_EQ(Bar(site, Scroll::ScrollPosition), 320);
    const int chartWidth = 600 - Bar(site, Scroll::ButtonWidth);
    // Lower: more to scroll, the position stays.
    site.resize(600, 300);
    QApplication::processEvents();
    // 300 - 70 leaves 230 pixels, and 1,050 - 230 = 820. The old position of 320 still lies within
    // that range.
    EXPECT_EQ(Bar(site, Scroll::BottomPosition), 820);
    EXPECT_EQ(Bar(site, Scroll::ScrollPosition), 320);
    EXPECT_EQ(Set(site)->geometry(), QRect(0, -320, chartWidth, 230 + 320));
    // Taller than the graphs: nothing to scroll, the charts back at the top.
    site.resize(600, 1200);
    QApplication::processEvents();
    // 1200 - 70 leaves 1,130 pixels for 1,050 of graphs. With the range at 0 the old position no
    // longer fits, so it must be pulled back and the charts with it.
    EXPECT_EQ(Bar(site, Scroll::BottomPosition), 0);
    EXPECT_EQ(Bar(site, Scroll::ScrollPosition), 0);
    EXPECT_EQ(Set(site)->geometry(), QRect(0, 0, chartWidth, 1130));
}

TEST_F(OnePageSummary, ATypePutBeforeTheFirstUpdateBuildsNothingTheFirstUpdateDoes)
{
    platform::ui::ControlSite& site = Summary(600, 800, false);
    ASSERT_EQ(Put(site, Disp::GraphType, 0, GT_HYPO_MEASUREMENTS), S_OK);
    // The type is stored but nothing is built; the title after Update shows that the stored value
    // was used.
    EXPECT_EQ(ChartSet(site), nullptr);
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    ASSERT_NE(Set(site), nullptr);
    EXPECT_EQ(Set(site)->GetGraphTitle(0).rfind("Low Measurements\r\n", 0), 0u);
}

// The past 30 days hold 240 of the fixture's readings.
TEST_F(OnePageSummary, APlacesDateRangeRebuildsButItsGraphKeepsTheReportsRange)
{
    platform::ui::ControlSite& site = Summary(600, 800);
    // Kept to compare addresses, not to be dereferenced: the rebuild may have destroyed the set it
    // points to.
    const CChartSet* before = ChartSet(site);
    ASSERT_EQ(Put(site, Disp::dateRange, 0, DATERANGE_PAST_7_DAYS), S_OK);
    EXPECT_EQ(Get(site, Disp::dateRange, 0), DATERANGE_PAST_7_DAYS);
    ASSERT_NE(Set(site), nullptr);
    EXPECT_NE(Set(site), before);
    auto* trend = dynamic_cast<CChartTrend*>(Set(site)->GetChart(0));
    ASSERT_NE(trend, nullptr);
    // 240 is the count for the report's 30 days. The place's 7 days are stored and cause a rebuild
    // but do not narrow the graph's data.
    EXPECT_EQ(trend->GetData().GetTotalPoints(), 240);
}

TEST_F(OnePageSummary, GraphTypeFromAndToNoneCountsTheGraphsAndTellsTheLegend)
{
    platform::ui::ControlSite& site = Summary(600, 800);
    // Subscribed after the first build, so what it hears comes from the puts below.
    auto sink = Listen(site);
    // Each row starts from the state the previous one left, beginning with three graphs. The count
    // changes when a place goes from none to a type or back; with three graphs 1,050 - 730 = 320
    // is left to scroll.
    const struct {
        LONG place;
        _E_GRAPH_TYPE type;
        int graphs;
        LONG bottom;
    } steps[] = {
        {2, GT_NONE, 2, 0},       // 700 pixels fit in 730
        {2, GT_NONE, 2, 0},       // none again counts nothing
        {1, GT_NONE, 1, 0},
        {2, GT_HYPO_MEASUREMENTS, 2, 0},
        {1, GT_AVERAGE_WEEK, 3, 320},
        {1, GT_TREND, 3, 320},    // one type for another
    };
    std::vector<DISPID> expected;
    for (const auto& step : steps) {
        ASSERT_EQ(Put(site, Disp::GraphType, step.place, step.type), S_OK);
        // One notice for each put, even when none is put over none. 16 is also the id on which the
        // legend page reloads its legend.
        expected.push_back(16);
        EXPECT_EQ(sink->heard, expected);
        ASSERT_NE(Set(site), nullptr);
        EXPECT_EQ(Set(site)->GetGraphCount(), step.graphs) << step.place << " " << step.type;
        EXPECT_EQ(Bar(site, Scroll::BottomPosition), step.bottom) << step.place << " " << step.type;
    }
}

TEST_F(OnePageSummary, AGraphTypeResetsItsPlacesDayFilterAndComparison)
{
    platform::ui::ControlSite& site = Summary(600, 800);
    ASSERT_EQ(Put(site, Disp::DateRangeSubset, 1, DATERANGE_MONDAY), S_OK);
    ASSERT_EQ(Put(site, Disp::Compare, 2, CT_WORKDAYS_V_NONWORKDAYS), S_OK);
    ASSERT_EQ(Put(site, Disp::ShownMeasLevel, 0, SDT_RANGE), S_OK);
    EXPECT_EQ(Get(site, Disp::DateRangeSubset, 1), DATERANGE_MONDAY);
    EXPECT_EQ(Get(site, Disp::Compare, 2), CT_WORKDAYS_V_NONWORKDAYS);
    EXPECT_EQ(Get(site, Disp::ShownMeasLevel, 0), SDT_RANGE);
    // Places 1 and 2 already have these types, so putting the same type again is enough to reset
    // the day filter and the comparison.
    ASSERT_EQ(Put(site, Disp::GraphType, 1, GT_AVERAGE_DAY), S_OK);
    ASSERT_EQ(Put(site, Disp::GraphType, 2, GT_TARGET_RANGE), S_OK);
    EXPECT_EQ(Get(site, Disp::DateRangeSubset, 1), DATERANGE_ALL);
    EXPECT_EQ(Get(site, Disp::Compare, 2), CT_BEFOREMEALS_V_AFTERMEALS);
    // Place 0 got no new type, so its level stands: the resets stay within the place that was put.
    EXPECT_EQ(Get(site, Disp::ShownMeasLevel, 0), SDT_RANGE);
}

struct RefusedCase {
    const char* name;
    DISPID id;
    LONG place;
    LONG value;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Covers places on either side of 0 to 2, values outside an enumeration, and values valid
// elsewhere: DATERANGE_ALL is the default day filter but is refused as a place's date range. A day
// filter of two weekdays combined is refused too.
const RefusedCase kRefused[] = {
    {"place_3", Disp::GraphType, 3, GT_TREND},
    {"place_minus_1", Disp::Compare, -1, CT_EVENING_V_NIGHT},
    {"type_6", Disp::GraphType, 0, 6},
    {"level_2", Disp::ShownMeasLevel, 0, 2},
    {"stored_range_0", Disp::dateRange, 1, DATERANGE_NONE},
    {"range_all", Disp::dateRange, 1, DATERANGE_ALL},
    {"stored_day_filter_0", Disp::DateRangeSubset, 1, 0},
    {"two_weekdays", Disp::DateRangeSubset, 1, DATERANGE_MONDAY | DATERANGE_TUESDAY},
    {"comparison_6", Disp::Compare, 2, 6},
};

class RefusedGraphSettings : public OnePageSummary, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedGraphSettings, AreInvalidAndChangeNothing)
{
    const RefusedCase& c = GetParam();
    platform::ui::ControlSite& site = Summary(600, 800);
    const CChartSet* before = ChartSet(site);
    auto sink = Listen(site);
    EXPECT_EQ(Put(site, c.id, c.place, c.value), E_INVALIDARG);
    LONG value = 0;
    // For a place that does not exist, reading must fail as well. The existing places are read
    // back through AllGraphs below.
    if (c.place < 0 || c.place > 2) {
        EXPECT_EQ(Get(site, c.id, c.place, &value), E_INVALIDARG);
    }
    EXPECT_EQ(AllGraphs(site), kDefaults);
    // The same address means there was no rebuild, and the silent sink means the legend was not
    // told either.
    EXPECT_EQ(ChartSet(site), before);
    EXPECT_TRUE(sink->heard.empty());
}

INSTANTIATE_TEST_SUITE_P(Values, RefusedGraphSettings, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnePageSummary, TheRangeAndTheGraphsAStandInStoredAsZerosLeaveTheDefaults)
{
    platform::ui::ControlSite& site = Summary(600, 800, false);
    auto settings = As<IOrvReportSettings>(site);
    // The refused zero leaves the 30 days that Summary put, which is what GetDateRange returns at
    // the end.
    EXPECT_EQ(settings->PutDateRange(DATERANGE_NONE, 0, 0), E_INVALIDARG);
    for (LONG place = 0; place < 3; ++place) {
        EXPECT_EQ(Put(site, Disp::dateRange, place, 0), E_INVALIDARG);
        EXPECT_EQ(Put(site, Disp::DateRangeSubset, place, 0), E_INVALIDARG);
    }
    // The update comes after the refused puts, to show that they do not keep the report from
    // building all three graphs.
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    EXPECT_EQ(AllGraphs(site), kDefaults);
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    ASSERT_EQ(settings->GetDateRange(&range, &start, &end), S_OK);
    EXPECT_EQ(range, DATERANGE_PAST_30_DAYS);
    ASSERT_NE(Set(site), nullptr);
    EXPECT_EQ(Set(site)->GetGraphCount(), 3);
}

TEST_F(OnePageSummary, PatientAndRangeRebuildOnlyOnceTheHostHasUpdated)
{
    platform::ui::ControlSite& site = Summary(600, 800, false);
    EXPECT_EQ(ChartSet(site), nullptr);
    // Before the first Update a new range is just stored, like the patient and range that Summary
    // put.
    ASSERT_EQ(As<IOrvReportSettings>(site)->PutDateRange(DATERANGE_PAST_7_DAYS, 0, 0), S_OK);
    EXPECT_EQ(ChartSet(site), nullptr);
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    const CChartSet* first = ChartSet(site);
    ASSERT_NE(first, nullptr);
    // No Update follows here: once the host has updated, putting a range rebuilds the charts by
    // itself.
    ASSERT_EQ(As<IOrvReportSettings>(site)->PutDateRange(DATERANGE_PAST_30_DAYS, 0, 0), S_OK);
    EXPECT_NE(ChartSet(site), first);
}

// A window tall enough for the three graphs: nothing to scroll.
TEST_F(OnePageSummary, AGrabShowsTheThreeGraphsStackedWithTheirTitlesAndTheBarAtTheRight)
{
    platform::ui::ControlSite& site = Summary(700, 1200);
    CChartSetOnePageSummary* set = Set(site);
    platform::ui::ControlSite* bar = ScrollBar(site);
    ASSERT_TRUE(set && bar);
    const int barWidth = Bar(site, Scroll::ButtonWidth);
    EXPECT_EQ(Bar(site, Scroll::BottomPosition), 0);
    // Grabbed from the control's widget, so the picture includes its children and can be compared
    // with their geometry in the same coordinates.
    const QImage image = site.ControlWidget()->grab().toImage();

    // The graphs' first charts: trend, average day, the target range's first
    // pie, each a third (0.3333) of the 1,050 pixels of three graphs.
    const struct {
        int chart;
        // The products are cut to whole pixels: 0.3333 * 1050 = 349.97 gives 349, and twice that,
        // 699.93, gives 699. Tops of 350 and 700 would be wrong here.
        int top;
        const char* title;
    } graphs[] = {{0, 0, "Trend"}, {1, 349, "Average Day"}, {2, 699, "Target Range\r\n"}};
    for (const auto& graph : graphs) {
        SCOPED_TRACE(graph.title);
        CWndChart* chart = set->GetChart(graph.chart);
        EXPECT_EQ(chart->geometry().top(), graph.top);
        EXPECT_EQ(chart->geometry().left(), 0);
        EXPECT_EQ(chart->geometry().width(), 700 - barWidth);
        EXPECT_EQ(chart->GetIChart()->Title().rfind(graph.title, 0), 0u);
        // The title's text: pixels of another colour than the background
        // at the chart's left edge, in the middle of the chart's top band.
        const QRgb background = image.pixel(2, graph.top + 8);
        int text = 0;
        for (int y = graph.top + 2; y < graph.top + 24; ++y)
            for (int x = 200; x < 700 - barWidth - 200; ++x)
                if (image.pixel(x, y) != background) ++text;
        EXPECT_GT(text, 20);
    }
    // The bar as it paints itself, at the right edge above the statistics.
    EXPECT_EQ(bar->geometry(), QRect(700 - barWidth, 0, barWidth, 1130));
    // Images of different formats do not compare equal even when they look alike, so the bar's own
    // picture is first brought to the format of the window's.
    const QImage painted = bar->grab().toImage().convertToFormat(image.format());
    EXPECT_EQ(image.copy(bar->geometry()), painted);
}

} // namespace
