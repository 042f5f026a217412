// The trend charts over fixture readings in May 2026, with the display unit
// set through stand-in stores: which series each range and variant builds,
// where HI, LO, averages and range bars stand, the blank series with the
// no-data label, and midnight lines that stay one set however often the chart
// is rendered.
#include "ChartSeriesChecks.h"
#include "FakeReportStores.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CChartTrendAllAvg.h"
#include "VelReport/CChartTrendAvgRange.h"
#include "platform/sys/OleDate.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace reporttest;
using namespace VELGRIDREPORTSLib;
using VELMETAPATIENTLib::_S_REPORT_DATA;
using platform::sys::MakeDate;

namespace {

// Runs each row of a case table through two parameterised tests. The fixture copies the row's
// readings, points the raw-data struct at that copy, builds one of two chart classes over the
// row's time range and creates it inside a parent widget, but leaves rendering to the test. One
// test renders once and compares the series with the row; the other renders three times and
// compares the X-axis constant lines after each pass. Two further tests stand outside the table
// and check the X positions of bars and averages, and the tooltip text.
_S_REPORT_DATA Reading(DATE time, double value, _E_METER_RANGE range = MTRANGE_IN_RANGE)
{
    _S_REPORT_DATA r{};
    r.dtDateTime = time;
    r.dValue = value;
    r.eMeterRange = range;
    return r;
}

// Seconds are fixed at zero, so May(10, 23, 59) ends a range one minute before the midnight of the
// 11th.
DATE May(int day, int hour = 0, int minute = 0) { return MakeDate(2026, 5, day, hour, minute, 0); }

// One series the chart should hold: its legend type, the Y values of its
// points (the low ends of range bars in `lows`), markers or none, and the
// padded point count.
struct SeriesShape {
    _E_LEGEND_OBJECT legend;
    std::vector<double> ys;
    bool markers;
    int pointCount;
    // For 4 May the range bar pairs 140 in `ys` with 100 here, the day's highest and lowest
    // reading; a day with one reading has equal ends, as 90 on 5 May.
    std::vector<double> lows = {};
};

enum class Variant { Readings, Ranges };

struct TrendCase {
    const char* name;
    Variant variant;
    // In the table it moves only the HI position, from 600 to 35: the measured points keep 120 and
    // 150 under both units.
    _E_UNIT_OF_MEAS unit;
    DATE from;
    DATE to;
    std::vector<_S_REPORT_DATA> readings;
    std::vector<SeriesShape> series;
    bool noDataLabel;
    // Expected to be 1 for the ranges from 7:30 to 7:30, which cross the midnight of 5 May, and 0
    // for the ranges that start at midnight.
    int midnightLines;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// struct's bytes.
void PrintTo(const TrendCase& c, std::ostream* os) { *os << c.name; }

const std::vector<_S_REPORT_DATA> kDayWithHiLo{
    Reading(May(4, 10), 120), Reading(May(4, 12), 700, MTRANGE_HIGH_RANGE), Reading(May(4, 20), 150),
    Reading(May(4, 22), 10, MTRANGE_LOW_RANGE)};

// The 6th and the 9th have no reading and so get no average. The daily means are (100 + 140) / 2 =
// 120, then 90, 200, (60 + 80) / 2 = 70, and 110.
const std::vector<_S_REPORT_DATA> kFiveOfSevenDays{
    Reading(May(4, 8), 100), Reading(May(4, 20), 140), Reading(May(5, 9), 90),  Reading(May(7, 9), 200),
    Reading(May(8, 9), 60),  Reading(May(8, 18), 80),  Reading(May(10, 9), 110)};

// The rows copy the two vectors above, which therefore must stay defined earlier: objects of one
// source file are initialised in order of definition.
const TrendCase kCases[] = {
    {"DayFromMorningMgdl", Variant::Readings, UNIT_MGDL, May(4, 7, 30), May(5, 7, 30), kDayWithHiLo,
     {{LO_BG_MEAS_PLOT, {120, 150}, true, 4}, {LO_HI_BG_PLOT, {600}, true, 4}, {LO_LO_BG_PLOT, {0}, true, 4}},
     false, 1},
    {"DayFromMorningMmol", Variant::Readings, UNIT_MMOL, May(4, 7, 30), May(5, 7, 30), kDayWithHiLo,
     {{LO_BG_MEAS_PLOT, {120, 150}, true, 4}, {LO_HI_BG_PLOT, {35}, true, 4}, {LO_LO_BG_PLOT, {0}, true, 4}},
     false, 1},
    {"TwoDaysFromMidnight", Variant::Readings, UNIT_MGDL, May(4), May(6), kDayWithHiLo,
     {{LO_BG_MEAS_PLOT, {120, 150}, true, 4}, {LO_HI_BG_PLOT, {600}, true, 4}, {LO_LO_BG_PLOT, {0}, true, 4}},
     false, 0},
    {"ThirtyDays", Variant::Readings, UNIT_MGDL, May(1), May(31), kFiveOfSevenDays,
     {{LO_BG_MEAS_PLOT_LINE, {100, 140, 90, 200, 60, 80, 110}, false, 7},
      {LO_AVERAGE_PLOT, {120, 90, 200, 70, 110}, true, 7}},
     false, 0},
    // From 29 days the readings are a line without markers, and the readings
    // beyond the meter's range still show their symbols.
    {"ThirtyDaysWithHiLo", Variant::Readings, UNIT_MGDL, May(1), May(31), kDayWithHiLo,
     {{LO_BG_MEAS_PLOT_LINE, {120, 150}, false, 4},
      {LO_AVERAGE_PLOT, {135}, true, 4},
      {LO_HI_BG_PLOT, {600}, true, 4},
      {LO_LO_BG_PLOT, {0}, true, 4}},
     false, 0},
    // A lone reading draws no line: it keeps its marker.
    {"ThirtyDaysOneReading", Variant::Readings, UNIT_MGDL, May(1), May(31), {Reading(May(4, 10), 120)},
     {{LO_BG_MEAS_PLOT, {120}, true, 1}, {LO_AVERAGE_PLOT, {120}, true, 1}},
     false, 0},
    {"EveryReadingHi", Variant::Readings, UNIT_MGDL, May(4, 7, 30), May(5, 7, 30),
     {Reading(May(4, 9), 700, MTRANGE_HIGH_RANGE), Reading(May(4, 13), 650, MTRANGE_HIGH_RANGE)},
     {{LO_HI_BG_PLOT, {600, 600}, true, 2}}, false, 1},
    {"NoReadings", Variant::Readings, UNIT_MGDL, May(4, 7, 30), May(5, 7, 30), {},
     {{LO_NONE, {0}, false, 1}}, true, 1},
    {"RangesOnFiveOfSevenDays", Variant::Ranges, UNIT_MGDL, May(4), May(10, 23, 59), kFiveOfSevenDays,
     {{LO_RANGE_BAR, {140, 90, 200, 80, 110}, true, 7, {100, 90, 200, 60, 110}},
      {LO_AVERAGE_PLOT, {120, 90, 200, 70, 110}, true, 7}},
     false, 0},
    {"RangesWithoutReadings", Variant::Ranges, UNIT_MGDL, May(4), May(10, 23, 59), {},
     {{LO_NONE, {0}, false, 1}}, true, 0},
};

class Trend : public testing::TestWithParam<TrendCase> {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        UseFakeStores();
        Settings().bgDisplay = GetParam().unit;
        readings = GetParam().readings;
        // Refers to the fixture's vector by pointer and count, so that vector must not be resized
        // while the chart is in use. A row without readings gives a count of 0.
        raw = {readings.data(), static_cast<std::int32_t>(readings.size())};
        range = std::make_unique<CChartTimeRange>(2057, DATERANGE_RANGE, GetParam().from, GetParam().to);
        if (GetParam().variant == Variant::Readings)
            chart = std::make_unique<CChartTrendAllAvg>();
        else
            chart = std::make_unique<CChartTrendAvgRange>();
        chart->Initialize(&raw, nullptr, *range, 70, 180, 60);
        parent.resize(600, 400);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test meets a
        // chart that was not created.
        ASSERT_TRUE(chart->Create(&parent));
        chart->resize(parent.size());
    }

