/*
 * Checks the conversion between OLE dates, which count days from 30 December 1899 with the time as
 * a fraction, and the file's date and time texts. Valid values go both ways; malformed texts must
 * end in a FormatError.
 */
#include "VelKjfFormat/DateTimeText.h"

#include "VelKjfFormat/FormatError.h"

#include <gtest/gtest.h>

namespace VelKjfFormat {
namespace {

struct DateCase {
    double ole;
    const char* date;
    const char* time;
};

class DateTimeTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTimeTextTest, WritesAndReadsBack)
{
    auto texts = ToDateTimeTexts(GetParam().ole);
    EXPECT_EQ(texts.date, GetParam().date);
    EXPECT_EQ(texts.time, GetParam().time);
    auto back = FromDateTimeTexts(texts.date, texts.time);
    ASSERT_TRUE(back.has_value());
    // The texts hold whole seconds, so rounding may move the value by half a second; 0.6 leaves
    // room for floating-point error.
    EXPECT_NEAR(*back, GetParam().ole, 0.6 / 86400);
}

// In a negative OLE date the fraction still counts forward from midnight: -1.25 is one day back,
// at 06:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeTextTest,
    ::testing::Values(DateCase{0.0, "18991230", "000000"}, DateCase{2.25, "19000101", "060000"},
                      DateCase{46005.5, "20251214", "120000"},
                      DateCase{46005.0 + 86399.0 / 86400, "20251214", "235959"},
                      DateCase{-1.25, "18991229", "060000"}, DateCase{36586.0, "20000301", "000000"}));

TEST(DateTimeTextTest2, RoundsUpIntoTheNextDay)
{
    // 86399.8 seconds round to 86400, a full day, so the date has to move on too.
    auto texts = ToDateTimeTexts(46005.0 + 86399.8 / 86400);
    EXPECT_EQ(texts.date, "20251215");
    EXPECT_EQ(texts.time, "000000");
}

TEST(DateTimeTextTest2, EmptyDateIsNotGiven)
{
    EXPECT_FALSE(FromDateTimeTexts("").has_value());
    // A date without a time means midnight.
    EXPECT_EQ(FromDateTimeTexts("20251214"), 46005.0);
}

TEST(DateTimeTextTest2, MalformedTextsAreFormatErrors)
{
    // "2025-1-3" has the right length of eight, so only the check for digits can reject it.
    for (const char* date : {"2025103", "202512141", "2025-1-3", "20250230", "20251300", "20251000"}) {
        try {
            FromDateTimeTexts(date);
            ADD_FAILURE() << date;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.Code(), E_IMX_FORMAT);
        }
    }
    for (const char* time : {"240000", "126000", "120060", "12000", "1200000", "12:000"})
        EXPECT_THROW(SecondsOfTimeText(time), FormatError) << time;
    EXPECT_EQ(SecondsOfTimeText("235959"), 86399);
}

} // namespace
} // namespace VelKjfFormat
