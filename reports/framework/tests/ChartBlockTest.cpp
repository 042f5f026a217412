// The block charts over fixture readings tagged with meal time blocks or on
// weekdays, with the display unit set through stand-in stores: where single
// readings, HI/LO symbols, averages and range bars stand, how many points
// each series carries, the blank series with the no-data label, and the time
// span in a column's tooltip.
#include "ChartSeriesChecks.h"
#include "FakeReportStores.h"
#include "PatientTimeBlocks.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CChartBlockDaysOfWeek.h"
#include "VelReport/CChartBlockTimeBlocks.h"
#include "platform/com/Activation.h"
#include "platform/sys/OleDate.h"
#include "testing/ScopedEnv.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace reporttest;
using namespace VELGRIDREPORTSLib;
using VELMETAPATIENTLib::_S_REPORT_DATA;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::_S_TIME_BLOCK;
using platform::sys::MakeDate;

namespace {

constexpr _S_TARGET_INFO kTarget{PARAM_BG, 180, 70, 60};

// The tag and not the hour decides the column, so a reading at 18:00 may carry the after-breakfast
// tag. All readings fall on Monday 4 May 2026, and the fields not set here are zero.
_S_REPORT_DATA Tagged(int hour, _E_TIME_BLOCK tag, double value, _E_METER_RANGE range = MTRANGE_IN_RANGE)
{
    _S_REPORT_DATA r{};
    r.dtDateTime = MakeDate(2026, 5, 4, hour, 0, 0);
    r.dValue = value;
    r.eMealTag = tag;
    r.eMeterRange = range;
    return r;
}

// All at 07:00, so they share one X; the values 100 to 119 keep them apart.
std::vector<_S_REPORT_DATA> TwentyBeforeBreakfast()
{
    std::vector<_S_REPORT_DATA> readings;
    for (int i = 0; i < 20; ++i) readings.push_back(Tagged(7, TMBLK_BEFORE_BFAST, 100 + i));
    return readings;
}

// One series: legend type, its points' X and Y (and the low ends of bars).
struct SeriesShape {
    _E_LEGEND_OBJECT legend;
    std::vector<double> xs;
    std::vector<double> ys;
    // Left empty for series that are not bars, and then not compared.
    std::vector<double> lows = {};
};

struct BlockCase {
    const char* name;
    _E_SETTINGS_DATA_TYPE type;
    _E_UNIT_OF_MEAS unit;
    std::vector<_S_REPORT_DATA> readings;
    std::vector<SeriesShape> series;
    bool noDataLabel;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

std::vector<double> Repeat(double value, int times) { return std::vector<double>(static_cast<std::size_t>(times), value); }

// A reading stands at column + 0.1 + 0.8 * hour / 24, with night as column 0. Noon before lunch,
// column 3, gives 3.5; 18:00 after breakfast, column 2, gives 2.7. HI and LO symbols sit at the
// ends of the scale, 600 or 35 above and 0 below, and stay out of the averages and range bars.
// Averages stand in mid-column, bars at the column's left edge. A series of readings takes at most
// eight points, so twenty are split 8, 8 and 4. Without readings one blank point remains.
const BlockCase kCases[] = {
    {"NoonBeforeLunch", SDT_INDIVIDUAL, UNIT_MGDL, {Tagged(12, TMBLK_BEFORE_LUNCH, 120)},
     {{LO_BG_MEAS_PLOT_NO_LINE, {3.5}, {120}}, {LO_AVERAGE_PLOT, {3.5}, {120}}}, false},
    {"HiAfterBreakfastMgdl", SDT_INDIVIDUAL, UNIT_MGDL, {Tagged(18, TMBLK_AFTER_BFAST, 700, MTRANGE_HIGH_RANGE)},
     {{LO_AVERAGE_PLOT, {}, {}}, {LO_HI_BG_PLOT, {2.7}, {600}}}, false},
    {"HiAfterBreakfastMmol", SDT_INDIVIDUAL, UNIT_MMOL, {Tagged(18, TMBLK_AFTER_BFAST, 40, MTRANGE_HIGH_RANGE)},
     {{LO_AVERAGE_PLOT, {}, {}}, {LO_HI_BG_PLOT, {2.7}, {35}}}, false},
    {"LoAtMidnightAtNight", SDT_INDIVIDUAL, UNIT_MGDL, {Tagged(0, TMBLK_NIGHT, 10, MTRANGE_LOW_RANGE)},
     {{LO_AVERAGE_PLOT, {}, {}}, {LO_LO_BG_PLOT, {0.1}, {0}}}, false},
    {"TwentyInOneBlock", SDT_INDIVIDUAL, UNIT_MGDL, TwentyBeforeBreakfast(),
     {{LO_BG_MEAS_PLOT_NO_LINE, Repeat(1.1 + 0.8 * 7 / 24, 8), {100, 101, 102, 103, 104, 105, 106, 107}},
      {LO_BG_MEAS_PLOT_NO_LINE, Repeat(1.1 + 0.8 * 7 / 24, 8), {108, 109, 110, 111, 112, 113, 114, 115}},
      {LO_BG_MEAS_PLOT_NO_LINE, Repeat(1.1 + 0.8 * 7 / 24, 4), {116, 117, 118, 119}},
      {LO_AVERAGE_PLOT, {1.5}, {109.5}}},
     false},
    {"RangeInOneBlock", SDT_RANGE, UNIT_MGDL,
     {Tagged(12, TMBLK_BEFORE_LUNCH, 100), Tagged(13, TMBLK_BEFORE_LUNCH, 140),
      Tagged(14, TMBLK_BEFORE_LUNCH, 700, MTRANGE_HIGH_RANGE)},
     {{LO_RANGE_BAR, {3}, {140}, {100}}, {LO_AVERAGE_PLOT, {3.5}, {120}}}, false},
    {"NoReadings", SDT_INDIVIDUAL, UNIT_MGDL, {}, {{LO_NONE, {0}, {0}}}, true},
    {"RangeWithoutReadings", SDT_RANGE, UNIT_MGDL, {}, {{LO_NONE, {0}, {0}}}, true},
};

class BlockChartTest : public testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        UseFakeStores();
        parent.resize(600, 400);
    }
    // Builds the chart over member data. The blocks are passed on as a pointer, so the caller
    // keeps them alive while the chart is used.
    void Make(std::vector<_S_REPORT_DATA> records, _E_SETTINGS_DATA_TYPE type, S_TIME_BLOCK_DATA* blocks)
    {
        // Moved into the member first, because the next line takes a pointer into it and the chart
        // works from that pointer after this call returns.
        readings = std::move(records);
        raw = {readings.data(), static_cast<std::int32_t>(readings.size())};
        chart = std::make_unique<CChartBlockTimeBlocks>();
        chart->Initialize(&raw, blocks, kTarget, nullptr, type);
        ASSERT_TRUE(chart->Create(&parent));
        chart->resize(parent.size());
    }
    // The application comes before any widget member.
    const bool appReady_ = [] {
        // Members are built in order of declaration and before SetUp runs. The widget below needs
        // a running application, so the call in SetUp alone would come too late.
        beacon_testing::EnsureWidgetApplication();
        return true;
    }();
    QWidget parent; // outlives the chart, its child
    std::vector<_S_REPORT_DATA> readings;
    S_RAW_DATA raw{};
    // Declared last and so destroyed first: the chart then leaves its parent by itself. The other
    // way round the parent would delete its child and this pointer would delete it again.
    std::unique_ptr<CChartBlockTimeBlocks> chart;
};