    // Positions are scaled by 1000 and cut to integers, so they can be compared exactly and tested
    // with a remainder: 4.125 becomes 4125.
    std::vector<int> MidnightLines()
    {
        std::vector<int> found;
        for (const platform::chart::ConstantLine& line : chart->GetIChart()->ConstantLines())
            if (line.axis == platform::chart::AxisIndex::X) found.push_back(static_cast<int>(line.value * 1000));
        return found;
    }

    // The application comes before any widget member.
    const bool appReady_ = [] {
        // SetUp would be too late for this call: `parent` is built together with the fixture, and
        // Qt aborts when a QWidget is made without an application.
        beacon_testing::EnsureWidgetApplication();
        return true;
    }();
    std::vector<_S_REPORT_DATA> readings;
    S_RAW_DATA raw;
    std::unique_ptr<CChartTimeRange> range;
    QWidget parent; // outlives the chart, its child
    // As the last member it is destroyed first. If `parent` went first, Qt would delete its child
    // and this pointer would delete it again.
    std::unique_ptr<CChartTrend> chart;
};

TEST_P(Trend, BuildsItsSeriesFromTheReadings)
{
    const TrendCase& c = GetParam();
    ASSERT_EQ(chart->Render(nullptr), 0);
    ExpectSeriesShapes(chart->GetSeries(), c.series, [](const CSeries& series, const SeriesShape& want) {
        // The padded count and the real points are checked apart: in the day rows the HI series
        // has one point but a count of 4.
        EXPECT_EQ(series.GetPointCount(), want.pointCount);
        EXPECT_EQ(series.GetMarkerShape() != platform::chart::MarkerShape::None, want.markers);
        std::vector<double> ys;
        std::vector<double> lows;
        for (const CSeries::S_SERIES_DATA_POINT& p : series.GetPoints()) {
            ys.push_back(p.y);
            lows.push_back(p.low);
        }
        EXPECT_EQ(ys, want.ys);
        if (!want.lows.empty()) {
            EXPECT_EQ(lows, want.lows);
        }
    });
    EXPECT_EQ(chart->GetIChart()->AnnotationCount() == 1, c.noDataLabel);
}

TEST_P(Trend, RendersOneSetOfMidnightLinesBetweenTicks)
{
    const TrendCase& c = GetParam();
    std::vector<int> first;
    for (int render = 0; render < 3; ++render) {
        ASSERT_EQ(chart->Render(nullptr), 0);
        // The first pass only supplies the reference; the comparison below can fail from the
        // second pass on.
        if (render == 0) first = MidnightLines();
        EXPECT_EQ(MidnightLines(), first);
    }
    ASSERT_EQ(static_cast<int>(first.size()), c.midnightLines);
    for (int x : first) {
        EXPECT_NE(x % 1000, 0) << "a midnight on a tick";
        // The midnight of 5 May is the only one inside the range of the rows that expect a line.
        // Both sides are cut to integers in the same way.
        EXPECT_EQ(x, static_cast<int>(range->Normalize(May(5)) * 1000));
    }
}

// The row names become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Trend, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TrendCase>& info) { return info.param.name; });

TEST(TrendPlacement, AveragesAtNoonAndBarsFromMidnight)
{
    beacon_testing::EnsureWidgetApplication();
    UseFakeStores();
    std::vector<_S_REPORT_DATA> readings = kFiveOfSevenDays;
    S_RAW_DATA raw{readings.data(), static_cast<std::int32_t>(readings.size())};
    const CChartTimeRange range(2057, DATERANGE_RANGE, May(4), May(10, 23, 59));
    QWidget parent;
    CChartTrendAvgRange chart;
    chart.Initialize(&raw, nullptr, range, 70, 180, 60);
    ASSERT_TRUE(chart.Create(&parent));
    ASSERT_EQ(chart.Render(nullptr), 0);
    ASSERT_EQ(chart.GetSeries().size(), 2u);
    const int days[] = {4, 5, 7, 8, 10};
    // Series 0 holds the bars and series 1 the averages. At i = 3 the day is the 8th: its bar
    // stands at 0:00 and its average at 12:00.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(chart.GetSeries()[0]->GetPoints()[i].x, range.Normalize(May(days[i])));
        EXPECT_DOUBLE_EQ(chart.GetSeries()[1]->GetPoints()[i].x, range.Normalize(May(days[i], 12)));
    }
}

TEST(TrendTooltip, ValueInTheDisplayPrecisionAndUnit)
{
    beacon_testing::EnsureWidgetApplication();
    UseFakeStores();
    const CChartTimeRange range(2057, DATERANGE_RANGE, May(4), May(5));
    // Neither readings nor a created window are needed: the tooltip text is built after Initialize
    // alone.
    S_RAW_DATA raw{};
    CChartTrendAllAvg chart;
    chart.Initialize(&raw, nullptr, range, 70, 180, 60);
    double value = 123.456;
    // The second argument selects the decimals: 0 rounds 123.456 to one place, 1 to two.
    EXPECT_EQ(chart.CreateBgTooltip(&value, 0), "123.5 mg/dL");
    EXPECT_EQ(chart.CreateBgTooltip(&value, 1), "123.46 mg/dL");
}

} // namespace
