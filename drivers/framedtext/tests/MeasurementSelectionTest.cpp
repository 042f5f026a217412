// Order check, sorting, capacity and last-days selection after a download.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drivers/framedtext/MeasurementSelection.h"

namespace beacon::framedtext {
namespace {

MEASUREMENTREC rec(const char* date, const char* time, float value)
{
    MEASUREMENTREC r{};
    std::memcpy(r.date, date, 8);
    std::memcpy(r.time, time, 6);
    r.value = value;
    return r;
}

std::string values(const std::vector<MEASUREMENTREC>& list)
{
    std::string s;
    for (const auto& r : list) s += std::to_string(static_cast<int>(r.value)) + " ";
    return s;
}

// Meter order, newest first, with one record out of order (4 before 5).
std::vector<MEASUREMENTREC> meterList()
{
    return {rec("20240103", "080000", 6), rec("20240102", "200000", 4), rec("20240102", "210000", 5),
            rec("20240102", "080000", 3), rec("20240101", "080000", 1), rec("20240101", "080000", 2)};
}

TEST(MeasurementSelectionTest, RecordEarlierThanItsSuccessorIsMarkedModified)
{
    auto list = meterList();
    selectMeasurements(list, false, 100, -1);
    EXPECT_EQ(values(list), "6 4 5 3 1 2 ");
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ((list[i].flags & FI_MODIFIED) != 0, i == 1) << i;
}

TEST(MeasurementSelectionTest, Selection)
{
    const struct {
        bool sort;
        size_t keep;
        int days;
        const char* expect;
    } cases[] = {
        {true, 100, -1, "1 2 3 4 5 6 "}, // equal date and time keep their order
        {true, 2, -1, "5 6 "},           // the newest when sorted
        {false, 2, -1, "1 2 "},          // the last ones of the list
        {true, 100, 1, "6 "},            // the newest date only
        {true, 100, 2, "3 4 5 6 "},
        {true, 100, 3, "1 2 3 4 5 6 "},
        {true, 100, 9, "1 2 3 4 5 6 "},
        {true, 100, 0, ""},
    };
    for (const auto& c : cases) {
        auto list = meterList();
        selectMeasurements(list, c.sort, c.keep, c.days);
        EXPECT_EQ(values(list), c.expect) << c.keep << " " << c.days;
    }
}

} // namespace
} // namespace beacon::framedtext
