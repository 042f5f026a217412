// One LOGBOOK.DB row of either database layout as the table engine hands it
// out: what reaches the logbook entry, or why the row is passed over. Values
// the exchange file's 4-byte floats cannot hold never reach it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "SingleTableLayout.h"
#include "SplitLayout.h"

namespace VelKjfConv {
namespace {

using platform::legacydb::FieldValue;
using TableRow = platform::legacydb::Row;

const FieldValue kBlank{};
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Single-table row: ID, date, minutes, BG, -, dose 1, dose 2, code.
TableRow SingleTable(FieldValue bg, FieldValue dose1 = kBlank, FieldValue dose2 = kBlank, FieldValue minutes = std::int64_t{485},
                FieldValue code = std::int64_t{0}) {
    return {std::int64_t{3}, std::string("2025-01-02"), minutes, bg, kBlank, dose1, dose2, code};
}

// Split row: ID, date, time, BG, doses 1 to 3, code.
TableRow Split(FieldValue bg, FieldValue dose1 = kBlank, FieldValue dose3 = kBlank) {
    return {std::int64_t{3}, std::string("20250102"), std::string("080500"), bg, dose1, kBlank, dose3,
            std::string("00000")};
}

struct RowCase {
    const char* name;
    bool split;
    TableRow row;
    const char* why; // "" when the row becomes an entry
    float bg;
    std::int16_t range;
    std::array<float, 3> insulin;
};

class LogbookRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(LogbookRowTest, TakesTheRowOrSaysWhyNot) {
    const RowCase& c = GetParam();
    std::string why;
    std::optional<VelKjfFormat::tagLOGBOOKENTRYX> entry =
        c.split ? SplitLogbookEntry(c.row, 12, why) : SingleTableLogbookEntry(c.row, 12, why);
    EXPECT_EQ(why, c.why);
    ASSERT_EQ(entry.has_value(), std::string(c.why).empty());
    if (!entry) return;
    EXPECT_EQ(entry->m_fBG, c.bg);
    EXPECT_EQ(entry->m_sRange, c.range);
    EXPECT_EQ(entry->m_fInsulin, c.insulin);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogbookRowTest, ::testing::Values(
    RowCase{"single_whole_reading", false, SingleTable(std::int64_t{120}, 4.0, 2.5), "", 120, 1, {4, 2.5F, 0}},
    RowCase{"single_decimal_reading_is_cut", false, SingleTable(120.9), "", 120, 1, {0, 0, 0}},
    RowCase{"single_blank_reading_is_no_reading", false, SingleTable(kBlank), "", 0, 3, {0, 0, 0}},
    RowCase{"single_nan_reading", false, SingleTable(kNaN), "the blood glucose nan is no number", 0, 0, {}},
    RowCase{"single_text_reading", false, SingleTable(std::string("12x")), "the blood glucose 12x is no number", 0, 0, {}},
    RowCase{"single_reading_beyond_a_float", false, SingleTable(1e39),
            "the blood glucose 1e+39 does not fit a 4-byte float", 0, 0, {}},
    RowCase{"single_reading_below_a_doubles_normal_range", false, SingleTable(4.9e-324),
            "the blood glucose 5e-324 does not fit a 4-byte float", 0, 0, {}},
    RowCase{"single_reading_below_a_floats_normal_range", false, SingleTable(-1e-39),
            "the blood glucose -1e-39 does not fit a 4-byte float", 0, 0, {}},
    RowCase{"single_smallest_normal_float_reading_is_cut", false, SingleTable(1.1754943508222875e-38), "", 0, 3,
            {0, 0, 0}},
    RowCase{"single_dose_beyond_a_float", false, SingleTable(std::int64_t{120}, 1.0, -1e39),
            "the dose 2 -1e+39 does not fit a 4-byte float", 0, 0, {}},
    RowCase{"single_dose_no_number_reads_as_0", false, SingleTable(std::int64_t{120}, kNaN, std::string("x")), "", 120,
            1, {0, 0, 0}},
    RowCase{"single_largest_float_dose", false, SingleTable(std::int64_t{1}, 3.4028234663852886e38), "", 1, 1,
            {std::numeric_limits<float>::max(), 0, 0}},
    RowCase{"single_nan_minutes", false, SingleTable(std::int64_t{120}, kBlank, kBlank, kNaN), "no valid time", 0, 0, {}},
    RowCase{"single_huge_minutes", false, SingleTable(std::int64_t{120}, kBlank, kBlank, 1e300), "no valid time", 0, 0, {}},
    RowCase{"single_text_code", false, SingleTable(std::int64_t{120}, kBlank, kBlank, std::int64_t{60}, std::string("x")),
            "no valid code", 0, 0, {}},
    RowCase{"split_decimal_reading", true, Split(std::string(" 120.5 "), std::string("4")), "", 120.5F, 1, {4, 0, 0}},
    RowCase{"split_blank_reading_is_no_reading", true, Split(std::string("  ")), "", 0, 3, {0, 0, 0}},
    RowCase{"split_text_reading", true, Split(std::string("abc")), "the blood glucose abc is no number", 0, 0, {}},
    RowCase{"split_infinite_reading", true, Split(std::string("inf")), "the blood glucose inf is no number", 0, 0, {}},
    RowCase{"split_reading_beyond_a_float", true, Split(std::string("1e39")),
            "the blood glucose 1e39 does not fit a 4-byte float", 0, 0, {}},
    RowCase{"split_reading_beyond_a_double", true, Split(std::string("1e400")),
            "the blood glucose 1e400 does not fit a 4-byte float", 0, 0, {}},
    RowCase{"split_dose_beyond_a_float", true, Split(std::string("97"), kBlank, std::string("1e39")),
            "the dose 3 1e39 does not fit a 4-byte float", 0, 0, {}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv
