// The chart window: render order and legend bits, a failing chart call in a
// band, line, series or axis giving E_FAIL with what was drawn kept, Create
// making one widget, tooltips from synthetic requests in a fixed locale, and
// the no-data label at the axes' middle or centred in a pie's window.
#include "FakeSystemData.h"
#include "VelReport/CAxisX.h"
#include "VelReport/CAxisY.h"
#include "VelReport/CLineHypoLevel.h"
#include "VelReport/CLineMidnight.h"
#include "VelReport/CSeriesAll.h"
#include "VelReport/CSeriesAvg.h"
#include "VelReport/CSeriesHI.h"
#include "VelReport/CStripeTargetRange.h"
#include "VelReport/CWndChart.h"
#include "VelReport/VelReport.h"
#include "platform/com/ComError.h"
#include "platform/sys/OleDate.h"
#include "testing/ScopedEnv.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using platform::chart::AxisIndex;
using platform::chart::TickStyle;
using Point = CSeries::S_SERIES_DATA_POINT;

namespace {

// Drives a CWndChart subclass inside a real Qt parent and compares what reaches the underlying
// chart object. The fixture owns the axes, one stripe, two lines and the parent; Make hands their
// addresses to a new chart, installs a callback that supplies two series when data is processed,
// and creates the window. The subclass logs each render step and then forwards it to the base
// class, which makes the order visible. Failure tests let one numbered chart call fail and look at
// what remains; tip tests feed one point or mouse position to the event handlers and read the text
// back; label tests place the annotation without rendering.
class XAxis : public CAxisX {};
class YAxis : public CAxisY {};

// A chart whose series come from a list the test fills, logging the render
// steps and answering the derived charts' tips with recognisable texts.
class TestChart : public CWndChart {
public:
    std::function<void(TestChart&)> makeSeries;
    std::vector<std::string> steps;

