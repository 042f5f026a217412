// The standard table's numbers against tables worked out by hand: the
// cells as the control shows them after SetLocale and SetData, written by
// the real measurement object in the display unit and the user's locale.
#include "StatsFixture.h"

#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/CTargetRange.h"
#include "VelReport/VelReport.h"
#include "platform/com/Activation.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

using namespace stats_testing;
using namespace VELORVIADATALib;
namespace mp = VELMETAPATIENTLib;

namespace {

mp::_S_REPORT_DATA Reading(double value, _E_METER_RANGE range = MTRANGE_IN_RANGE)
{
    mp::_S_REPORT_DATA record{};
    record.dValue = value;
    record.eMeterRange = range;
    return record;
}
const mp::_S_REPORT_DATA HI = Reading(600, MTRANGE_HIGH_RANGE);
const mp::_S_REPORT_DATA LO = Reading(20, MTRANGE_LOW_RANGE);
const mp::_S_REPORT_DATA NONE = Reading(0, MTRANGE_NO_MEAS);

// The value cells in the order they are listed below.
const std::pair<int, int> kValueCells[] = {{0, 5}, {0, 6}, {0, 9}, {1, 1}, {1, 2}, {1, 3}, {1, 5}, {1, 6},
                                           {1, 9}, {2, 1}, {2, 2}, {2, 3}, {2, 5}, {2, 6}, {2, 9}, {3, 1},
                                           {3, 2}, {3, 3}, {3, 6}, {4, 1}, {4, 2}, {4, 3}, {4, 6}};

struct Expected {
    // Row 0: highest heading, highest, readings.
    const char *highestHeading, *highest, *readings;
    // Row 1: above band, count, percent; lowest heading, lowest; tests per day.
    const char *aboveBand, *above, *abovePercent, *lowestHeading, *lowest, *perDay;
    // Row 2: within band, count, percent; mean heading, mean; deviation.
    const char *withinBand, *within, *withinPercent, *meanHeading, *mean, *deviation;
    // Row 3: below band, count, percent; HI count.
    const char *belowBand, *below, *belowPercent, *hi;
    // Row 4: hypo band, count, percent; LO count.
    const char *hypoBand, *hypo, *hypoPercent, *lo;

