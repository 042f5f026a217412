#include <gtest/gtest.h>

#include "SourceDates.h"

namespace VelKjfConv {
namespace {

using Text = std::optional<std::string>;

TEST(SourceDatesTest, ColumnDatesAndMinutes) {
    struct DateCase {
        const char* column;
        Text date;
    } dates[] = {{"2025-12-24", "20251224"}, {"2024-02-29", "20240229"}, {"2025-02-29", std::nullopt},
                 {"2025-02-30", std::nullopt}, {"1900-02-29", std::nullopt}, {"2000-02-29", "20000229"},
                 {"2025-13-01", std::nullopt}, {"2025-12-00", std::nullopt}, {"2025/12/24", std::nullopt},
                 {"", std::nullopt}, {"0100-01-01", "01000101"}, {"0099-12-31", std::nullopt},
                 {"0050-03-01", std::nullopt}, {"0000-12-31", std::nullopt}, {"10000-01-01", std::nullopt},
                 {"-0001-12-31", std::nullopt}};
    for (const DateCase& c : dates) EXPECT_EQ(DateFromColumn(c.column), c.date) << c.column;
    struct TimeCase {
        long long minutes;
        Text time;
    } times[] = {{0, "000000"}, {485, "080500"}, {1439, "235900"}, {1440, std::nullopt}, {-1, std::nullopt}};
    for (const TimeCase& c : times) EXPECT_EQ(TimeFromMinutes(c.minutes), c.time) << c.minutes;
}

TEST(SourceDatesTest, TextFileDatesAndTimes) {
    struct DateCase {
        const char* line;
        Text date;
    } dates[] = {{"12/24/2025", "20251224"}, {"02/30/2025", std::nullopt}, {"00/10/2025", std::nullopt},
                 {"10/00/2025", std::nullopt}, {"10/10/0099", std::nullopt}, {"10/10/0100", "01001010"},
                 {"12-24-2025", "20251224"}, {"1/2/2025", std::nullopt}, {"ab/24/2025", std::nullopt}};
    for (const DateCase& c : dates) EXPECT_EQ(DateFromLine(c.line), c.date) << c.line;
    struct TimeCase {
        const char* line;
        Text time;
    } times[] = {{"8:05", "080500"}, {"18:05", "180500"}, {"0:00", "000000"}, {"24:00", std::nullopt},
                 {"12:60", std::nullopt}, {"123:00", std::nullopt}, {"1205", std::nullopt}, {"8:5", std::nullopt},
                 {"8:5x", std::nullopt}};
    for (const TimeCase& c : times) EXPECT_EQ(TimeFromLine(c.line), c.time) << c.line;
}

} // namespace
} // namespace VelKjfConv
