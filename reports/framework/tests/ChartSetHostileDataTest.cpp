// Every chart set over data a report may really hand it: no readings, one,
// readings at the first and last minute of the range, values past the axis
// limits, a value that is not a number, and ten years of readings. Each set
// must create, render, lay out and paint, and what it shows must stay sound.
#include "ChartSetFixture.h"

#include "VelReport/CChartSetAverageDay.h"
#include "VelReport/CChartSetAverageWeek.h"
#include "VelReport/CChartSetHypoMeasurements.h"
#include "VelReport/CChartSetOnePageSummary.h"
#include "VelReport/CChartSetTargetRange.h"
#include "VelReport/CChartSetTrend.h"
#include "platform/com/Activation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

using namespace reporttest;
using namespace VELGRIDREPORTSLib;
using namespace VELGRAPHREPORTSLib;
using VELMETAPATIENTLib::_S_REPORT_DATA;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::_S_WORKDAYS;
using platform::sys::MakeDate;

namespace {

// The limits run from high to low: 180 and 70 bound the target, 60 is the hypo limit. The trend
// sets below take the same numbers as 70, 180, 60, so the two orders must not be mixed.
constexpr _S_TARGET_INFO kTarget{PARAM_BG, 180, 70, 60};
// Seven flags from Sunday to Saturday; the zeros at both ends are the weekend.
constexpr _S_WORKDAYS kMondayToFriday{0, 1, 1, 1, 1, 1, 0};

// Eight readings a day from 2016 on, the last ones in the report's week.
std::vector<_S_REPORT_DATA> TenYears()
{
    std::vector<_S_REPORT_DATA> readings;
    const DATE last = MakeDate(2026, 5, 10, 21, 0, 0);
    // Counting `i` down puts the oldest reading first. 30000 readings at eight a day span 3750
    // days, from 3 February 2016 at 00:00 to 10 May 2026 at 21:00, and the last 56 of them fall
    // into the report's week. Values run from 40 to 339. The tag follows from `i % 8`, so a given
    // hour has the same tag on every day.
    for (int i = 29999; i >= 0; --i)
        readings.push_back(ReadingAt(last - i / 8.0, 40 + (i * 37) % 300, static_cast<_E_TIME_BLOCK>(1 + i % 8)));
    return readings;
}

// `readings` is a function, so the ten years of records are built when a test asks for them and
// not while the table is initialised, and each call hands out a fresh vector.
struct DataCase {
    const char* name;
    std::function<std::vector<_S_REPORT_DATA>()> readings;
};

// googletest finds this by argument-dependent lookup and names the case in its output; without it
// a failing parameter is printed as raw bytes.
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

// The HostileReadings tests pick cases by position, 3 for the values past the axis and 4 for the
// one that is not a number. Add new cases at the end, or change those indices too.
const DataCase kData[] = {
    {"none", [] { return std::vector<_S_REPORT_DATA>{}; }},
    {"one", [] { return std::vector<_S_REPORT_DATA>{ReadingAt(MakeDate(2026, 5, 6, 9, 0, 0), 140)}; }},
    {"first and last minute",
     [] {
         return std::vector<_S_REPORT_DATA>{ReadingAt(MakeDate(2026, 5, 4, 0, 0, 0), 50, TMBLK_NIGHT),
                                            ReadingAt(MakeDate(2026, 5, 10, 23, 59, 0), 250, TMBLK_NIGHT)};
     }},
    {"past the axis limits",
     [] {
         // All three are marked as in the meter's range, so they reach the charts as ordinary
         // values and not as HI or LO readings.
         return std::vector<_S_REPORT_DATA>{ReadingAt(MakeDate(2026, 5, 5, 8, 0, 0), 900),
                                            ReadingAt(MakeDate(2026, 5, 5, 12, 0, 0), -20),
                                            ReadingAt(MakeDate(2026, 5, 5, 16, 0, 0), 5000)};
     }},
    {"not a number",
     [] {
         // The bad value stands between two good ones of the same time block, whose mean is 140;
         // any trace of it in a sum would turn the mean into NaN.
         return std::vector<_S_REPORT_DATA>{ReadingAt(MakeDate(2026, 5, 5, 8, 0, 0), 120),
                                            ReadingAt(MakeDate(2026, 5, 5, 12, 0, 0),
                                               std::numeric_limits<double>::quiet_NaN()),
                                            ReadingAt(MakeDate(2026, 5, 5, 16, 0, 0), 160)};
     }},
    {"ten years", TenYears},
};

using SetMaker = std::function<std::unique_ptr<CChartSet>(ReportData&)>;

// `make` passes addresses inside the ReportData it is given, so that object has to outlive the
// set.
struct SetKind {
    const char* name;
    SetMaker make;
};

std::vector<SetKind> Kinds()
{
    return {
        {"trend", [](ReportData& d) {
             return std::make_unique<CChartSetTrend>(&d.raw, nullptr, 70, 180, 60, d.range, SDT_INDIVIDUAL); }},
        {"trend ranges", [](ReportData& d) {
             return std::make_unique<CChartSetTrend>(&d.raw, nullptr, 70, 180, 60, d.range, SDT_RANGE); }},
        {"average day", [](ReportData& d) {
             return std::make_unique<CChartSetAverageDay>(&d.raw, &d.timeBlocks, kTarget, nullptr, SDT_INDIVIDUAL); }},
        {"average week", [](ReportData& d) {
             return std::make_unique<CChartSetAverageWeek>(&d.raw, nullptr, kTarget, SDT_RANGE); }},
        {"hypo", [](ReportData& d) {
             return std::make_unique<CChartSetHypoMeasurements>(&d.raw, &d.timeBlocks, kTarget); }},
        {"target range", [](ReportData& d) {
             return std::make_unique<CChartSetTargetRange>(&d.raw, CT_WORKDAYS_V_NONWORKDAYS, kMondayToFriday,
                                                           kTarget); }},
        {"one-page summary", [](ReportData& d) {
             std::array<CChartSetOnePageSummary::S_GRAPH_INFO, 3> graphs;
             const _E_GRAPH_TYPE types[] = {GT_TREND, GT_AVERAGE_DAY, GT_TARGET_RANGE};
             // `types` is read with the index of `graphs`, so both need the same length: a fourth
             // graph without a fourth type would read past the end of `types`.
             for (std::size_t k = 0; k < graphs.size(); ++k) {
                 graphs[k].graphType = types[k];
                 graphs[k].records = d.raw;
                 graphs[k].target = kTarget;
                 graphs[k].timeRange = d.range;
                 graphs[k].timeBlocks = &d.timeBlocks;
             }
             return std::make_unique<CChartSetOnePageSummary>(graphs); }},
    };
}

class HostileData : public ChartSetFixture, public testing::WithParamInterface<DataCase> {};

TEST_P(HostileData, EverySetCreatesRendersAndPaints)
{
    // Use comes before any set is made: it points `raw` at the new records, and the makers hand on
    // the address of `raw`.
    data.Use(GetParam().readings());
    for (const SetKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<CChartSet> set = kind.make(data);
        Show(*set, 640, 480);
        // Grabbing paints the whole widget offscreen, so every chart's paint code runs here even
        // though no window is shown. The size comparison counts device pixels and so holds at a
        // pixel ratio of 1.
        const QImage shown = set->grab().toImage();
        EXPECT_EQ(shown.size(), QSize(640, 480));
    }
}

TEST_P(HostileData, ColumnStatisticsStayNumbers)
{
    data.Use(GetParam().readings());
    // Both kinds derive from CChartSetBlockColumns, which offers the column statistics, so one
    // loop can serve them.
    std::unique_ptr<CChartSetBlockColumns> sets[] = {
        std::make_unique<CChartSetAverageDay>(&data.raw, &data.timeBlocks, kTarget, nullptr, SDT_INDIVIDUAL),
        std::make_unique<CChartSetAverageWeek>(&data.raw, nullptr, kTarget, SDT_INDIVIDUAL)};
    for (auto& set : sets) {
        Show(*set, 640, 480);
        S_COLUMN_STATS stats;
        set->GetColumnStatisticsData(&stats);
        // A column without readings is the case to watch, since 0.0 / 0 is NaN. EXPECT rather than
        // ASSERT lets the loop finish, so that the array is freed below.
        for (int i = 0; i < stats.count; ++i) EXPECT_TRUE(std::isfinite(stats.data[i].dAvgBg)) << i;
        CoTaskMemFree(stats.data);
    }
}

class HostileReadings : public ChartSetFixture {};

TEST_F(HostileReadings, AReadingThatIsNotANumberIsPassedOver)
{
    // Tuesday before lunch: 120, a value that is not a number, 160.
    data.Use(kData[4].readings());
    CChartSetAverageDay day(&data.raw, &data.timeBlocks, kTarget, nullptr, SDT_INDIVIDUAL);
    Show(day, 640, 480);
    S_COLUMN_STATS stats;
    day.GetColumnStatisticsData(&stats);
    ASSERT_EQ(stats.count, 8);
    // Index 3 is the column before lunch, the tag all three readings carry: (120 + 160) / 2 = 140
    // from two tests. The ASSERT on the count above keeps this index inside the array.
    EXPECT_EQ(stats.data[3].dAvgBg, 140);
    EXPECT_EQ(stats.data[3].uiNumTests, 2u);
    CoTaskMemFree(stats.data);

    CChartSetTargetRange range(&data.raw, CT_WORKDAYS_V_NONWORKDAYS, kMondayToFriday, kTarget);
    Show(range, 640, 480);
    std::vector<double> slices;
    // NaN fails every comparison with a limit, so sorting by limits alone could drop it into
    // whichever slice takes the rest. Only 120 and 160 may count, both between 70 and 180, which
    // makes the second slice 2 and leaves the others at 0.
    for (const CSeries::S_SERIES_DATA_POINT& p : range.GetChart(0)->GetSeries().at(0)->GetPoints())
        slices.push_back(p.y);
    EXPECT_EQ(slices, (std::vector<double>{0, 2, 0, 0}));

    CChartSetTrend trend(&data.raw, nullptr, 70, 180, 60, data.range, SDT_INDIVIDUAL);
    Show(trend, 640, 480);
    std::vector<double> averages, readings;
    for (CSeries* series : trend.GetChart(0)->GetSeries()) {
        // The chart holds several series, told apart by legend type. Tuesday is the only day with
        // readings, so one average of 140 is expected, and the readings appear in time order
        // without the bad one.
        for (const CSeries::S_SERIES_DATA_POINT& p : series->GetPoints()) {
            if (series->GetSeriesType() == LO_AVERAGE_PLOT) averages.push_back(p.y);
            if (series->GetSeriesType() == LO_BG_MEAS_PLOT) readings.push_back(p.y);
        }
    }
    EXPECT_EQ(averages, (std::vector<double>{140}));
    EXPECT_EQ(readings, (std::vector<double>{120, 160}));
}

TEST_F(HostileReadings, ValuesPastTheAxisPaintNothingOutsideThePlot)
{
    // The same chart without readings shows what lies outside the plot.
    auto grab = [this](std::vector<_S_REPORT_DATA> readings, platform::gdi::CRect* plot) {
        // Each call refills the fixture's data and builds its own set, which is gone before the
        // next call replaces the records.
        data.Use(std::move(readings));
        CChartSetTrend set(&data.raw, nullptr, 70, 180, 60, data.range, SDT_INDIVIDUAL);
        Show(set, 640, 480);
        QImage shown = set.grab().toImage().convertToFormat(QImage::Format_RGB32);
        *plot = set.GetIChart(0)->PlotRect();
        return shown;
    };
    platform::gdi::CRect plot, emptyPlot;
    const QImage shown = grab(kData[3].readings(), &plot);
    // One reading in range as well: the chart has no no-data label.
    const QImage empty = grab({ReadingAt(MakeDate(2026, 5, 8, 12, 0, 0), 100)}, &emptyPlot);
    // The pixel comparison means something only if both charts put the plot at the same place;
    // different axis labels, for instance, could move it.
    ASSERT_EQ(plot, emptyPlot);
    ASSERT_FALSE(plot.IsRectEmpty());
    int outside = 0;
    // The plot's right and bottom edges are exclusive, so a pixel at x == plot.right already
    // counts as outside.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!(x >= plot.left && x < plot.right && y >= plot.top && y < plot.bottom) &&
                shown.pixel(x, y) != empty.pixel(x, y))
                ++outside;
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileData, testing::ValuesIn(kData),
                         [](const testing::TestParamInfo<DataCase>& info) {
                             std::string name;
                             // googletest accepts only letters, digits and underscores here, so
                             // "not a number" becomes "notanumber". Names must still differ once
                             // stripped. The cast is needed because std::isalnum is undefined for
                             // negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

} // namespace
