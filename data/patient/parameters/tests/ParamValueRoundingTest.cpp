// Parameter values rounded on their decimal text, halves away from zero.
#include <gtest/gtest.h>

#include <cmath>

#include "ParamValueRounding.h"

using namespace VELMETAPATIENTLib;
using MetaPatient::RoundDecimal;
using MetaPatient::RoundParamValue;

// The cases are picked where arithmetic on the binary value would go wrong. 6.449 must give 6.4:
// rounding in two steps, first to 6.45 and then to 6.5, would fail here. -2.5 must give -3.0, so a
// half moves away from zero and not towards the larger number.
TEST(ParamValueRoundingTest, RoundsTheDecimalTextHalvesUp)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {6.45, 1, 6.5},   // 6.4499999... in binary
        {6.44, 1, 6.4},   {6.449, 1, 6.4}, {6.55, 1, 6.6}, {0.05, 1, 0.1}, {9.95, 1, 10.0}, {9.96, 1, 10.0},
        {1.6, 0, 2.0},    {1.5, 0, 2.0},   {2.5, 0, 3.0},  {1.49, 0, 1.0}, {0.0, 0, 0.0},  {0.4, 0, 0.0},
        {99.5, 0, 100.0}, {1.005, 2, 1.01}, // 1.00499999... in binary
        {-2.5, 0, -3.0},  {-6.45, 1, -6.5}, {7.0, 1, 7.0},  {12.3, 1, 12.3}, {1e20, 1, 1e20},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundDecimal(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
    // NaN is unequal to itself, so this case needs isnan and cannot sit in the table above.
    EXPECT_TRUE(std::isnan(RoundDecimal(std::nan(""), 1)));
    EXPECT_EQ(RoundDecimal(HUGE_VAL, 1), HUGE_VAL);
}

TEST(ParamValueRoundingTest, KetonesToWholeLevelsAndHba1cToOneDecimal)
{
    struct Case {
        int category;
        double value;
        double expected;
    };
    // Only the two rounded kinds change: 148.5 for PARAM_BG and 6.45 for category 0 must come back
    // as they went in.
    const Case cases[] = {
        {VELORVIADATALib::PARAM_KETONES, 1.6, 2.0}, {VELORVIADATALib::PARAM_KETONES, 2.49, 2.0},
        {VELORVIADATALib::PARAM_HBA1C, 6.45, 6.5},  {VELORVIADATALib::PARAM_HBA1C, 7.04, 7.0},
        {VELORVIADATALib::PARAM_BG, 148.5, 148.5},  {0, 6.45, 6.45},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundParamValue(static_cast<_E_MEAS_PARAM>(c.category), c.value), c.expected)
            << c.category << " " << c.value;
}
