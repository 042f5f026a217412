// The trend report hosted on the fixture patient: what it shows before a
// patient, the statistics after the host's first update, which hints
// rebuild it, the notices it sends, its legend and a host whose language
// has no satellite.
#include "GraphFixture.h"

#include "reports/statistics/src/CoStatsStandard.h"

#include "VelReport/CChartSet.h"
#include "platform/com/Activation.h"

#include <QApplication>

#include <optional>
#include <ostream>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

class TrendReport : public GraphFixture {
protected:
    // The hosted trend report, with the fixture patient when `withPatient`.
    platform::ui::ControlSite& Trend(bool withPatient = true)
    {
        platform::ui::ControlSite& site = Host(CLSID_CoTrendReport);
        if (withPatient) {
            EXPECT_EQ(As<IOrvReport>(site)->put_MetaPatient(Installation().Patient()), S_OK);
        }
        return site;
    }
    static const CoStatsStandard* Statistics(const platform::ui::ControlSite& site)
    {
        auto* stats = site.ControlWidget()->findChild<platform::ui::ControlSite*>();
        if (!stats || !stats->Control()) return nullptr;
        ComPtr<VELSTATISTICSLib::IStatsStandard> table;
        stats->Control()->QueryInterface(VELSTATISTICSLib::IStatsStandard::Iid, table.ReleaseAndGetVoidAddress());
        return static_cast<const CoStatsStandard*>(table.Get());
    }
    static std::vector<std::vector<std::string>> Cells(const CoStatsStandard& stats)
    {
        std::vector<std::vector<std::string>> rows(5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 10; ++c) rows[r].push_back(stats.StandardTable().Cell(r, c).text);
        return rows;
    }
};

TEST_F(TrendReport, WithoutAPatientThereIsNoChartAndNoStatisticsData)
{
    platform::ui::ControlSite& site = Trend(false);
    ASSERT_NE(site.ControlWidget(), nullptr);
    EXPECT_EQ(ChartSet(site), nullptr);
    EXPECT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    EXPECT_EQ(ChartSet(site), nullptr);
}

// The past 30 days end on Monday 30 December 2024: that Monday, four whole
// fixture weeks and Sunday 1 December, 240 readings. The week's 56 readings
// sum to 7,149 (squares 1,247,417; 8 above, 41 within, 4 below, 3 hypo),
// the Monday's 8 to 829 (106,223; 1, 4, 2, 1), the Sunday's 8 to 707
// (67,067; 0, 6, 2, 0): n = 240, sum 30,132, squares 5,162,958, so mean
// 125.55, deviation sqrt((5,162,958 - 30,132^2 / 240) / 239) = 75.98; bands
// 33, 174, 20, 13 (13.75, 72.5, 8.33, 5.42 %), extremes 600 and 20, 8.0 a
// day; the meter's HI and LO were entered by hand, so none count as HI or LO.
TEST_F(TrendReport, AfterTheFirstUpdateTheStatisticsAreThePast30DaysOfTheFixture)
{
    platform::ui::ControlSite& site = Trend();
    ASSERT_EQ(As<IOrvReportSettings>(site)->PutDateRange(DATERANGE_PAST_30_DAYS, 0, 0), S_OK);
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    const CoStatsStandard* stats = Statistics(site);
    ASSERT_NE(stats, nullptr);
    const std::vector<std::vector<std::string>> expected = {
        {"Blood Glucose Statistics", "", "Number", "Percent", "", "Highest (mg/dL)", "600", "", "Number of Tests", "240"},
        {"Above Target", "Above 180 mg/dL", "33", "13.8%", "", "Lowest (mg/dL)", "20", "", "Tests per Day", "8.0"},
        {"Within Target", "70 - 180 mg/dL", "174", "72.5%", "", "Average (mg/dL)", "125.6", "", "Standard Deviation",
         "76.0"},
        {"Below Target", "50 - 69 mg/dL", "20", "8.3%", "", "HI Readings", "0", "", "", ""},
        {"Hypo", "Below 50 mg/dL", "13", "5.4%", "", "LO Readings", "0", "", "", ""},
    };
    EXPECT_EQ(Cells(*stats), expected);
}