    // Neither logged nor forwarded to the base class, so it does not appear in the expected step
    // list. Without a callback it adds no series.
    void ProcessData() override
    {
        if (makeSeries) makeSeries(*this);
    }
    void ClearChart() override { Log("clear", [&] { CWndChart::ClearChart(); }); }
    void InitControl() override { Log("control", [&] { CWndChart::InitControl(); }); }
    void InitSeries() override { Log("series", [&] { CWndChart::InitSeries(); }); }
    void InitMidnightLines() override { Log("midnights", [&] { CWndChart::InitMidnightLines(); }); }
    void RenderStripes(long* f) override { Log("stripes", [&] { CWndChart::RenderStripes(f); }); }
    void RenderLines(long* f) override { Log("lines", [&] { CWndChart::RenderLines(f); }); }
    void RenderSeries(long* f) override { Log("render series", [&] { CWndChart::RenderSeries(f); }); }
    void RenderAxes() override { Log("axes", [&] { CWndChart::RenderAxes(); }); }
    // Echoes its arguments so that a tip shows what the base class passed: 120.0 with kind 0 gives
    // "bg 120 kind 0" and a line break. The value is cut to an integer.
    std::string CreateBgTooltip(double* value, short kind) override
    {
        return "bg " + std::to_string(static_cast<int>(*value)) + " kind " + std::to_string(kind) + "\n";
    }
    std::string CreateTimeBlockTooltip(short block) override { return "block " + std::to_string(block); }

private:
    void Log(const char* step, const std::function<void()>& base)
    {
        // Recorded before the base version runs, so a step that fails halfway is still in the
        // list.
        steps.push_back(step);
        base();
    }
};

Point Reading(double x, double y, DATE time)
{
    Point p;
    p.x = x;
    p.y = y;
    p.time = time;
    return p;
}

class ChartWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to run before the parent widget is made, which is why the parent is a pointer filled
        // here and not a widget member.
        beacon_testing::EnsureWidgetApplication();
        parentOwner = std::make_unique<QWidget>();
        ASSERT_NE(VelReport::SetLocale(2057), 0);
        x.Initialize("", false, 0.0, 8.0, 1.0, 1.0, true, false, TickStyle::Outside, TickStyle::None, true, true);
        x.GetLabels({"a", "b", "c", "d", "e", "f", "g", "h"});
        y.Initialize("", false, 0, 600, 50.0, 50.0, true, false, TickStyle::None, TickStyle::Outside, 0);
        target.Initialize(70.0, 180.0);
        // Both lists hold plain pointers to fixture members, which the fixture keeps alive for as
        // long as the chart.
        stripes = {&target};
        lines = {&hypo, &midnight};
        params.strInsulinAbbrev[INSULIN_HUMALOG] = "Hum";
        params.strInsulinAbbrev[INSULIN_REGULAR] = "Reg";
        params.strCarbUnits = "g";
        // Without decimals a carbohydrate amount of 45.0 appears as "45 g" in the tips.
        params.nCarbPrecision = 0;
        parentOwner->resize(400, 300);
    }
    // Replaces any earlier chart. Without lists the chart gets null for both stripes and lines;
    // without Y it gets null for that axis, the setup the pie test uses.
    void Make(bool withLists = true, bool withY = true)
    {
        chart = std::make_unique<TestChart>();
        chart->Initialize(&x, withY ? &y : nullptr, withLists ? &stripes : nullptr, withLists ? &lines : nullptr,
                          nullptr, 0.0, 600.0, params, 0);
        chart->makeSeries = [](TestChart& c) {
            // The chart receives raw pointers, and the test neither keeps nor deletes them.
            c.AddSeries(new CSeriesAll({Reading(0.5, 120, 0), Reading(1.5, 140, 0)}, 2));
            c.AddSeries(new CSeriesAvg({Reading(0.5, 130, 0)}, 2, true, true, false));
        };
        ASSERT_TRUE(chart->Create(parentOwner.get()));
        chart->resize(parentOwner->size());
    }

    std::unique_ptr<QWidget> parentOwner; // outlives the chart, its child
    XAxis x;
    YAxis y;
    CStripeTargetRange target;
    CLineHypoLevel hypo{60.0};
    CLineMidnight midnight{3.0};
    std::vector<CStripe*> stripes;
    std::vector<CLine*> lines;
    S_UNIT_PARAMS params;
    // Declared last and so destroyed first, before the axes and lists whose addresses it was given
    // and before its parent widget.
    std::unique_ptr<TestChart> chart;
};

TEST_F(ChartWindow, RendersInItsOrderAndOrsTheLegendTypes)
{
    Make();
    // Drops whatever was logged while the window was made, so that the list holds the steps of one
    // render.
    chart->steps.clear();
    // A bit set by the caller beforehand has to survive, which shows that Render adds to the flags
    // and does not overwrite them.
    long flags = LO_CUSTOM;
    EXPECT_EQ(chart->Render(&flags), 0);
    const std::vector<std::string> order{"clear",  "control", "series",        "midnights",
                                         "stripes", "lines",   "render series", "axes"};
    EXPECT_EQ(chart->steps, order);
    // The last bit is the series' share: it alone is left in the test without bands and lines,
    // although two series are drawn.
    EXPECT_EQ(flags, LO_CUSTOM | LO_TARGET_BG_RANGE | LO_HYPO_LIMIT | LO_MIDNIGHT_MARKER | LO_BG_MEAS_PLOT_NO_LINE);
    EXPECT_EQ(chart->GetIChart()->Data().SeriesCount(), 2);
    // The first of the eight labels is read back under index 1, not 0.
    EXPECT_EQ(chart->GetIChart()->Axis(AxisIndex::X).Label(1), "a");
}

TEST_F(ChartWindow, WithoutBandsAndLinesTheFlagsHoldOnlyTheSeries)
{
    // Null lists are valid input: the render succeeds and the band and line bits stay clear.
    Make(false);
    long flags = 0;
    EXPECT_EQ(chart->Render(&flags), 0);
    EXPECT_EQ(flags, LO_BG_MEAS_PLOT_NO_LINE);
}

