// The five report chart sets: which charts each builds from the report's
// settings and where they go, the compared groups of the target-range set,
// their layouts on sizing, and the column statistics of the block sets.
#include "ChartSetFixture.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CChartSetAverageDay.h"
#include "VelReport/CChartSetAverageWeek.h"
#include "VelReport/CChartSetHypoMeasurements.h"
#include "VelReport/CChartSetTargetRange.h"
#include "VelReport/CChartSetTrend.h"
#include "VelReport/CChartTrendAllAvg.h"
#include "VelReport/CChartTrendAvgRange.h"
#include "VelReport/VelReport.h"
#include "platform/com/Activation.h"
#include "platform/sys/OleDate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

using namespace reporttest;
using namespace VELGRIDREPORTSLib;
using VELMETAPATIENTLib::_S_REPORT_DATA;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::_S_TIME_BLOCK;
using VELMETAPATIENTLib::_S_WORKDAYS;
using platform::sys::MakeDate;

namespace {

constexpr _S_TARGET_INFO kTarget{PARAM_BG, 180, 70, 60};
// Seven flags from Sunday to Saturday, so the Saturday reading falls among the non-workdays.
constexpr _S_WORKDAYS kMondayToFriday{0, 1, 1, 1, 1, 1, 0};
// Neither SDT_INDIVIDUAL nor SDT_RANGE: the trend, average-day and average-week sets build no
// chart for it.
constexpr auto kOtherType = static_cast<_E_SETTINGS_DATA_TYPE>(2);

using SetMaker = std::function<std::unique_ptr<CChartSet>(ReportData&)>;

std::unique_ptr<CChartSet> Trend(ReportData& d, _E_SETTINGS_DATA_TYPE type)
{
    // The limits are those of kTarget, passed one by one and in another order; change both places
    // together or the trend set is tested against other limits than the rest.
    return std::make_unique<CChartSetTrend>(&d.raw, nullptr, 70, 180, 60, d.range, type);
}
std::unique_ptr<CChartSet> AverageDay(ReportData& d, _E_SETTINGS_DATA_TYPE type)
{
    return std::make_unique<CChartSetAverageDay>(&d.raw, &d.timeBlocks, kTarget, nullptr, type);
}
std::unique_ptr<CChartSet> AverageWeek(ReportData& d, _E_SETTINGS_DATA_TYPE type)
{
    return std::make_unique<CChartSetAverageWeek>(&d.raw, nullptr, kTarget, type);
}
std::unique_ptr<CChartSet> Hypo(ReportData& d)
{
    return std::make_unique<CChartSetHypoMeasurements>(&d.raw, &d.timeBlocks, kTarget);
}
// The default compare type serves the tests that look only at places and sizes, which do not
// depend on the groups compared.
std::unique_ptr<CChartSet> TargetRange(ReportData& d, _E_COMPARE_TYPE compare = CT_BEFOREMEALS_V_AFTERMEALS)
{
    return std::make_unique<CChartSetTargetRange>(&d.raw, compare, kMondayToFriday, kTarget);
}

// GoogleTest makes a new fixture object for each test, so a test that replaces the readings in
// data does not affect the others.
class ReportChartSets : public ChartSetFixture {};

struct ChartShape {
    // A pointer because type_info cannot be copied; the object typeid refers to lives until the
    // program ends.
    const std::type_info* kind;
    CQRect<double> place;
    int rangeMode; // of a block chart: 0 or 1; -1 for other charts
};

struct BuildCase {
    const char* name;
    // A function rather than a finished set, because the table is written before any set exists
    // and each case builds its own from the fixture's data.
    SetMaker make;
    std::vector<ChartShape> charts;
};

// Places are fractions of the set's area as left, top, right and bottom, so this one fills it.
constexpr CQRect<double> kWhole{0, 0, 1, 1};

TEST_F(ReportChartSets, BuildTheChartsOfTheirSettingsAtTheirPlaces)
{
    const BuildCase cases[] = {
        {"trend single", [](ReportData& d) { return Trend(d, SDT_INDIVIDUAL); },
         {{&typeid(CChartTrendAllAvg), kWhole, -1}}},
        {"trend range", [](ReportData& d) { return Trend(d, SDT_RANGE); },
         {{&typeid(CChartTrendAvgRange), kWhole, -1}}},
        {"trend other type", [](ReportData& d) { return Trend(d, kOtherType); }, {}},
        {"average day single", [](ReportData& d) { return AverageDay(d, SDT_INDIVIDUAL); },
         {{&typeid(CChartBlockTimeBlocks), kWhole, 0}}},
        {"average day range", [](ReportData& d) { return AverageDay(d, SDT_RANGE); },
         {{&typeid(CChartBlockTimeBlocks), kWhole, 1}}},
        {"average day other type", [](ReportData& d) { return AverageDay(d, kOtherType); }, {}},
        {"average week single", [](ReportData& d) { return AverageWeek(d, SDT_INDIVIDUAL); },
         {{&typeid(CChartBlockDaysOfWeek), kWhole, 0}}},
        {"average week range", [](ReportData& d) { return AverageWeek(d, SDT_RANGE); },
         {{&typeid(CChartBlockDaysOfWeek), kWhole, 1}}},
        {"average week other type", [](ReportData& d) { return AverageWeek(d, kOtherType); }, {}},
        {"hypo", [](ReportData& d) { return Hypo(d); },
         {{&typeid(CChartBlockPieBeforeAfterMeals), {0, 0, 1, 0.5}, -1},
          {&typeid(CChartBlockPieTimeBlock), {0, 0.5, 1, 1}, -1}}},
        {"target range", [](ReportData& d) { return TargetRange(d); },
         {{&typeid(CChartBlockPieTargetRange), {0, 0, 1, 0.75}, -1},
          {&typeid(CChartBlockPieTargetRange), {0, 0.75, 0.5, 1}, -1},
          {&typeid(CChartBlockPieTargetRange), {0.5, 0.75, 1, 1}, -1}}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CChartSet> set = c.make(data);
        // Stops the test on a mismatch, because the loop below uses the chart number as an index
        // into the expected charts.
        ASSERT_EQ(set->GetNumCharts(), static_cast<int>(c.charts.size()));
        for (int n = 0; n < set->GetNumCharts(); ++n) {
            const ChartShape& shape = c.charts[static_cast<std::size_t>(n)];
            CWndChart* chart = set->GetChart(n);
            // Dereferencing gives typeid the chart's dynamic type, and the match is exact: a class
            // derived from the expected one would fail. This tells the single-reading trend chart
            // from the average-and-range one.
            EXPECT_EQ(typeid(*chart), *shape.kind) << n;
            const CQRect<double>& place = set->GetChartPos(n);
            // Packing the four edges into vectors makes a failure print the whole place. Exact
            // comparison works here because 0.5 and 0.75 have exact binary forms; a place such as
            // a third would need a tolerance.
            EXPECT_EQ((std::vector<double>{place.left, place.top, place.right, place.bottom}),
                      (std::vector<double>{shape.place.left, shape.place.top, shape.place.right, shape.place.bottom}))
                << n;
            // Trend charts and pies carry -1 and skip this check, since casting them to
            // CChartBlockXY& would throw std::bad_cast.
            if (shape.rangeMode >= 0) {
                EXPECT_EQ(dynamic_cast<CChartBlockXY&>(*chart).IsRangeMode(), shape.rangeMode == 1);
            }
        }
        // Every set is created and rendered whole, with or without charts.
        Show(*set, 600, 400);
    }
}

struct LayoutCase {
    const char* name;
    SetMaker make;
    int cx, cy;
    std::vector<QRect> places;
};

TEST_F(ReportChartSets, LayOutTheirChartsOnSizing)
{
    // Sizing does not simply scale the fractions from GetChartPos. At 600 by 400 the target-range
    // row is 0.32 * 300 = 96 high and starts at 304, where the fraction 0.75 would put it at 300.
    // At 301 by 500 it is 48 high and starts at 452, and the odd pixel of width goes to the right
    // pie, 150 against 151.
    const LayoutCase cases[] = {
        // The group pies' row is 0.32 times half the width high.
        {"target range", [](ReportData& d) { return TargetRange(d); }, 600, 400,
         {{0, 0, 600, 304}, {0, 304, 300, 96}, {300, 304, 300, 96}}},
        {"target range, the row follows the width", [](ReportData& d) { return TargetRange(d); }, 301, 500,
         {{0, 0, 301, 452}, {0, 452, 150, 48}, {150, 452, 151, 48}}},
        // The last pie takes what the first left.
        {"hypo", [](ReportData& d) { return Hypo(d); }, 300, 401, {{0, 0, 300, 200}, {0, 200, 300, 201}}},
        {"trend", [](ReportData& d) { return Trend(d, SDT_RANGE); }, 500, 300, {{0, 0, 500, 300}}},
        // The size a top-level window would be shown at: still laid out.
        {"trend at a window's first size", [](ReportData& d) { return Trend(d, SDT_INDIVIDUAL); }, 640, 480,
         {{0, 0, 640, 480}}},
        {"average day", [](ReportData& d) { return AverageDay(d, SDT_INDIVIDUAL); }, 500, 300, {{0, 0, 500, 300}}},
        {"average week", [](ReportData& d) { return AverageWeek(d, SDT_RANGE); }, 500, 300, {{0, 0, 500, 300}}},
        {"trend without a chart", [](ReportData& d) { return Trend(d, kOtherType); }, 500, 300, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CChartSet> set = c.make(data);
        // Must come before the geometry is read: a layout moves only charts that have a window, as
        // the next test shows.
        Show(*set, c.cx, c.cy);
        // Guards the index into the expected places. For the set without a chart this is the whole
        // check, together with having come through Show.
        ASSERT_EQ(set->GetNumCharts(), static_cast<int>(c.places.size()));
        for (int n = 0; n < set->GetNumCharts(); ++n)
            EXPECT_EQ(set->GetChart(n)->geometry(), c.places[static_cast<std::size_t>(n)]) << n;
    }
}

TEST_F(ReportChartSets, LayoutsSkipChartsWithoutAWindow)
{
    // A set that was never created has no chart windows to move.
    std::unique_ptr<CChartSet> set = TargetRange(data);
    // Compared with itself later, so the test does not rely on a particular starting geometry for
    // a chart that was never created.
    const QRect before = set->GetChart(0)->geometry();
    // Called directly, without Show. With windows, this size would give the first pie 600 by 304,
    // as in the layout table.
    set->ChartSetLayout(600, 400);
    EXPECT_EQ(set->GetChart(0)->geometry(), before);
}

struct CompareCase {
    _E_COMPARE_TYPE compare;
    // Library string ids for the left and right group pies; the overall pie's title, 153, is the
    // same for every compare type.
    std::uint32_t firstTitle, secondTitle;
};

TEST_F(ReportChartSets, TargetRangeSetTitlesItsGroupPiesByTheCompareType)
{
    const CompareCase cases[] = {{CT_BEFOREMEALS_V_AFTERMEALS, 154, 155},
                                 {CT_BEFOREBREAKFAST_V_AFTERBREAKFAST, 171, 172},
                                 {CT_BEFORELUNCH_V_AFTERLUNCH, 173, 174},
                                 {CT_BEFOREDINNER_V_AFTERDINNER, 175, 176},
                                 {CT_EVENING_V_NIGHT, 177, 178},
                                 {CT_WORKDAYS_V_NONWORKDAYS, 179, 180}};
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.compare);
        // Not shown before its titles are read: the pies have them as soon as the set is built.
        std::unique_ptr<CChartSet> set = TargetRange(data, c.compare);
        auto title = [&](int n) { return dynamic_cast<CChartBlockPie&>(*set->GetChart(n)).GetTitle(); };
        EXPECT_EQ(title(0), VelReport::LoadString(153));
        EXPECT_EQ(title(1), VelReport::LoadString(c.firstTitle));
        EXPECT_EQ(title(2), VelReport::LoadString(c.secondTitle));
        // Two empty strings would also compare equal above, so this makes sure that the first
        // group's title has real text.
        EXPECT_FALSE(title(1).empty());
    }
}

// Reads a pie's counts in slice order from its first series; at(0) throws if the chart has no
// series. The callers show the set first.
std::vector<double> SliceValues(const CWndChart& chart)
{
    std::vector<double> values;
    for (const CSeries::S_SERIES_DATA_POINT& p : chart.GetSeries().at(0)->GetPoints()) values.push_back(p.y);
    return values;
}

TEST_F(ReportChartSets, TargetRangeGroupPiesCountTheirGroupsReadings)
{
    // With the limits 180, 70 and 60 the slices run from high to low. Of all four readings, 250
    // falls in the first, 120 and 90 in the second, none in the third and 55 in the fourth, giving
    // {1, 2, 0, 1}. Among the workdays 90 drops out, which leaves {1, 1, 0, 1}, and the other
    // group holds just that 90. The first pie counts all readings whatever the compare type.
    struct {
        const char* name;
        _E_COMPARE_TYPE compare;
        std::vector<double> all, first, second;
    } cases[] = {
        // Monday 120 and 250, Tuesday 55, Saturday 90 against Monday to Friday.
        {"workdays", CT_WORKDAYS_V_NONWORKDAYS, {1, 2, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}},
        // A compare type the report does not know: both group pies take the
        // before-meal readings (08:00 before breakfast, 12:00 before lunch).
        {"unknown compare type", static_cast<_E_COMPARE_TYPE>(9), {1, 2, 0, 1}, {1, 1, 0, 0}, {1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CChartSet> set = TargetRange(data, c.compare);
        Show(*set, 600, 400);
        EXPECT_EQ(SliceValues(*set->GetChart(0)), c.all);
        EXPECT_EQ(SliceValues(*set->GetChart(1)), c.first);
        EXPECT_EQ(SliceValues(*set->GetChart(2)), c.second);
    }
    // The unknown type's group pies carry no title.
    std::unique_ptr<CChartSet> unknown = TargetRange(data, static_cast<_E_COMPARE_TYPE>(-1));
    EXPECT_EQ(dynamic_cast<CChartBlockPie&>(*unknown->GetChart(1)).GetTitle(), "");
    EXPECT_EQ(dynamic_cast<CChartBlockPie&>(*unknown->GetChart(2)).GetTitle(), "");
}

TEST_F(ReportChartSets, HypoSetWithoutHypoReadingsShowsNoDataInBothPies)
{
    // Both values lie above the limits 70 and 60, so nothing counts as hypo although there are
    // readings. They replace the fixture's readings before the set is built.
    data.Use({Reading(4, 8, 120, TMBLK_BEFORE_BFAST), Reading(4, 12, 250)});
    std::unique_ptr<CChartSet> set = Hypo(data);
    Show(*set, 300, 400);
    for (int n = 0; n < 2; ++n) EXPECT_TRUE(dynamic_cast<CChartBlockPie&>(*set->GetChart(n)).ShowsNoData()) << n;
}

TEST_F(ReportChartSets, BlockSetsGiveOneColumnStatisticPerBlockOrWeekday)
{
    struct {
        const char* name;
        // Returns the block-column base class because GetColumnStatisticsData is called through
        // it; the makers at the top return plain CChartSet, so the table builds its sets itself.
        std::function<std::unique_ptr<CChartSetBlockColumns>(ReportData&, _E_SETTINGS_DATA_TYPE)> make;
        _E_SETTINGS_DATA_TYPE type;
        // Average and number of readings for each column, with {0, 0} for an empty one so that
        // positions stay fixed. In the weekly case Monday averages (120 + 250) / 2 = 185 over 2
        // readings, and Saturday's 90 stands sixth.
        std::vector<_S_COLUMN_STATS_DATA> columns;
    } cases[] = {
        // Night first: 23:00 night 90; 08:00 before breakfast 120; 12:00
        // before lunch 250; 19:00 after dinner 55.
        {"average day", [](ReportData& d, _E_SETTINGS_DATA_TYPE t) {
             return std::make_unique<CChartSetAverageDay>(&d.raw, &d.timeBlocks, kTarget, nullptr, t); },
         SDT_INDIVIDUAL, {{90, 1}, {120, 1}, {0, 0}, {250, 1}, {0, 0}, {0, 0}, {55, 1}, {0, 0}}},
        // Monday first.
        {"average week", [](ReportData& d, _E_SETTINGS_DATA_TYPE t) {
             return std::make_unique<CChartSetAverageWeek>(&d.raw, nullptr, kTarget, t); },
         SDT_RANGE, {{185, 2}, {55, 1}, {0, 0}, {0, 0}, {0, 0}, {90, 1}, {0, 0}}},
        {"average day without a chart", [](ReportData& d, _E_SETTINGS_DATA_TYPE t) {
             return std::make_unique<CChartSetAverageDay>(&d.raw, &d.timeBlocks, kTarget, nullptr, t); },
         kOtherType, {}},
        {"average week without a chart", [](ReportData& d, _E_SETTINGS_DATA_TYPE t) {
             return std::make_unique<CChartSetAverageWeek>(&d.raw, nullptr, kTarget, t); },
         kOtherType, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CChartSetBlockColumns> set = c.make(data, c.type);
        Show(*set, 600, 400);
        // Starts with a made-up pointer and count, so a call that left the structure untouched
        // would fail the count check even for a set without charts, where zero and null are
        // expected.
        S_COLUMN_STATS stats{reinterpret_cast<_S_COLUMN_STATS_DATA*>(1), 99};
        set->GetColumnStatisticsData(&stats);
        // Ends the test on a mismatch, before the loop could read past the returned array.
        ASSERT_EQ(stats.count, static_cast<std::int16_t>(c.columns.size()));
        if (c.columns.empty()) {
            EXPECT_EQ(stats.data, nullptr);
        }
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_DOUBLE_EQ(stats.data[i].dAvgBg, c.columns[i].dAvgBg) << i;
            EXPECT_EQ(stats.data[i].uiNumTests, c.columns[i].uiNumTests) << i;
        }
        // The caller owns the returned array and frees it with the COM task allocator, which
        // accepts the null of a set without columns.
        CoTaskMemFree(stats.data);
    }
}

} // namespace
