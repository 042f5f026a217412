// The sequence check and the final selection the drivers of this framework
// share: flags, sorting, count, days and the bounds of the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/MeasurementSelection.h"

namespace beacon::serialdrv {
namespace {

// Each record's value is its identity: the five sample records carry 1 to 5 in the meter's order,
// so the values read back show which records were chosen and in what order. Every call gets a
// fresh list, because the sequence check writes its flags into the records. Selection buffers
// start with nines and the value -1, which tells a slot left alone from one that was zeroed.
MEASUREMENTREC rec(const char* date, const char* time, float value)
{
    MEASUREMENTREC r{};
    std::memcpy(r.date, date, 8);
    std::memcpy(r.time, time, 6);
    r.value = value;
    return r;
}

// Newest first, as the meter gives them; the second lies before the third.
std::vector<MEASUREMENTREC> meterOrder()
{
    return {rec("20260310", "120000", 1), rec("20260309", "080000", 2), rec("20260311", "070000", 3),
            rec("00000000", "000000", 4), rec("20260308", "090000", 5)};
}

std::vector<float> valuesOf(const MEASUREMENTREC* buffer, int16_t count)
{
    std::vector<float> values;
    for (int16_t i = 0; i < count; ++i) values.push_back(buffer[i].value);
    return values;
}

TEST(MeasurementSelectionTest, SequenceCheckMarksEarlierRecordsAndSkipsInvalidOnes)
{
    std::vector<MEASUREMENTREC> records = meterOrder();
    SequenceCheck(records);
    // Only record 2 (20260309) is marked, as 20260311 follows it. Record 1 is also earlier than
    // record 3 but stays 0, so neighbours are compared; the all-zero date takes no part.
    const int32_t expected[] = {0, FI_MODIFIED, 0, 0, 0};
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].flags, expected[i]) << i;
    std::vector<MEASUREMENTREC> bad = {rec("2026031x", "120000", 1), rec("20260309", "080000", 2)};
    EXPECT_THROW(SequenceCheck(bad), EConvertError);
}

TEST(MeasurementSelectionTest, SortCountAndDays)
{
    const struct {
        const char* name;
        // A count below five keeps the end of the list: 4 and 5 in meter order, 1 and 3 once
        // sorted.
        int16_t count;
        // -1 sets no limit by days and 0 selects nothing.
        int16_t days;
        int32_t flags;
        std::vector<float> values;
    } cases[] = {
        {"MeterOrder", 5, -1, 0, {1, 2, 3, 4, 5}}, {"Sorted", 5, -1, FF_SORTMEAS, {4, 5, 2, 1, 3}},
        {"LastTwoOfMeterOrder", 2, -1, 0, {4, 5}}, {"LastTwoSorted", 2, -1, FF_SORTMEAS, {1, 3}},
        {"OneDaySorted", 5, 1, FF_SORTMEAS, {3}},  {"TwoDaysSorted", 5, 2, FF_SORTMEAS, {1, 3}},
        {"NoDays", 5, 0, FF_SORTMEAS, {}},         {"MoreDaysThanDates", 5, 30, FF_SORTMEAS, {4, 5, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        std::vector<MEASUREMENTREC> buffer(5, rec("99999999", "999999", -1));
        int16_t count = c.count;
        // count goes in as the limit and comes back as the number delivered, 1 for "OneDaySorted".
        FinalSelection(meterOrder(), count, c.days, c.flags, 5, buffer.size(), buffer.data());
        EXPECT_EQ(valuesOf(buffer.data(), count), c.values) << c.name;
        for (size_t i = static_cast<size_t>(count); i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i].date[0], 0) << c.name << " zeroed " << i;
        }
    }
}

TEST(MeasurementSelectionTest, NeverWritesBeyondTheCallersCount)
{
    // A capacity far beyond the buffer (a meter claiming 65535 results).
    std::vector<MEASUREMENTREC> buffer(4, rec("99999999", "999999", -1));
    int16_t count = 3;
    // The smaller bound, 3, wins.
    FinalSelection(meterOrder(), count, -1, 0, 65535, 3, buffer.data());
    EXPECT_EQ(count, 3);
    EXPECT_EQ(valuesOf(buffer.data(), 3), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(buffer[3].value, -1); // beyond the caller's count: untouched
}

} // namespace
} // namespace beacon::serialdrv