    std::vector<std::string> InCellOrder() const
    {
        return {highestHeading, highest,   readings,      aboveBand,  above,  abovePercent,
                lowestHeading,  lowest,    perDay,        withinBand, within, withinPercent,
                meanHeading,    mean,      deviation,     belowBand,  below,  belowPercent,
                hi,             hypoBand,  hypo,          hypoPercent, lo};
    }
};

struct Case {
    const char* description;
    std::vector<mp::_S_REPORT_DATA> records;
    mp::_S_TARGET_INFO target;
    unsigned days;
    _E_UNIT_OF_MEAS unit;
    const char* userLocale; // null: the environment's
    Expected expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.description; }

constexpr mp::_S_TARGET_INFO kMgdl{PARAM_BG, 180, 70, 50};

const Case kCases[] = {
    {"no records: zeros in their precisions, the bands still from the targets",
     {}, kMgdl, 30, UNIT_MGDL, nullptr,
     {"Highest (mg/dL)", "0", "0",
      "Above 180 mg/dL", "0", "0.0%", "Lowest (mg/dL)", "0", "0.0",
      "70 - 180 mg/dL", "0", "0.0%", "Average (mg/dL)", "0.0", "0.0",
      "50 - 69 mg/dL", "0", "0.0%", "0",
      "Below 50 mg/dL", "0", "0.0%", "0"}},
    {"only HI and LO readings: counted apart, nothing else",
     {HI, HI, LO}, kMgdl, 7, UNIT_MGDL, nullptr,
     {"Highest (mg/dL)", "0", "0",
      "Above 180 mg/dL", "0", "0.0%", "Lowest (mg/dL)", "0", "0.0",
      "70 - 180 mg/dL", "0", "0.0%", "Average (mg/dL)", "0.0", "0.0",
      "50 - 69 mg/dL", "0", "0.0%", "2",
      "Below 50 mg/dL", "0", "0.0%", "1"}},
    {"one reading: no deviation, mean highest and lowest alike",
     {Reading(123)}, kMgdl, 1, UNIT_MGDL, nullptr,
     {"Highest (mg/dL)", "123", "1",
      "Above 180 mg/dL", "0", "0.0%", "Lowest (mg/dL)", "123", "1.0",
      "70 - 180 mg/dL", "1", "100.0%", "Average (mg/dL)", "123.0", "0.0",
      "50 - 69 mg/dL", "0", "0.0%", "0",
      "Below 50 mg/dL", "0", "0.0%", "0"}},
    {"the band edges with HI, LO and a record without reading over three days",
     {Reading(40), Reading(50), Reading(69), Reading(70), Reading(180), Reading(181), HI, HI, LO, NONE}, kMgdl, 3,
     UNIT_MGDL, nullptr,
     {"Highest (mg/dL)", "181", "6",
      "Above 180 mg/dL", "1", "16.7%", "Lowest (mg/dL)", "40", "2.0",
      "70 - 180 mg/dL", "2", "33.3%", "Average (mg/dL)", "98.3", "64.7",
      "50 - 69 mg/dL", "2", "33.3%", "2",
      "Below 50 mg/dL", "1", "16.7%", "1"}},
    {"no days in the period: no tests per day",
     {Reading(100), Reading(200)}, kMgdl, 0, UNIT_MGDL, nullptr,
     {"Highest (mg/dL)", "200", "2",
      "Above 180 mg/dL", "1", "50.0%", "Lowest (mg/dL)", "100", "0.0",
      "70 - 180 mg/dL", "1", "50.0%", "Average (mg/dL)", "150.0", "70.7",
      "50 - 69 mg/dL", "0", "0.0%", "0",
      "Below 50 mg/dL", "0", "0.0%", "0"}},
    {"the low level one increment under the hypo level: the hypo level twice",
     {Reading(69)}, {PARAM_BG, 180, 70, 70}, 1, UNIT_MGDL, nullptr,
     {"Highest (mg/dL)", "69", "1",
      "Above 180 mg/dL", "0", "0.0%", "Lowest (mg/dL)", "69", "1.0",
      "70 - 180 mg/dL", "0", "0.0%", "Average (mg/dL)", "69.0", "0.0",
      "70 - 70 mg/dL", "0", "0.0%", "0",
      "Below 70 mg/dL", "1", "100.0%", "0"}},
    {"mmol/L for a German user: comma and rounding of the measurement object",
     {Reading(5.5), Reading(10.05), Reading(3.2)}, {PARAM_BG, 10.0, 3.9, 2.8}, 2, UNIT_MMOL, "de_DE.UTF-8",
     {"Highest (mmol/L)", "10,1", "3",
      "Above 10,0 mmol/L", "1", "33,3%", "Lowest (mmol/L)", "3,2", "1,5",
      "3,9 - 10,0 mmol/L", "1", "33,3%", "Average (mmol/L)", "6,25", "3,5",
      "2,8 - 3,8 mmol/L", "1", "33,3%", "0",
      "Below 2,8 mmol/L", "0", "0,0%", "0"}},
    {"values that are no numbers are no readings",
     {Reading(123), Reading(std::numeric_limits<double>::quiet_NaN()),
      Reading(std::numeric_limits<double>::infinity()), Reading(-std::numeric_limits<double>::infinity())},
     kMgdl, 1, UNIT_MGDL, nullptr,
     {"Highest (mg/dL)", "123", "1",
      "Above 180 mg/dL", "0", "0.0%", "Lowest (mg/dL)", "123", "1.0",
      "70 - 180 mg/dL", "1", "100.0%", "Average (mg/dL)", "123.0", "0.0",
      "50 - 69 mg/dL", "0", "0.0%", "0",
      "Below 50 mg/dL", "0", "0.0%", "0"}},
};

// Makes `unit` the blood-glucose display unit of the installation while it lives.
class DisplayUnit {
public:
    explicit DisplayUnit(_E_UNIT_OF_MEAS unit) { Put(unit); }
    ~DisplayUnit() { Put(UNIT_MGDL); }

private:
    static void Put(_E_UNIT_OF_MEAS unit)
    {
        ComPtr<IUnits> units;
        ASSERT_EQ(units.CreateInstance(CLSID_CoMeasurement), S_OK);
        _S_MEAS_CATEGORY_UNIT chosen[] = {{PARAM_BG, unit}, {PARAM_CARBOHYDRATE, UNIT_CARB_GRAM}};
        ASSERT_EQ(units->PutDisplayUnits(chosen, 2), S_OK);
    }
};

class StandardStatistics : public ::testing::TestWithParam<Case> {};

TEST_P(StandardStatistics, ValueCellsShowTheHandWorkedTable)
{
    const Case& c = GetParam();
    std::optional<beacon::testing::ScopedEnv> locale;
    if (c.userLocale) locale.emplace("LC_ALL", c.userLocale);
    Hosted<CoStatsStandard> host;
    DisplayUnit unit(c.unit);
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);

