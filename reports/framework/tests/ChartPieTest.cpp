// The pies over fixture readings: slice values by target-range class, the
// grey no-data slice with its label and no tooltip, and the time span a
// time-block slice names.
#include "FakeReportStores.h"
#include "PatientTimeBlocks.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CChartBlockPieBeforeAfterMeals.h"
#include "VelReport/CChartBlockPieTargetRange.h"
#include "VelReport/CChartBlockPieTimeBlock.h"
#include "platform/sys/OleDate.h"
#include "testing/ScopedEnv.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <vector>

using namespace reporttest;
using VELMETAPATIENTLib::_S_REPORT_DATA;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::_S_TIME_BLOCK;
using VELMETAPATIENTLib::_S_WORKDAYS;
using platform::sys::MakeDate;

namespace {

constexpr _S_TARGET_INFO kTarget{PARAM_BG, 180, 70, 60};
constexpr _S_WORKDAYS kMondayToFriday{0, 1, 1, 1, 1, 1, 0};

// All readings share one time, so value and tag alone decide which slice a reading falls in.
_S_REPORT_DATA Reading(double value, int tag = TMBLK_BEFORE_LUNCH)
{
    _S_REPORT_DATA r{};
    r.dtDateTime = MakeDate(2026, 5, 4, 12, 0, 0);
    r.dValue = value;
    r.eMealTag = static_cast<_E_TIME_BLOCK>(tag);
    r.eMeterRange = MTRANGE_IN_RANGE;
    return r;
}

std::vector<double> SliceValues(const CWndChart& chart)
{
    std::vector<double> values;
    // A chart without exactly one series gives an empty list, which fails the caller's comparison
    // instead of indexing a missing series.
    if (chart.GetSeries().size() != 1) return values;
    for (const CSeries::S_SERIES_DATA_POINT& p : chart.GetSeries()[0]->GetPoints()) values.push_back(p.y);
    return values;
}

class Pie : public testing::Test {
protected:
    void SetUp() override { UseFakeStores(); }
    S_RAW_DATA Raw(std::vector<_S_REPORT_DATA> records)
    {
        // The returned struct points into readings, so the records have to live in the fixture. A
        // second call in one test replaces them and leaves the earlier struct dangling.
        readings = std::move(records);
        return {readings.data(), static_cast<std::int32_t>(readings.size())};
    }
    // The application comes before any widget member.
    const bool appReady_ = [] {
        // This runs as a member initialiser because members are built in declaration order and Qt
        // needs the application object before a QWidget; placed after parent, or in SetUp, it
        // would come too late.
        beacon_testing::EnsureWidgetApplication();
        return true;
    }();
    QWidget parent; // outlives the charts, its children
    std::vector<_S_REPORT_DATA> readings;
};

TEST_F(Pie, TargetRangeSlicesCountAboveWithinBelowAndHypo)
{
    // Against 180, 70 and 60, three values lie above, none within, 65 and 68 below but not under
    // 60, and 50 in the hypo class. The empty class keeps its place as 0.
    S_RAW_DATA raw = Raw({Reading(200), Reading(250), Reading(300), Reading(65), Reading(68), Reading(50)});
    CChartBlockPieTargetRange pie;
    pie.Initialize(&raw, CDataBlockTargetRange::TRC_ALL, "All", kTarget, kMondayToFriday);
    ASSERT_TRUE(pie.Create(&parent));
    ASSERT_EQ(pie.Render(nullptr), 0);
    EXPECT_EQ(SliceValues(pie), (std::vector<double>{3, 0, 2, 1}));
    EXPECT_EQ(pie.GetPieType(), PIE_TARGET_RANGE);
    EXPECT_EQ(pie.GetIChart()->AnnotationCount(), 0);
    EXPECT_EQ(pie.GetIChart()->Title(), "All");
}

TEST_F(Pie, WithoutHypoReadingsShowsTheGreySliceAndLabelAndNoTooltip)
{
    std::vector<_S_TIME_BLOCK> blocks = PatientBlocks();
    S_TIME_BLOCK_DATA given{blocks.data(), 8};
    // Neither value is under 60, and these two pies count hypo readings alone, so a single slice
    // of 1.0 takes the place of the counts.
    S_RAW_DATA raw = Raw({Reading(120), Reading(200)});
    CChartBlockPieTimeBlock byBlock;
    byBlock.Initialize(&raw, &given, kTarget);
    CChartBlockPieBeforeAfterMeals byMeal;
    byMeal.Initialize(&raw, kTarget);
    for (CChartBlockPie* pie : {static_cast<CChartBlockPie*>(&byBlock), static_cast<CChartBlockPie*>(&byMeal)}) {
        ASSERT_TRUE(pie->Create(&parent));
        ASSERT_EQ(pie->Render(nullptr), 0);
        EXPECT_EQ(SliceValues(*pie), std::vector<double>{1.0});
        EXPECT_EQ(pie->GetPieType(), PIE_NO_DATA);
        EXPECT_EQ(pie->GetIChart()->AnnotationCount(), 1);
        EXPECT_FALSE(pie->GetTitle().empty());
    }
    EXPECT_EQ(byBlock.CreatePieTimeBlockTooltip(0, 0), "");
}

TEST_F(Pie, TimeBlockSliceNamesTheSpanOfItsReadingsBlock)
{
    // The tooltip writes its times by the user's locale; the German one gives the 24-hour form
    // expected below.
    beacon::testing::ScopedEnv user("LC_ALL", "de_DE.UTF-8");
    std::vector<_S_TIME_BLOCK> blocks = PatientBlocks();
    S_TIME_BLOCK_DATA given{blocks.data(), 8};
    // Tag 9 is no block: its reading goes to slice 0, whose tag no stored
    // block carries.
    S_RAW_DATA raw = Raw({Reading(50, TMBLK_BEFORE_LUNCH), Reading(40, 9), Reading(55, TMBLK_NIGHT)});
    CChartBlockPieTimeBlock pie;
    pie.Initialize(&raw, &given, kTarget);
    ASSERT_TRUE(pie.Create(&parent));
    ASSERT_EQ(pie.Render(nullptr), 0);
    // Slice 3 holds the 50 tagged before lunch and names that block's span. Slice 5 has no reading
    // and slice 0 holds the one tagged 9; both fall back to the same span.
    const struct {
        long slice;
        const char* tip;
    } cases[] = {{3, "11:30 - 12:59"}, {0, "06:00 - 08:59"}, {5, "06:00 - 08:59"}};
    for (const auto& c : cases) EXPECT_EQ(pie.CreatePieTimeBlockTooltip(0, c.slice), c.tip) << c.slice;

    // Without time blocks the pie still renders, but slice 3 has a reading and no span to name, so
    // its tooltip is empty.
    S_TIME_BLOCK_DATA none{nullptr, 0};
    CChartBlockPieTimeBlock unloaded;
    unloaded.Initialize(&raw, &none, kTarget);
    ASSERT_TRUE(unloaded.Create(&parent));
    ASSERT_EQ(unloaded.Render(nullptr), 0);
    EXPECT_EQ(unloaded.CreatePieTimeBlockTooltip(0, 3), "");
}

} // namespace
