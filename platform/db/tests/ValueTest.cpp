// Conversions of single values: what parses as a number and what fits a 32-bit integer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/db/Value.h"
#include "platform/db/tests/ExpectDbError.h"

namespace platform::db::testing {
namespace {

// Checks conversions at their edges, in tables of inputs where a trace names the failing entry.
// Refusals go through this helper, which runs the conversion and expects the data conversion
// error; accepted values are compared directly.
void expectConversionError(auto&& convert) { expectDbError(kErrDataConversion, convert); }

TEST(Value, TextsThatAreNoFiniteNumberAreRefused)
{
    // "1e999" is well formed but too large for a double, and "12x" starts with a number but does
    // not end with one.
    for (const char* text :
         {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "+Infinity", "1e999", "-1e999", "", "12x"}) {
        SCOPED_TRACE(text);
        expectConversionError([&] { return Value(text).toDouble(); });
        expectConversionError([&] { return Value(text).toInt64(); });
        expectConversionError([&] { return Value(text).toBool(); });
    }
}

TEST(Value, TextsThatAreNumbersStillParse)
{
    // Blanks around the number are accepted, unlike the trailing letter refused above.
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
    // NaN is unequal to zero, so a plain test against zero would call it true.
    expectConversionError([] { return Value(std::nan("")).toBool(); });
    EXPECT_TRUE(Value(0.5).toBool());
}

TEST(Value, Int32RefusesWhatDoesNotFitInsteadOfWrapping)
{
    // Wrapping would turn 4294967295 into -1 and 2147483648 into -2147483648. The expected number
    // is not looked at when the value does not fit.
    struct Case {
        Value value;
        bool fits;
        std::int32_t expected;
    } cases[] = {
        {Value(std::int64_t{2147483647}), true, 2147483647},
        {Value(std::int64_t{-2147483647 - 1}), true, -2147483647 - 1},
        {Value(std::int64_t{2147483648}), false, 0},
        {Value(std::int64_t{4294967295}), false, 0},
        {Value(std::int64_t{-2147483649}), false, 0},
        {Value(3000000000.0), false, 0},
        {Value("3000000000"), false, 0},
        {Value(2.5), true, 3}, // rounds half away from zero, as before
        {Value(-2.5), true, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toText());
        if (c.fits)
            EXPECT_EQ(c.value.toInt32(), c.expected);
        else
            expectConversionError([&] { return c.value.toInt32(); });
    }
}

} // namespace
} // namespace platform::db::testing
