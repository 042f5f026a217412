// The framework's conversions and bit helpers with the texts of their errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "drivers/serial/BitFns.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/MathLib.h"
#include "drivers/serial/Stopwatch.h"
#include "drivers/serial/TextFns.h"

namespace beacon::serialdrv {
namespace {

// Conversions, bit helpers and the stopwatch are checked against fixed values, and failures by
// their exact text. For a failure, messageOf runs the call and returns what() of the expected
// class E. Another exception class passes through and fails the test, and a call that raises
// nothing yields a marker text that matches no expected message.
template <typename E>
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(UtilitiesTest, FailuresWithTheirTexts)
{
    const std::string hex = "Could not convert string as Hex to a number, ";
    // 0xA0 and 0x5A each hold one nibble above 9, so both halves of the BCD check are reached.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string text;
    } conversions[] = {
        {"BcdHighNibble", [] { FromBCD(0xA0); }, "Connot convert invalid BCD Value"},
        {"BcdLowNibble", [] { FromBCD(0x5A); }, "Connot convert invalid BCD Value"},
        {"BcdTooBig", [] { ToBCD(100); }, "Value must be below 100 to convert to BCD"},
        {"HexTooLong", [] { HexToInt("123456789"); }, hex + "it is too long"},
        {"HexBlanks", [] { HexToInt("   "); }, hex + "no chars"},
        {"HexInvalid", [] { HexToInt("12G"); }, hex + "Invalid Chars"},
    };
    for (const auto& c : conversions) EXPECT_EQ(messageOf<EConvertError>(c.call), c.text) << c.name;
    EXPECT_EQ(messageOf<ERangeError>([] { LowestSetBit(0); }), "Value has no bit set");
}

TEST(UtilitiesTest, Conversions)
{
    EXPECT_EQ(ToBCD(59), 0x59);
    EXPECT_EQ(ToBCD(0), 0x00);
    EXPECT_EQ(FromBCD(0x59), 59);
    EXPECT_EQ(FromBCD(0x99), 99);
    EXPECT_EQ(HexToInt(" 1aF "), 431u);
    // Eight digits are the longest input accepted; the nine above are refused.
    EXPECT_EQ(HexToInt("FFFFFFFF"), 0xFFFFFFFFu);
    // Only the low 16 bits remain of 0x12345.
    EXPECT_EQ(HexToWord("12345"), 0x2345);
    // The width is a minimum: 1234 is not cut to three characters.
    EXPECT_EQ(IntToStrWidth(9, 3), "  9");
    EXPECT_EQ(IntToStrWidth(1234, 3), "1234");
    EXPECT_EQ(IntToStrZero(5, 2), "05");
    EXPECT_EQ(IntToStrZero(2003, 4), "2003");
    EXPECT_EQ(TrimLeadingSpaces("  a b "), "a b ");
    EXPECT_EQ(TrimTrailingSpaces("  a b "), "  a b");
    EXPECT_TRUE(FloatsEqual(2, 1.5, 1.5));
    EXPECT_FALSE(FloatsEqual(2, 1.0, 1.5));
    // With 2 as first argument, a difference of 0.004 still counts as equal.
    EXPECT_TRUE(FloatsEqual(2, 1.5, 1.504));
    EXPECT_FALSE(FloatsEqual(2, 1.5, -1.5));
    // The exponent comes first: 2 to the power 3 is 8, whereas the other order would give 9.
    EXPECT_DOUBLE_EQ(Power(3, 2), 8.0);
}

TEST(UtilitiesTest, Bits)
{
    uint32_t word = 0x80000001u;
    BitFld field(&word, 12, 13);
    field.SetValue(3);
    // 3 shifted to bit 12 adds 0x3000; bits 0 and 31 outside the field must survive.
    EXPECT_EQ(word, 0x80003001u);
    EXPECT_EQ(field.GetValue(), 3u);
    // 6 is binary 110, which leaves 10, or 2.
    field.SetValue(6); // only bits 0..1 of the value fit
    EXPECT_EQ(field.GetValue(), 2u);
    EXPECT_EQ(LowestSetBit(0x18), 3);
    EXPECT_TRUE(IsBitSet(63, 1ull << 63));
    // Bit 64 lies outside the value and reads as not set, even with all bits on.
    EXPECT_FALSE(IsBitSet(64, ~0ull));
    uint32_t words[2] = {0, 0};
    // Bit 33 is bit 1 of the second 32-bit word, hence the value 2.
    SetBit(33, words);
    EXPECT_EQ(words[1], 2u);
    ClearBit(33, words);
    EXPECT_EQ(words[1], 0u);
    EXPECT_TRUE(AnyBitsSet(6, 2));
    EXPECT_FALSE(AnyBitsSet(4, 2));
}

TEST(UtilitiesTest, StopwatchOnItsClock)
{
    int64_t now = 1000;
    // The clock counts milliseconds and is captured by reference, so changing now moves time
    // without waiting.
    Stopwatch watch([&] { return now; });
    watch.Start();
    now += 1500;
    EXPECT_DOUBLE_EQ(watch.Elapsed(), 1.5);
    watch.Stop();
    now += 1000;
    EXPECT_DOUBLE_EQ(watch.Elapsed(), 1.5);
}

} // namespace
} // namespace beacon::serialdrv