    std::vector<mp::_S_REPORT_DATA> records = c.records;
    mp::_S_REPORT_DATA* array = records.data();
    mp::_S_TARGET_INFO target = c.target;
    const LogWatch log;
    ASSERT_EQ(host.control->SetData(&array, static_cast<short>(records.size()), &target, c.days), S_OK);
    EXPECT_EQ(log.Added(), "");

    const std::vector<std::string> expected = c.expected.InCellOrder();
    const CStatsTable& table = host.control->Table();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto [row, column] = kValueCells[i];
        EXPECT_EQ(table.Cell(row, column).text, expected[i]) << "cell (" << row << ", " << column << ")";
    }
}

// The extremes come from the readings alone: no start value stands in for
// "none yet" (the measurement object writes no sign, so this is checked on
// the numbers).
TEST(StandardStatisticsNumbers, ExtremesAreTheReadingsOwnWhateverTheirValues)
{
    const mp::_S_REPORT_DATA minusOne[] = {Reading(-1), Reading(100)};
    const auto first = CStandardStatsTable::Compute(minusOne, 2, kMgdl, 1);
    EXPECT_EQ(first.lowest, -1);
    EXPECT_EQ(first.highest, 100);
    const mp::_S_REPORT_DATA negative[] = {Reading(-5), Reading(-10)};
    const auto second = CStandardStatsTable::Compute(negative, 2, kMgdl, 1);
    EXPECT_EQ(second.highest, -5);
    EXPECT_EQ(second.lowest, -10);
}

TEST(StandardStatisticsInput, MissingRecordsOrTargetAreRefusedAndLogged)
{
    Hosted<CoStatsStandard> host;
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    mp::_S_TARGET_INFO target = kMgdl;
    mp::_S_REPORT_DATA* none = nullptr;
    mp::_S_REPORT_DATA reading = Reading(100);
    mp::_S_REPORT_DATA* one = &reading;
    const LogWatch log;
    EXPECT_EQ(host.control->SetData(nullptr, 1, &target, 1), E_POINTER);
    EXPECT_EQ(host.control->SetData(&none, 1, &target, 1), E_POINTER);
    EXPECT_EQ(host.control->SetData(&one, 1, nullptr, 1), E_POINTER);
    const std::string context = "Standard Stats unable to set up the data.";
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{Entry(E_POINTER, context), Entry(E_POINTER, context),
                                                       Entry(E_POINTER, context)}));
    // No records to read needs no array.
    EXPECT_EQ(host.control->SetData(nullptr, 0, &target, 1), S_OK);
    EXPECT_EQ(host.control->SetData(nullptr, -5, &target, 1), S_OK);
    EXPECT_EQ(host.control->Table().Cell(0, 9).text, "0");
}

