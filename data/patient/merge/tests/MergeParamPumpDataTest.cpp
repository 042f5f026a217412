// The parameter and pump merges over record sets of a test database: equal
// records within their tolerances, the first free second of a minute, a
// full minute, and skipped rows.
#include <gtest/gtest.h>

#include <tuple>

#include "CMergeParamData.h"
#include "CMergePumpData.h"
#include "MergeFixture.h"

namespace MetaPatient::testing {
namespace {

// DayOfWeek stays 5 whatever the time is, even for the zero time in SkippedFlags. The owner is
// left unset because Put writes it.
CParameterDataRs Param(DATE when, int category, double value, std::uint32_t flags = 0)
{
    CParameterDataRs row;
    row.DateTime = when;
    row.MeasCategory = static_cast<std::int16_t>(category);
    row.DayOfWeek = 5;
    row.ParamValue = value;
    row.MeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    row.MeterFlags = flags;
    return row;
}

using ParamKept = std::tuple<long, int, double>;

// `expected` is the whole stored set after the merge, by time, as seconds after 10:00:00, category
// and value, so stored rows that stay untouched must be listed too.
struct ParamCase {
    const char* name;
    std::vector<CParameterDataRs> stored;
    std::vector<CParameterDataRs> fresh;
    std::vector<ParamKept> expected;
    std::int32_t exceeded = 0;
};

// Takes each second from 10:00:00 to 10:00:59, with values from 0 to 5.9, so the minute has no
// free second left.
std::vector<CParameterDataRs> FullParamMinute()
{
    std::vector<CParameterDataRs> rows;
    for (int s = 0; s < 60; ++s) rows.push_back(Param(At(10, 0, s), VELORVIADATALib::PARAM_KETONES, 0.1 * s));
    return rows;
}

// An equal record leaves the stored one as it was: 6.5 is 0.04 from 6.54, and only 6.54 remains.
// 6.56 is 0.06 away, so 6.5 is added, at second 1 rather than its own second 9, because a new
// record takes the first free second of its minute. The last entry expects nothing stored for flag
// 0x04, 0x40 or 0x80, or for a time of zero.
const ParamCase c_paramCases[] = {
    {"Hba1cWithinItsTolerance", {Param(At(10, 0), VELORVIADATALib::PARAM_HBA1C, 6.54)},
     {Param(At(10, 0, 9), VELORVIADATALib::PARAM_HBA1C, 6.5)}, {{0, VELORVIADATALib::PARAM_HBA1C, 6.54}}},
    {"Hba1cOutsideItsTolerance", {Param(At(10, 0), VELORVIADATALib::PARAM_HBA1C, 6.56)},
     {Param(At(10, 0, 9), VELORVIADATALib::PARAM_HBA1C, 6.5)},
     {{0, VELORVIADATALib::PARAM_HBA1C, 6.56}, {1, VELORVIADATALib::PARAM_HBA1C, 6.5}}},
    {"KetonesWithinHalf", {Param(At(10, 0), VELORVIADATALib::PARAM_KETONES, 1.4)},
     {Param(At(10, 0), VELORVIADATALib::PARAM_KETONES, 1.0)}, {{0, VELORVIADATALib::PARAM_KETONES, 1.4}}},
    {"OtherCategoryTakesNextSecond", {Param(At(10, 0), VELORVIADATALib::PARAM_KETONES, 1.0)},
     {Param(At(10, 0), VELORVIADATALib::PARAM_HBA1C, 1.0)},
     {{0, VELORVIADATALib::PARAM_KETONES, 1.0}, {1, VELORVIADATALib::PARAM_HBA1C, 1.0}}},
    // A stored second 59 does not refuse a record while an earlier second is free.
    {"FreeSecondBeforeAStoredSecond59",
     {Param(At(10, 0, 1), VELORVIADATALib::PARAM_KETONES, 1.0), Param(At(10, 0, 59), VELORVIADATALib::PARAM_KETONES, 2.0)},
     {Param(At(10, 0, 30), VELORVIADATALib::PARAM_KETONES, 3.0)},
     {{0, VELORVIADATALib::PARAM_KETONES, 3.0}, {1, VELORVIADATALib::PARAM_KETONES, 1.0},
      {59, VELORVIADATALib::PARAM_KETONES, 2.0}}},
    {"SkippedFlags", {},
     {Param(At(10, 0), VELORVIADATALib::PARAM_KETONES, 1.0, 0x04),
      Param(At(10, 0), VELORVIADATALib::PARAM_KETONES, 2.0, 0x40),
      Param(At(10, 0), VELORVIADATALib::PARAM_KETONES, 3.0, 0x80), Param(0.0, VELORVIADATALib::PARAM_KETONES, 4.0)},
     {}},
};

void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

class MergeParamTest : public MergeFixture<CParameterDataRs>, public ::testing::WithParamInterface<ParamCase> {
protected:
    CMergeParamData merge;
};

// MergeRows has to come first, since it opens the sets that StoredRows reads. Values are compared
// exactly, so a merged record must keep the stored number, not a mean.
TEST_P(MergeParamTest, StoresWhatTheRulesSay)
{
    const ParamCase& c = GetParam();
    const std::int32_t exceeded = MergeRows(merge, c.stored, c.fresh);
    std::vector<ParamKept> kept;
    for (const auto& row : StoredRows()) kept.emplace_back(SecondsFrom10(row.DateTime), row.MeasCategory, row.ParamValue);
    EXPECT_EQ(kept, c.expected);
    EXPECT_EQ(exceeded, c.exceeded);
}

// The case name becomes the end of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MergeParamTest, ::testing::ValuesIn(c_paramCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ParamMergeTest = MergeFixture<CParameterDataRs>;

// The HbA1c row differs in category from all sixty ketones rows, so it equals none of them. The
// refusal shows in the flag of 1 and the unchanged row count, while the merge still returns S_OK.
TEST_F(ParamMergeTest, FullMinuteRefusesAParameter)
{
    CMergeParamData merge;
    EXPECT_EQ(MergeRows(merge, FullParamMinute(), {Param(At(10, 0, 30), VELORVIADATALib::PARAM_HBA1C, 7.0)}), 1);
    EXPECT_EQ(StoredRows().size(), 60u);
}

// The duration is given in minutes and stored as a part of a day: 60 becomes 60 / 1440, about
// 0.0417.
CPumpDataRs Pump(DATE when, int kind, double dose, double rate = 0, double durationMinutes = 0, int insulin = 1)
{
    CPumpDataRs row;
    row.DateTime = when;
    row.PumpDataType = static_cast<std::int16_t>(kind);
    row.DayOfWeek = 5;
    row.Insulin = static_cast<std::int16_t>(insulin);
    row.Dose = dose;
    row.FlowRate = rate;
    row.Duration = durationMinutes / 1440.0;
    return row;
}

using PumpKept = std::tuple<long, int, double, double>;

// `expected` holds seconds after 10:00:00, type, dose and rate. Duration and insulin are not in
// it, so rows that differ only there are told apart by their seconds.
struct PumpCase {
    const char* name;
    std::vector<CPumpDataRs> stored;
    std::vector<CPumpDataRs> fresh;
    std::vector<PumpKept> expected;
};

// 60.4 minutes is 24 seconds longer than 60 and counts as the same basal; 61 is 60 seconds longer
// and becomes a second row. A bolus of 2.05 equals one of 2.0, but 2.06 does not and moves from
// second 20 to second 1.
const PumpCase c_pumpCases[] = {
    {"BolusWithinDoseTolerance", {Pump(At(10, 0), PUMP_BOLUS, 2.0)}, {Pump(At(10, 0, 20), PUMP_BOLUS, 2.05)},
     {{0, PUMP_BOLUS, 2.0, 0}}},
    {"BolusOutsideDoseTolerance", {Pump(At(10, 0), PUMP_BOLUS, 2.0)}, {Pump(At(10, 0, 20), PUMP_BOLUS, 2.06)},
     {{0, PUMP_BOLUS, 2.0, 0}, {1, PUMP_BOLUS, 2.06, 0}}},
    {"OtherInsulinIsAnotherBolus", {Pump(At(10, 0), PUMP_BOLUS, 2.0)}, {Pump(At(10, 0), PUMP_BOLUS, 2.0, 0, 0, 2)},
     {{0, PUMP_BOLUS, 2.0, 0}, {1, PUMP_BOLUS, 2.0, 0}}},
    {"BasalDurationWithin29Seconds", {Pump(At(10, 0), PUMP_TEMP_BASAL, 0, 1.5, 60)},
     {Pump(At(10, 0), PUMP_TEMP_BASAL, 0, 1.5, 60.4)}, {{0, PUMP_TEMP_BASAL, 0, 1.5}}},
    {"BasalOneMinuteLonger", {Pump(At(10, 0), PUMP_TEMP_BASAL, 0, 1.5, 60)},
     {Pump(At(10, 0), PUMP_TEMP_BASAL, 0, 1.5, 61)}, {{0, PUMP_TEMP_BASAL, 0, 1.5}, {1, PUMP_TEMP_BASAL, 0, 1.5}}},
    {"SquareWaveOtherRate", {Pump(At(10, 0), PUMP_SQ_WAVE_BOLUS, 0, 1.0, 30)},
     {Pump(At(10, 0), PUMP_SQ_WAVE_BOLUS, 0, 1.1, 30)},
     {{0, PUMP_SQ_WAVE_BOLUS, 0, 1.0}, {1, PUMP_SQ_WAVE_BOLUS, 0, 1.1}}},
    {"FreeSecondBeforeAStoredSecond59", {Pump(At(10, 0, 1), PUMP_BOLUS, 1.0), Pump(At(10, 0, 59), PUMP_BOLUS, 2.0)},
     {Pump(At(10, 0, 30), PUMP_BOLUS, 3.0)},
     {{0, PUMP_BOLUS, 3.0, 0}, {1, PUMP_BOLUS, 1.0, 0}, {59, PUMP_BOLUS, 2.0, 0}}},
};

void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.name; }

class MergePumpTest : public MergeFixture<CPumpDataRs>, public ::testing::WithParamInterface<PumpCase> {
protected:
    CMergePumpData merge;
};

TEST_P(MergePumpTest, StoresWhatTheRulesSay)
{
    const PumpCase& c = GetParam();
    const std::int32_t exceeded = MergeRows(merge, c.stored, c.fresh);
    std::vector<PumpKept> kept;
    for (const auto& row : StoredRows())
        kept.emplace_back(SecondsFrom10(row.DateTime), row.PumpDataType, row.Dose, row.FlowRate);
    EXPECT_EQ(kept, c.expected);
    EXPECT_EQ(exceeded, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergePumpTest, ::testing::ValuesIn(c_pumpCases),
                         [](const auto& info) { return std::string(info.param.name); });

using PumpMergeTest = MergeFixture<CPumpDataRs>;

// Puts the rows by hand, because MergeRows would run a whole merge before the single call under
// test.
TEST_F(PumpMergeTest, SingleBolusInAFullMinuteIsRefused)
{
    // Doses run from 0.5 to 59.5, so the new dose of 100 matches none of them.
    for (int s = 0; s < 60; ++s) Put(patient, Pump(At(10, 0, s), PUMP_BOLUS, 0.5 + s));
    OpenSets();
    CMergePumpData merge;
    _S_PUMP_DATA record = Pump(At(10, 0, 7), PUMP_BOLUS, 100).Record();
    // Starting at -1 lets the checks for 0 and 1 prove that the call wrote both values.
    std::int32_t mergeable = -1, exceeded = -1;
    EXPECT_EQ(merge.MergeSingleMeas(&record, *stored, storedRow, MERGE_UNKNOWN, &mergeable, &exceeded), S_OK);
    EXPECT_EQ(mergeable, 0);
    EXPECT_EQ(exceeded, 1);
}

} // namespace
} // namespace MetaPatient::testing
