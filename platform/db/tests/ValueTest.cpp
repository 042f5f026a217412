// Conversions of single values: what parses as a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/db/Value.h"
#include "platform/db/tests/ExpectDbError.h"

namespace db::testing {
namespace {

void expectConversionError(auto&& convert) { expectDbError(kErrDataConversion, convert); }

TEST(Value, TextsThatAreNoFiniteNumberAreRefused)
{
    for (const char* text : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "+Infinity", "1e999", "-1e999", "", "12x"}) {
        SCOPED_TRACE(text);
        expectConversionError([&] { return Value(text).toDouble(); });
        expectConversionError([&] { return Value(text).toInt64(); });
        expectConversionError([&] { return Value(text).toBool(); });
    }
}

TEST(Value, TextsThatAreNumbersStillParse)
{
    struct Case {
        const char* text;
        double number;
    } cases[] = {{"  12 ", 12}, {"+3.5", 3.5}, {"-0.25", -0.25}, {"1e300", 1e300}, {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Value(c.text).toDouble(), c.number);
    }
    EXPECT_EQ(Value("  12 ").toInt32(), 12);
}

TEST(Value, NotANumberHasNoTruthValue)
{
    expectConversionError([] { return Value(std::nan("")).toBool(); });
    EXPECT_TRUE(Value(0.5).toBool());
}

}  // namespace
}  // namespace db::testing
