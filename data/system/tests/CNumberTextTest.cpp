// Display texts of numbers and numbers read from texts, under a dot and a comma separator.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "presentation/CNumberText.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

struct FormatCase {
    double value;
    int decimals;
    const char* separator;
    const char* expected;
};

const FormatCase c_formatCases[] = {
    {5.56, 1, ",", "5,6"},
    {5.56, 1, ".", "5.6"},
    {0.5, 1, ",", "0,5"},
    {0.5, 1, ".", "0.5"},
    {123.4, 0, ",", "123"},
    {0.4, 0, ",", "0"},
    {0.6, 0, ".", "1"},
    {0.0, 0, ".", "0"},
    {0.0, 2, ",", "0,00"},
    {0.04, 1, ",", "0,0"},
    {0.05, 1, ".", "0.1"}, // 0.05 is stored a little above 0.05
    {600 * 0.055494, 1, ",", "33,3"},
    {100 * 0.055494, 1, ".", "5.5"},
    {999, 0, ",", "999"},
    {55.4, 1, ",", "55,4"},
    {127.9, 1, ".", "127.9"},
    {-5.56, 1, ",", "5,6"}, // magnitudes only
    {-0.04, 1, ".", "0.0"},
    {12.3456, 3, " dec ", "12 dec 346"},
    {1e6, 2, ",", "1000000,00"},
    // Exact halves of the shortest decimal text round away from zero;
    // values just below a half round down.
    {2.5, 0, ".", "3"},
    {0.5, 0, ".", "1"},
    {1.5, 0, ".", "2"},
    {-2.5, 0, ".", "3"}, // away from zero, shown as a magnitude
    {0.125, 2, ",", "0,13"},
    {7.25, 1, ".", "7.3"},
    {0.15, 1, ".", "0.2"},
    {2.675, 2, ".", "2.68"}, // stored a little below, written 2.675
    {9.95, 1, ".", "10.0"},
    {99.5, 0, ",", "100"},
    {0.995, 2, ".", "1.00"},
    {2.4999999999999996, 0, ".", "2"},
    {0.12499999999999999, 2, ".", "0.12"},
    {7.249999999999999, 1, ".", "7.2"},
    {0.1499999999999999, 1, ".", "0.1"},
    {1e-7, 6, ".", "0.000000"},
    {5e-7, 6, ".", "0.000001"},
    {1e21, 1, ".", "1000000000000000000000.0"},
    // The shortest text decides, also where the binary value lies below it,
    // and many places show its digits then zeros, never binary noise.
    {1.005, 2, ".", "1.01"},
    {999.95, 1, ".", "1000.0"},
    {0.1 + 0.2, 15, ".", "0.300000000000000"},
    {0.1 + 0.2, 16, ".", "0.3000000000000000"},
    {0.1 + 0.2, 17, ".", "0.30000000000000004"},
    {0.1 + 0.2, 20, ".", "0.30000000000000004000"},
    {-0.0, 1, ".", "0.0"},
    {5e-324, 0, ".", "0"},
    {5e-324, 20, ".", "0.00000000000000000000"},
    {1e23, 0, ".", "100000000000000000000000"},
    {1.5e22, 1, ".", "15000000000000000000000.0"},
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, RoundsAndInsertsTheSeparator)
{
    const FormatCase& c = GetParam();
    std::string text = "unchanged";
    ASSERT_EQ(S_OK, CNumberText::Format(c.value, c.decimals, c.separator, text));
    EXPECT_EQ(c.expected, text);
}

INSTANTIATE_TEST_SUITE_P(Numbers, FormatTest, testing::ValuesIn(c_formatCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The largest and smallest doubles in full: the digits of their shortest
// texts, then zeros, never the binary value's further digits.
TEST(NumberText, FormatWritesTheExtremesInFull)
{
    std::string text;
    ASSERT_EQ(S_OK, CNumberText::Format(1e308, 2, ".", text));
    EXPECT_EQ(text, "1" + std::string(308, '0') + ".00");
    ASSERT_EQ(S_OK, CNumberText::Format(5e-324, 324, ".", text));
    EXPECT_EQ(text, "0." + std::string(323, '0') + "5");
    ASSERT_EQ(S_OK, CNumberText::Format(std::numeric_limits<double>::max(), 0, ".", text));
    EXPECT_EQ(text, "17976931348623157" + std::string(292, '0'));
}

TEST(NumberText, FormatRefusesNegativeDecimalsAndNonNumbers)
{
    std::string text = "kept";
    EXPECT_EQ(E_ODT_INVALID_ARG, CNumberText::Format(2.5, -1, ",", text));
    EXPECT_EQ(E_ODT_INVALID_ARG, CNumberText::Format(std::nan(""), 1, ",", text));
    EXPECT_EQ(E_ODT_INVALID_ARG, CNumberText::Format(std::numeric_limits<double>::infinity(), 1, ",", text));
    EXPECT_EQ("kept", text);
}

struct ParseCase {
    const char* text;
    const char* separator;
    double expected;
};

const ParseCase c_parseCases[] = {
    {"5,5", ",", 5.5},
    {"5.5", ",", 5.5},
    {"5.5", ".", 5.5},
    {"5,5", ".", 5.0}, // the comma is no decimal point here
    {"abc", ",", 0.0},
    {"", ",", 0.0},
    {"  7,25 mmol/L", ",", 7.25},
    {"-3,5", ",", -3.5},
    {"+4,5", ",", 4.5},
    {"1.234,5", ",", 1.234}, // only the first separator is replaced; parsing stops at the second point
    {",5", ",", 0.5},
    {"12", ",", 12},
    {"2,5e1", ",", 25},
    {"6,7", ", ", 6.7}, // a longer separator counts with its first character
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheNumberAtTheStart)
{
    const ParseCase& c = GetParam();
    double value = -99;
    ASSERT_EQ(S_OK, CNumberText::Parse(c.text, c.separator, value));
    EXPECT_DOUBLE_EQ(c.expected, value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseTest, testing::ValuesIn(c_parseCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(NumberText, ParseRefusesTextsOf41CharactersOrMore)
{
    double value = 3;
    EXPECT_EQ(S_OK, CNumberText::Parse(std::string(40, '1'), ",", value));
    value = 3;
    EXPECT_EQ(E_ODT_INVALID_ARG, CNumberText::Parse(std::string(41, '1'), ",", value));
    EXPECT_EQ(3, value);
    // Characters, not bytes: forty two-byte characters are still a short text.
    std::string umlauts;
    for (int i = 0; i < 40; ++i) umlauts += "\xC3\xA4";
    EXPECT_EQ(S_OK, CNumberText::Parse(umlauts, ",", value));
    EXPECT_EQ(0.0, value);
}

// Texts that read as no finite number would pass every range check later.
TEST(NumberText, ParseRefusesTextsThatAreNoFiniteNumber)
{
    for (const char* text : {"nan", "NAN(1)", "inf", "-Infinity", "1e999", "-2,5e400"}) {
        double value = 3;
        EXPECT_EQ(E_ODT_INVALID_ARG, CNumberText::Parse(text, ",", value)) << text;
        EXPECT_EQ(3, value) << text;
    }
}

// The process locale (here one with a decimal comma) changes nothing.
TEST(NumberText, ProcessLocaleDoesNotMatter)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    std::string text;
    double value = 0;
    EXPECT_EQ(S_OK, CNumberText::Format(5.56, 1, ".", text));
    EXPECT_EQ(S_OK, CNumberText::Parse("5.25", ".", value));
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ("5.6", text);
    EXPECT_EQ(5.25, value);
}

} // namespace
