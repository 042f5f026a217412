/*
 * Checks that FactorFromText takes 1 to 20, also with blanks around it or a leading zero, and
 * gives no value for other numbers, signs, fractions, trailing letters or empty text.
 */
#include <gtest/gtest.h>

#include "CarbohydrateFactor.h"

namespace VelKjfConv {
namespace {

TEST(CarbohydrateFactorTest, OnlyWholeNumbersFromOneToTwentyAreTaken) {
    struct Case {
        const char* text;
        std::optional<int> factor;
    } cases[] = {{"12", 12}, {"1", 1}, {"20", 20}, {" 7 ", 7}, {"012", 12}, {"21", std::nullopt}, {"0", std::nullopt},
                 {"", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}, {"12a", std::nullopt},
                 {"999999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(FactorFromText(c.text), c.factor) << c.text;
}

} // namespace
} // namespace VelKjfConv
