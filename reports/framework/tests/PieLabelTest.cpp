// Pie-slice labels: the slice's name, its share and its count in the
// satellite's pattern, the share written with the user's decimal separator.
#include "PieLabel.h"
#include "VelReport/CTargetRange.h"
#include "VelReport/CTimeBlocks.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace VELORVIADATALib;

namespace {

struct LabelCase {
    const char* user; // LC_ALL
    int count, total;
    const char* label;
};

TEST(PieLabel, ShareAndCountInTheUsersNumbers)
{
    const LabelCase cases[] = {
        {"en_US.UTF-8", 1, 3, "Night 33.3% (1 reading)"},
        {"en_US.UTF-8", 2, 3, "Night 66.7% (2 readings)"},
        {"en_US.UTF-8", 4, 4, "Night 100.0% (4 readings)"},
        {"en_US.UTF-8", 0, 3, ""},
        {"en_US.UTF-8", -2, 3, ""},
        {"en_US.UTF-8", 1, 0, "Night 0.0% (1 reading)"},
        {"de_DE.UTF-8", 1, 3, "Night 33,3% (1 reading)"},
        {"de_DE.UTF-8", 0, 3, ""},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " " << c.count << "/" << c.total);
        beacon::testing::ScopedEnv user("LC_ALL", c.user);
        EXPECT_EQ(CTimeBlocks::TimeBlockPieLabel(TMBLK_NIGHT, c.count, c.total), c.label);
    }
}

// Only the number takes the user's separator: a point in the name stays (the
// label once had every point replaced).
TEST(PieLabel, TheNameKeepsItsPoints)
{
    beacon::testing::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(VelReport::PieLabel("Lvl. 2", 1, 8), "Lvl. 2 12,5% (1 reading)");
    EXPECT_EQ(VelReport::PieLabel("a.b", 3, 8), "a.b 37,5% (3 readings)");
}

TEST(PieLabel, EachHelperNamesItsSlice)
{
    beacon::testing::ScopedEnv user("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(CTimeBlocks::BeforeAfterPieLabel(BA_BEFORE_MEALS, 1, 2), "Before Meals 50.0% (1 reading)");
    EXPECT_EQ(CTargetRange::TargetRangePieLabel(CTargetRange::BELOW_HYPO, 3, 12),
              "Below Hypo Limit 25.0% (3 readings)");
    EXPECT_EQ(CTargetRange::TargetRangePieLabel(static_cast<CTargetRange::E_TARGET_RANGE>(4), 3, 12),
              " 25.0% (3 readings)"); // no such class: no name
}

} // namespace