TEST_F(TrendReport, TheChartFillsTheAreaAboveTheStatisticsAcrossTheFullWidth)
{
    platform::ui::ControlSite& site = Trend();
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    QApplication::processEvents();
    const CChartSet* set = ChartSet(site);
    auto* stats = site.ControlWidget()->findChild<platform::ui::ControlSite*>();
    ASSERT_TRUE(set && stats);
    // At 800 x 600 the table takes 530 to 595, 5 pixels above the bottom.
    EXPECT_EQ(stats->geometry(), QRect(0, 530, 800, 65));
    EXPECT_EQ(set->geometry(), QRect(0, 0, 800, 530));
    EXPECT_TRUE(set->isVisible());
    // After a rebuild the new chart takes the old one's place.
    _S_REPORT_HINT full{0, 0};
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(&full), S_OK);
    EXPECT_EQ(ChartSet(site)->geometry(), QRect(0, 0, 800, 530));
    EXPECT_EQ(stats->geometry(), QRect(0, 530, 800, 65));
}

struct HintCase {
    const char* name;
    std::optional<_S_REPORT_HINT> hint; // none: a null hint
    bool rebuilds;
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

const HintCase kHints[] = {
    {"full", _S_REPORT_HINT{0, 0}, true},
    {"null", std::nullopt, true},
    {"units", _S_REPORT_HINT{1, 0}, true},
    {"patient_0x20000", _S_REPORT_HINT{0, 0x20000}, true},
    {"patient_0x8", _S_REPORT_HINT{0, 0x8}, true},
    {"units_2", _S_REPORT_HINT{2, 0}, false},
    {"patient_0x2", _S_REPORT_HINT{0, 0x2}, false},
};

class TrendHints : public TrendReport, public ::testing::WithParamInterface<HintCase> {};

TEST_P(TrendHints, RebuildOnlyForTheHintsThatChangeTheReadingsAndTellTheLegend)
{
    const HintCase& c = GetParam();
    platform::ui::ControlSite& site = Trend();
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    const CChartSet* before = ChartSet(site);
    ASSERT_NE(before, nullptr);
    auto sink = Listen(site);
    _S_REPORT_HINT hint = c.hint.value_or(_S_REPORT_HINT{});
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(c.hint ? &hint : nullptr), S_OK);
    EXPECT_EQ(ChartSet(site) != before, c.rebuilds);
    EXPECT_EQ(sink->heard, c.rebuilds ? std::vector<DISPID>{16} : std::vector<DISPID>{});
}

INSTANTIATE_TEST_SUITE_P(Hints, TrendHints, ::testing::ValuesIn(kHints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrendReport, PuttingARangeNotifiesTheLegendAndTheAdornmentsAlsoWithoutAChart)
{
    platform::ui::ControlSite& site = Trend(false);
    auto sink = Listen(site);
    ASSERT_EQ(As<IOrvReportSettings>(site)->PutDateRange(DATERANGE_PAST_7_DAYS, 0, 0), S_OK);
    EXPECT_EQ(sink->heard, (std::vector<DISPID>{16, 4}));
    EXPECT_EQ(ChartSet(site), nullptr);
}

TEST_F(TrendReport, LegendElementsAreTheChartSetsBitsAscending)
{
    platform::ui::ControlSite& site = Trend();
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    CChartSet* set = ChartSet(site);
    ASSERT_NE(set, nullptr);
    std::vector<long> bits;
    for (long bit = 1; bit <= 1024; bit <<= 1)
        if (set->GetLegendElements() & bit) bits.push_back(bit);
    ASSERT_FALSE(bits.empty());
    _S_LEGEND_OBJECT* elements = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->GetLegendElements(&elements, &count), S_OK);
    std::vector<long> answered;
    for (int i = 0; i < count; ++i) answered.push_back(elements[i].objectType);
    CoTaskMemFree(elements);
    EXPECT_EQ(answered, bits);
}

TEST_F(TrendReport, AHostThatGivesNoLocaleGetsNoWindow)
{
    container.ambients.erase(platform::ui::DISPID_AMBIENT_LOCALEID);
    HRESULT result = S_OK;
    platform::ui::ControlSite& site = Host(platform::com::GuidToString(CLSID_CoTrendReport), &result);
    EXPECT_TRUE(FAILED(result));
    EXPECT_EQ(site.ControlWidget(), nullptr);
}

} // namespace
