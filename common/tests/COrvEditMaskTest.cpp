/*
 * Checks the masks made by COrvEditMask::CreateEditMask, strings that repeat one character. One
 * overload derives the length from a largest value and a precision, the other takes it directly.
 * The table of values runs under an English and a German user locale, since the decimal separator
 * counts towards the length.
 */
#include "VelUtilities/COrvEditMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Fixes the user's locale (taken from the environment) for one test.
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const char* name)
    {
        // An optional left empty remembers that the variable was not set, so the destructor
        // removes it instead of setting it to an empty text.
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", name, 1);
    }
    ~ScopedUserLocale() { old_ ? setenv("LC_ALL", old_->c_str(), 1) : unsetenv("LC_ALL"); }

private:
    std::optional<std::string> old_;
};

struct MaskCase {
    double maximum;
    short precision;
    COrvEditMask::E_CHAR_SET set;
    const char* expected;
};

// The length is the integer digits plus, at a positive precision, the separator and the decimals:
// 1000 with 2 gives 4 + 1 + 2 = 7. At precision 0, 999.9 counts 3 digits and is not rounded up to
// 1000.
const MaskCase kMasks[] = {
    {999.9, 1, COrvEditMask::CHARSET_D, "DDDDD"},
    {999.9, 0, COrvEditMask::CHARSET_D, "DDD"},
    {127.9, 1, COrvEditMask::CHARSET_HASH, "#####"},
    {1000, 2, COrvEditMask::CHARSET_X, "XXXXXXX"},
    {0.5, 1, COrvEditMask::CHARSET_D, "DDD"},
    {-12.5, 1, COrvEditMask::CHARSET_D, "DDDDD"}, // -13: the minus sign counts
    {-0.0, 0, COrvEditMask::CHARSET_D, "D"},
    {9.99, -1, COrvEditMask::CHARSET_D, "D"},
    {NAN, 1, COrvEditMask::CHARSET_D, ""},
};

class EditMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(EditMasks, CountDigitsDecimalsAndSeparator)
{
    // Both locales have a one-character decimal separator.
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        ScopedUserLocale user(locale);
        const MaskCase& c = GetParam();
        EXPECT_EQ(COrvEditMask::CreateEditMask(c.maximum, c.precision, c.set), c.expected) << locale;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EditMasks, ::testing::ValuesIn(kMasks));

TEST(EditMaskByLength, RunsOfTheMaskCharacter)
{
    EXPECT_EQ(COrvEditMask::CreateEditMask(0, COrvEditMask::CHARSET_X), "");
    EXPECT_EQ(COrvEditMask::CreateEditMask(-3, COrvEditMask::CHARSET_X), "");
    EXPECT_EQ(COrvEditMask::CreateEditMask(3, COrvEditMask::CHARSET_HASH), "###");
    // Both overloads stop at 259 characters.
    EXPECT_EQ(COrvEditMask::CreateEditMask(1000, COrvEditMask::CHARSET_D), std::string(259, 'D'));
    EXPECT_EQ(COrvEditMask::CreateEditMask(1e300, 0, COrvEditMask::CHARSET_D), std::string(259, 'D'));
}

} // namespace