INSTANTIATE_TEST_SUITE_P(HandWorked, StandardStatistics, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

// The target-range pie beside the table shows each band's share as the
// table does: a share on a half of its last place (2 of 32 is 6.25%) reads
// alike in both, for an English and a German user.
struct ShareCase {
    int below, within; // readings below the target and within it
    const char* userLocale;
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.below << " of " << c.below + c.within << " " << c.userLocale; }

class PieAndTable : public ::testing::TestWithParam<ShareCase> {};

TEST_P(PieAndTable, ShowOneShareAlike)
{
    const ShareCase& c = GetParam();
    beacon::testing::ScopedEnv locale("LC_ALL", c.userLocale);
    Hosted<CoStatsStandard> host;
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    ASSERT_NE(VelReport::SetLocale(1033), 0);
    std::vector<mp::_S_REPORT_DATA> records(static_cast<std::size_t>(c.below), Reading(60));
    records.insert(records.end(), static_cast<std::size_t>(c.within), Reading(100));
    mp::_S_REPORT_DATA* array = records.data();
    mp::_S_TARGET_INFO target = kMgdl;
    ASSERT_EQ(host.control->SetData(&array, static_cast<short>(records.size()), &target, 1), S_OK);
    const std::string share = host.control->Table().Cell(3, 3).text;
    EXPECT_EQ(CTargetRange::TargetRangePieLabel(CTargetRange::BELOW_TARGET, c.below, c.below + c.within),
              "Below Target " + share + " (" + std::to_string(c.below) + " readings)");
}

INSTANTIATE_TEST_SUITE_P(Shares, PieAndTable,
                         ::testing::Values(ShareCase{2, 30, "en_US.UTF-8"}, ShareCase{5, 11, "en_US.UTF-8"},
                                           ShareCase{2, 30, "de_DE.UTF-8"}, ShareCase{3, 5, "en_US.UTF-8"},
                                           ShareCase{2, 4, "en_US.UTF-8"}));

// The fixture patient's year read through the real stores as the graph
// reports read it. Readings entered by hand are stored in range, so the
// week's meter HI (600) and LO (20) count as readings too: its 56 readings
// sum to 7,149 (squares 1,247,417): 8 above, 41 within, 4 below, 3 hypo;
// Monday alone 8 readings summing to 829 (squares 106,223): 1 above, 4
// within, 2 below, 1 hypo. The year is 52 weeks and a Monday: n = 2,920,
// sum 372,577, squares 64,971,907, so mean 127.595, deviation
// sqrt((64,971,907 - 372,577^2 / 2,920) / 2,919) = 77.280; bands 417,
// 2,136, 210, 157 (14.28, 73.15, 7.19, 5.38 %), extremes 600 and 20,
// 2,920 / 365 = 8.0 a day, no HI or LO.
TEST(FixtureYear, EveryCellEqualsTheTableWorkedFromItsWeek)
{
    Hosted<CoStatsStandard> host;
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);

    ASSERT_NE(VelReport::SetLocale(1033), 0);
    CReportCommon model;
    model.Initialize();
    model.PutMetaPatient(ComPtr<IUnknown>(Installation().Patient()));
    DATE start = 0, end = 0;
    mp::_S_REPORT_DATA* records = nullptr;
    std::int32_t count = 0;
    model.GetReportData(DATERANGE_ALL, &start, &end, &records, &count);
    mp::_S_TARGET_INFO target{PARAM_BG, 0, 0, 0};
    model.GetTarget(target);
    const int days = model.GetDaysInRange(DATERANGE_ALL, start, end);
    ASSERT_EQ(days, 365);
    ASSERT_EQ(host.control->SetData(&records, static_cast<short>(count), &target, static_cast<UINT>(days)), S_OK);
    CoTaskMemFree(records);

    const std::vector<std::vector<std::string>> expected = {
        {"Blood Glucose Statistics", "", "Number", "Percent", "", "Highest (mg/dL)", "600", "", "Number of Tests", "2920"},
        {"Above Target", "Above 180 mg/dL", "417", "14.3%", "", "Lowest (mg/dL)", "20", "", "Tests per Day", "8.0"},
        {"Within Target", "70 - 180 mg/dL", "2136", "73.2%", "", "Average (mg/dL)", "127.6", "", "Standard Deviation",
         "77.3"},
        {"Below Target", "50 - 69 mg/dL", "210", "7.2%", "", "HI Readings", "0", "", "", ""},
        {"Hypo", "Below 50 mg/dL", "157", "5.4%", "", "LO Readings", "0", "", "", ""},
    };
    EXPECT_EQ(Texts(host.control->Table()), expected);
}

} // namespace