// The n-th chart call of a render fails. A render makes, in order: the clear
// (1), the look (2-4), the band (5-7), two lines (8-10, 11-13), the series
// (14-44) and the axes (45 on).
struct FailureCase {
    const char* name;
    int failingCall;
    std::size_t stripesKept, linesKept;
    int seriesKept;
};

// Call 6 falls within the band, so no stripe is kept. Call 12 falls within the second line, so the
// band and the first line stay. Call 16 comes early among the series calls, yet both series are
// already counted. Call 45 is the first of the axes.
const FailureCase kFailures[] = {
    {"InABand", 6, 0, 0, 0},
    {"InALine", 12, 1, 1, 0},
    {"InASeries", 16, 1, 2, 2},
    {"InAnAxis", 45, 1, 2, 2},
};

// Takes its parameter through WithParamInterface, because TestWithParam would bring in
// testing::Test as a base a second time.
class ChartWindowFailure : public ChartWindow, public testing::WithParamInterface<FailureCase> {};

TEST_P(ChartWindowFailure, GivesEFailAndKeepsWhatWasDrawn)
{
    Make();
    const FailureCase& c = GetParam();
    // Set after Make, so that the count starts with the render and not with the calls that create
    // the window.
    chart->GetIChart()->FailCall(c.failingCall);
    long flags = 0;
    // The failed chart call reaches the caller as a return code, not as an exception, and the
    // parts already drawn are not rolled back.
    EXPECT_EQ(chart->Render(&flags), E_FAIL);
    const platform::chart::Chart& drawn = *chart->GetIChart();
    EXPECT_EQ(drawn.Stripes().size(), c.stripesKept);
    EXPECT_EQ(drawn.ConstantLines().size(), c.linesKept);
    EXPECT_EQ(drawn.Data().SeriesCount(), c.seriesKept);
    // Nothing after the failing step ran: the axes were not written.
    EXPECT_EQ(drawn.Axis(AxisIndex::Y).Max(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(ChartWindow, ChartWindowFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(ChartWindow, CreateTwiceMakesOneWidget)
{
    TestChart unmade;
    // A null parent is refused and leaves the chart pointer null, the state which the next checks
    // depend on.
    EXPECT_FALSE(unmade.Create(nullptr));
    EXPECT_EQ(unmade.GetIChart(), nullptr);
    long flags = 0;
    EXPECT_EQ(unmade.Render(&flags), E_FAIL); // no chart to render into
    // A pixel position leaves no room for a result code, so a missing chart is reported by an
    // exception here, while Render returns E_FAIL.
    try {
        unmade.ValueToPixel({1.0, 1.0});
        ADD_FAILURE() << "no chart, no pixel";
    } catch (const platform::com::ComError& error) {
        EXPECT_EQ(error.Code(), E_POINTER);
    }

    Make();
    platform::chart::Chart* first = chart->GetIChart();
    // A repeated Create reports success but keeps the existing chart object, so pointers taken
    // earlier stay valid.
    EXPECT_TRUE(chart->Create(parentOwner.get()));
    EXPECT_EQ(chart->GetIChart(), first);
    int widgets = 0;
    // The search is recursive, so a chart widget nested deeper than the direct children would be
    // counted too.
    for (QWidget* child : parentOwner->findChildren<QWidget*>())
        widgets += dynamic_cast<platform::chart::ChartWidget*>(child) != nullptr;
    EXPECT_EQ(widgets, 1);
}

class ChartTips : public ChartWindow {
protected:
    void SetUp() override
    {
        // Comes first because Make uses the axes, lists and parameters filled there.
        ChartWindow::SetUp();
        Make();
        long flags = 0;
        ASSERT_EQ(chart->Render(&flags), 0);
        chart->grab(); // lays the chart out
    }
    // Asks for the tip of a single point at 13:05 on 4 May 2026 with the value 120, after `setUp`
    // has changed what the case needs. All tips therefore share one beginning that callers can
    // compare with.
    std::string TipFor(const std::function<void(Point&)>& setUp, _E_LEGEND_OBJECT kind = LO_BG_MEAS_PLOT_NO_LINE)
    {
        Point p = Reading(0.5, 120, platform::sys::MakeDate(2026, 5, 4, 13, 5, 0));
        setUp(p);
        // The series left from the render in SetUp must go, so that the new one is the only source
        // of the tip.
        chart->ClearSeries();
        if (kind == LO_HI_BG_PLOT)
            chart->AddSeries(new CSeriesHI({p}, 1));
        else
            chart->AddSeries(new CSeriesAll({p}, 1));
        short handled = 0;
        chart->OnGetTipChart(4, 0, 0, &handled);
        EXPECT_EQ(handled, 1);
        return chart->GetTipText();
    }
    // Needs two events in this order: the tip request carries no coordinates, so the mouse move
    // before it has to supply the position.
    std::string AreaTip(double x, double y)
    {
        const platform::gdi::CPoint at = chart->ValueToPixel({x, 0.0});
        short handled = 0;
        // Only the sign of y counts. Pixel rows grow downwards, so zero or less lands 3 pixels
        // below the axis line and a positive value 3 above it.
        const int dy = y <= 0.0 ? 3 : -3;
        chart->OnMouseMovingChart(static_cast<short>(at.x), static_cast<short>(at.y + dy), &handled);
        EXPECT_EQ(handled, 0);
        chart->OnGetTipChart(7, -1, -1, &handled);
        return chart->GetTipText();
    }

    FakeSystemData systemData;
    // As a member it takes effect before SetUp and lasts for the whole test; the month-first date
    // "5/4/2026" depends on it.
    beacon::testing::ScopedEnv user{"LC_ALL", "en_US.UTF-8"};
};

TEST_F(ChartTips, MeasurementTipsJoinTimeValueDosesAndCarbohydrates)
{
    // The call takes a pointer, and the temporary behind it lives until the whole expression has
    // been evaluated. Building the start with the chart's own method avoids spelling out the time
    // format.
    const std::string head = chart->CreateDateTimeTooltip(std::make_unique<double>(
                                                              platform::sys::MakeDate(2026, 5, 4, 13, 5, 0))
                                                              .get()) +
                             "bg 120 kind 0\n";
    // The doses sit in different slots, so the tip cannot depend on the first one alone. A dose of
    // 2.0 loses its decimals and 1.5 keeps them, and a zero dose adds not even a comma.
    struct {
        const char* name;
        std::function<void(Point&)> setUp;
        std::string tail;
    } const cases[] = {
        {"WholeDose", [](Point& p) { p.insulinDoses[1] = {INSULIN_REGULAR, 2.0}; }, ", 2 Reg"},
        {"HalfDose", [](Point& p) { p.insulinDoses[0] = {INSULIN_REGULAR, 1.5}; }, ", 1.5 Reg"},
        {"OldInsulinConverted", [](Point& p) { p.insulinDoses[3] = {INSULIN_UNK_ONE, 4.0}; }, ", 4 Hum"},
        {"ZeroDosesAndCarbsAddNothing", [](Point& p) { p.insulinDoses[2] = {INSULIN_REGULAR, 0.0}; }, ""},
        {"Carbohydrates", [](Point& p) { p.carbohydrate = 45.0; }, ", 45 g"},
    };
    for (const auto& c : cases) EXPECT_EQ(TipFor(c.setUp), head + c.tail) << c.name;
    EXPECT_EQ(head.substr(0, 9), "5/4/2026 ");
    // Cutting 14 characters removes "bg 120 kind 0" and its line break, leaving date and time. A
    // HI point shows a text from the string table in place of its value.
    EXPECT_EQ(TipFor([](Point&) {}, LO_HI_BG_PLOT), head.substr(0, head.size() - 14) + VelReport::LoadString(122));
}

TEST_F(ChartTips, AreaTipsNameTheBlockUnderTheAxisAwayFromItsBorders)
{
    // 3.05 belongs to block 3 but lies too close to its border at 3 for a tip, while 3.5 is the
    // middle of the block.
    EXPECT_EQ(AreaTip(3.05, -1.0), "");
    EXPECT_EQ(AreaTip(3.5, -1.0), "block 3");
    EXPECT_EQ(AreaTip(3.5, 1.0), "");
    short handled = 0;
    // A request with this other first argument yields an empty tip and is still marked as handled.
    chart->OnGetTipChart(0, -1, -1, &handled);
    EXPECT_EQ(chart->GetTipText(), "");
    EXPECT_EQ(handled, 1);
}

TEST_F(ChartWindow, TimesFollowTheLocalesClock)
{
    // The hour has no leading zero under either locale: the morning time is 9:30, not 09:30.
    struct {
        const char* locale;
        std::string afternoon, morning;
    } const cases[] = {{"en_US.UTF-8", "1:05 PM", "9:30 AM"}, {"de_DE.UTF-8", "13:05", "9:30"}};
    for (const auto& c : cases) {
        // Scoped to one pass of the loop, and set before Make so that the chart is built under the
        // locale it is checked with.
        beacon::testing::ScopedEnv user("LC_ALL", c.locale);
        Make();
        COleDateTime afternoon(2026, 5, 4, 13, 5, 0);
        COleDateTime morning(2026, 5, 4, 9, 30, 0);
        EXPECT_EQ(chart->FormatTime(afternoon), c.afternoon) << c.locale;
        EXPECT_EQ(chart->FormatTime(morning), c.morning) << c.locale;
    }
}

TEST_F(ChartWindow, NoDataLabelStandsAtTheAxesMiddle)
{
    Make();
    // Works without a render. The axes run from 0 to 8 and from 0 to 600, so the middle is at 4
    // and 300.
    chart->CreateNoDataLabel();
    platform::chart::Chart& drawn = *chart->GetIChart();
    ASSERT_EQ(drawn.AnnotationCount(), 1);
    const platform::chart::Annotation& label = drawn.AnnotationAt(0);
    // The position is given in axis values here; the pie's label has this flag off and is placed
    // by its top left corner in pixels.
    EXPECT_TRUE(label.atValues);
    EXPECT_EQ(label.x, 4.0);
    EXPECT_EQ(label.y, 300.0);
    EXPECT_EQ(label.text, VelReport::LoadString(108));
    EXPECT_FALSE(chart->GetNonMarkerAnnotations());
    EXPECT_GT(chart->GetNoDataSize().cx, 8);
}

TEST_F(ChartWindow, APiesNoDataLabelStaysCentredAfterAResize)
{
    // With no Y axis there is no axis middle to hold the label, so it is centred in the window.
    Make(false, false);
    chart->CreateNoDataLabel();
    EXPECT_TRUE(chart->GetNonMarkerAnnotations());
    for (const QSize size : {QSize(400, 300), QSize(250, 500)}) {
        chart->resize(size);
        // Called after each resize, because the corner depends on the new window size.
        chart->UpdateAnnotations();
        const platform::chart::Annotation& label = chart->GetIChart()->AnnotationAt(0);
        const platform::gdi::CSize box = chart->GetNoDataSize();
        EXPECT_FALSE(label.atValues);
        // Each half is an integer division of its own, and the order matters for odd sizes: a
        // width of 250 and a label of 61 give 125 - 30 = 95, while (250 - 61) / 2 would give 94.
        EXPECT_EQ(label.topLeft.x, size.width() / 2 - box.cx / 2);
        EXPECT_EQ(label.topLeft.y, size.height() / 2 - box.cy / 2);
    }
}

} // namespace