class TimeBlockSeries : public BlockChartTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(TimeBlockSeries, StandWhereTheirBlocksAndTimesPutThem)
{
    const BlockCase& c = GetParam();
    // Set before the chart is made, since the unit decides where HI symbols stand.
    Settings().bgDisplay = c.unit;
    std::vector<_S_TIME_BLOCK> blocks = PatientBlocks();
    S_TIME_BLOCK_DATA given{blocks.data(), 8};
    Make(c.readings, c.type, &given);
    ASSERT_EQ(chart->Render(nullptr), 0);
    ExpectSeriesShapes(chart->GetSeries(), c.series, [](const CSeries& series, const SeriesShape& want) {
        const std::vector<CSeries::S_SERIES_DATA_POINT>& points = series.GetPoints();
        // Ends this comparison on a wrong count, before the expected values are indexed.
        ASSERT_EQ(points.size(), want.xs.size());
        for (std::size_t p = 0; p < points.size(); ++p) {
            // X comes out of a division by 24 and needs a tolerance; the Y values are exact.
            EXPECT_NEAR(points[p].x, want.xs[p], 1e-9);
            EXPECT_EQ(points[p].y, want.ys[p]);
            if (!want.lows.empty()) {
                EXPECT_EQ(points[p].low, want.lows[p]);
            }
        }
    });
    // The label is the one annotation expected, and it must be absent when there is anything to
    // show.
    EXPECT_EQ(chart->GetIChart()->AnnotationCount() == 1, c.noDataLabel);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeBlockSeries, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST_F(BlockChartTest, ColumnTooltipsGiveTheBlocksTimeSpan)
{
    // A German user environment must not change the way the times are written.
    beacon::testing::ScopedEnv user("LC_ALL", "de_DE.UTF-8");
    std::vector<_S_TIME_BLOCK> blocks = PatientBlocks();
    S_TIME_BLOCK_DATA given{blocks.data(), 8};
    Make({}, SDT_INDIVIDUAL, &given);
    const struct {
        // Columns follow the display order, so 0 is night, whose span runs over midnight. A span
        // ends one minute before the next block begins: night ends at 05:59 because column 1
        // starts at 06:00. Columns 8 and -1 lie just outside and give no text.
        short column;
        const char* tip;
    } cases[] = {{0, "22:00 - 05:59"}, {1, "06:00 - 08:59"}, {3, "11:30 - 12:59"}, {7, "21:00 - 21:59"}, {8, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(chart->CreateTimeBlockTooltip(c.column), c.tip) << c.column;
}

TEST_F(BlockChartTest, APatientWithoutTimeBlocksRendersAndShowsNoSpans)
{
    beacon::testing::ScopedEnv user("LC_ALL", "de_DE.UTF-8");
    // Two blocks given, more behind them in the array that must not be read.
    std::vector<_S_TIME_BLOCK> blocks = PatientBlocks();
    // No array at all: rendering must still succeed, and the tooltip is empty.
    S_TIME_BLOCK_DATA none{nullptr, 0};
    S_TIME_BLOCK_DATA two{blocks.data(), 2};
    Make({Tagged(12, TMBLK_BEFORE_LUNCH, 120)}, SDT_INDIVIDUAL, &none);
    EXPECT_EQ(chart->Render(nullptr), 0);
    EXPECT_EQ(chart->CreateTimeBlockTooltip(0), "");
    Make({Tagged(12, TMBLK_BEFORE_LUNCH, 120)}, SDT_INDIVIDUAL, &two);
    EXPECT_EQ(chart->Render(nullptr), 0);
    EXPECT_EQ(chart->CreateTimeBlockTooltip(1), "06:00 - 08:59");
    // The last block given runs round to the start of the first: the first begins at 06:00, so
    // this one ends at 05:59. Had the third entry been read, the span would have ended earlier.
    EXPECT_EQ(chart->CreateTimeBlockTooltip(2), "09:00 - 05:59");
    EXPECT_EQ(chart->CreateTimeBlockTooltip(3), "");
    // Night is not among the two given, so its column has no span although other columns do.
    EXPECT_EQ(chart->CreateTimeBlockTooltip(0), "");
}

TEST_F(BlockChartTest, StatisticsGiveEachBlocksInRangeAverageAndCount)
{
    std::vector<_S_TIME_BLOCK> blocks = PatientBlocks();
    S_TIME_BLOCK_DATA given{blocks.data(), 8};
    Make({Tagged(12, TMBLK_BEFORE_LUNCH, 100), Tagged(13, TMBLK_BEFORE_LUNCH, 140),
          Tagged(14, TMBLK_BEFORE_LUNCH, 700, MTRANGE_HIGH_RANGE), Tagged(23, TMBLK_NIGHT, 90)},
         SDT_INDIVIDUAL, &given);
    ASSERT_EQ(chart->Render(nullptr), 0);
    S_COLUMN_STATS stats;
    chart->GetStatisticsData(&stats);
    ASSERT_EQ(stats.count, 8);
    const struct {
        int block;
        double average;
        unsigned int tests;
    } cases[] = {{0, 90, 1}, {1, 0, 0}, {3, 120, 2}, {7, 0, 0}};
    // Indexed by display column. Column 3 holds 100, 140 and a HI of 700: the HI is neither
    // averaged nor counted, which leaves 120 from 2 tests. Columns without readings give zeros.
    for (const auto& c : cases) {
        EXPECT_EQ(stats.data[c.block].dAvgBg, c.average) << c.block;
        EXPECT_EQ(stats.data[c.block].uiNumTests, c.tests) << c.block;
    }
    // The array was allocated for the caller, who frees it.
    CoTaskMemFree(stats.data);
}

TEST_F(BlockChartTest, WeekdayReadingsStandInTheirDaysColumn)
{
    // Monday 4 May 2026 at 12:00, Sunday 10 May at 06:00.
    std::vector<_S_REPORT_DATA> records{Tagged(12, TMBLK_NONE, 100), Tagged(6, TMBLK_NONE, 200)};
    // Moves the second reading from Monday to Sunday at 06:00.
    records[1].dtDateTime = MakeDate(2026, 5, 10, 6, 0, 0);
    S_RAW_DATA weekRaw{records.data(), 2};
    CChartBlockDaysOfWeek week;
    week.Initialize(&weekRaw, nullptr, kTarget, SDT_INDIVIDUAL);
    ASSERT_TRUE(week.Create(&parent));
    ASSERT_EQ(week.Render(nullptr), 0);
    ASSERT_GE(week.GetSeries().size(), 1u);
    const std::vector<CSeries::S_SERIES_DATA_POINT>& points = week.GetSeries()[0]->GetPoints();
    ASSERT_EQ(points.size(), 2u);
    // Weekday columns keep a margin of 0.0875 on each side of a width of 0.825. Monday is column
    // 0, and noon is half the day, which gives 0.5.
    EXPECT_NEAR(points[0].x, 0 + 0.0875 + 0.825 / 2, 1e-9);
    // Sunday is column 6, and 06:00 is a quarter of the day, which gives 6.29375.
    EXPECT_NEAR(points[1].x, 6 + 0.0875 + 0.825 / 4, 1e-9);
}

} // namespace
