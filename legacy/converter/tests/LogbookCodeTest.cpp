#include <gtest/gtest.h>

#include "LogbookCode.h"

namespace VelKjfConv {
namespace {

struct CodeCase {
    const char* code;
    int factor;
    std::int16_t control, meal, grams, hypo;
    std::array<std::int32_t, 4> events;
};

class LogbookCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LogbookCodeTest, DecodesEachCharacter) {
    const CodeCase& c = GetParam();
    VelKjfFormat::tagLOGBOOKENTRYX entry;
    // Left-overs of the previous entry must not survive.
    entry.m_lSportKind = 5;
    entry.m_sSportIntensity = 2;
    entry.m_sSportDuration = 30;
    entry.m_lFlags = 1;
    entry.m_lEvent = {1, 2, 3, 4};
    DecodeLogbookCode(c.code, c.factor, entry);
    EXPECT_EQ(entry.m_sControl, c.control);
    EXPECT_EQ(entry.m_sMT, c.meal);
    EXPECT_EQ(entry.m_sBE, c.grams);
    EXPECT_EQ(entry.m_sHypo, c.hypo);
    EXPECT_EQ(entry.m_lEvent, c.events);
    EXPECT_EQ(entry.m_lSportKind, 0);
    EXPECT_EQ(entry.m_sSportIntensity, 0);
    EXPECT_EQ(entry.m_sSportDuration, 0);
    EXPECT_EQ(entry.m_lFlags, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogbookCodeTest, ::testing::Values(
    CodeCase{"81200", 12, 1, 0, 12, 0, {3024, 0, 0, 0}},
    CodeCase{"23300", 12, 0, 2, 36, 0, {3045, 0, 0, 0}},
    CodeCase{"0010H", 10, 0, 0, 0, 1, {3023, 0, 0, 0}},
    CodeCase{"1049S", 12, 0, 1, 0, 0, {3047, 3062, 0, 0}},
    CodeCase{"5095H", 12, 0, 5, 0, 1, {3052, 3058, 0, 0}},
    CodeCase{"9901S", 20, 0, 9, 180, 0, {3054, 0, 0, 0}},
    CodeCase{"7060S", 1, 0, 7, 0, 0, {3049, 0, 0, 0}},
    CodeCase{"6080S", 1, 0, 6, 0, 0, {3051, 0, 0, 0}},
    CodeCase{"0000h", 12, 0, 0, 0, 0, {0, 0, 0, 0}},
    CodeCase{"8", 12, 1, 0, 0, 0, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return "Case" + std::to_string(info.index); });

TEST(LogbookCodeNumberTest, TheFirstDigitBecomesTheFifthCharacter) {
    struct Case {
        std::int64_t number;
        const char* code;
    } cases[] = {{18120, "8120H"}, {8120, "8120S"}, {0, "0000S"}, {23000, "3000S"}, {10001, "0001H"}, {-5, "0000S"}};
    for (const Case& c : cases) EXPECT_EQ(CodeFromNumber(c.number), c.code) << c.number;
}

} // namespace
} // namespace VelKjfConv
