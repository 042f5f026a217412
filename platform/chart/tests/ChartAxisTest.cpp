// Axis arithmetic: the drawn range of careless axes, tick values, where label
// slots stand, multi-line labels and the axis midpoint a chart without data uses.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::chart::AxisIndex;
using platform::chart::AxisRange;
using platform::chart::ChartAxis;
using platform::chart::ChartError;

namespace {

// Builds the X axis the table tests share. The values are passed on unchecked, so that NaN,
// infinite and reversed ranges reach the axis itself.
ChartAxis MakeAxis(double min, double max, double step, bool centered = false)
{
    ChartAxis axis(AxisIndex::X);
    axis.SetMin(min);
    axis.SetMax(max);
    axis.SetStep(step);
    axis.SetCenteredLabels(centered);
    return axis;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row of the slot table: an axis and the value at which one of its label slots must stand.
struct SlotCase {
    const char* name;
    double min;
    double max;
    double step;
    bool centered;
    int slot;
    double expected;
};

// The origin expected here is the first whole step at or above the minimum, where a step up to a
// tenth below it still counts. A minimum of -30/31 lies 0.03 above -1, so slot 0 is -1 and slot 1
// is 0; -17/31 is too far above -1 and counts from 0. Centred labels move back half a step, so
// slot 8 stands at 7.5.
const SlotCase kSlotCases[] = {
    {"DayRangeFromZero", 0.0, 31.0, 1.0, false, 0, 0.0},
    {"DayRangeFromZeroLater", 0.0, 31.0, 1.0, false, 5, 5.0},
    {"ShiftedFromMinusOne", -1.0, 30.0, 1.0, false, 1, 0.0},
    {"PartDayBelowZeroCountsFromZero", -17.0 / 31.0, 30.0, 1.0, false, 0, 0.0},
    {"NearlyWholeDayBelowCountsFromMinusOne", -30.0 / 31.0, 30.0, 1.0, false, 1, 0.0},
    {"WithinATenthAboveAWholeStep", 0.05, 8.0, 1.0, false, 0, 0.0},
    {"MoreThanATenthAboveAWholeStep", 0.2, 8.0, 1.0, false, 0, 1.0},
    {"WeekStepsFromZero", -0.5, 28.0, 7.0, false, 2, 14.0},
    {"CentredBlockLabelUnderFirstBlock", 0.0, 8.0, 1.0, true, 1, 0.5},
    {"CentredBlockLabelUnderLastBlock", 0.0, 8.0, 1.0, true, 8, 7.5},
    {"CentredWeekdayLabel", 0.0, 7.0, 1.0, true, 7, 6.5},
};

class LabelSlots : public testing::TestWithParam<SlotCase> {};

TEST_P(LabelSlots, StandWhereTheOriginAndStepPutThem)
{
    const SlotCase& c = GetParam();
    const auto value = MakeAxis(c.min, c.max, c.step, c.centered).SlotValue(c.slot);
    // Stops here when there is no value, since the next line dereferences the optional.
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.expected, 1e-12);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Axis, LabelSlots, testing::ValuesIn(kSlotCases),
                         [](const testing::TestParamInfo<SlotCase>& info) { return info.param.name; });

// One row of the tick table; an empty expected list means that the axis draws no ticks.
struct TickCase {
    const char* name;
    double min;
    double max;
    double step;
    std::vector<double> expected;
};

// A bad step and a bad range end differently. A step that is zero, negative or NaN gives no ticks,
// and neither does a range with too many of them. An empty, reversed or NaN range is replaced by 0
// to 1 and keeps its step, so 8 to 2 with step 0.5 gives 0, 0.5 and 1.
const TickCase kTickCases[] = {
    {"WholeSteps", 0.0, 4.0, 1.0, {0.0, 1.0, 2.0, 3.0, 4.0}},
    {"FractionalStepsReachTheMaximum", 0.0, 1.0, 0.25, {0.0, 0.25, 0.5, 0.75, 1.0}},
    {"FirstTickInsideAMinimumBelowZero", -30.0 / 31.0, 2.0, 1.0, {0.0, 1.0, 2.0}},
    {"MaximumBetweenTicks", 0.0, 2.5, 1.0, {0.0, 1.0, 2.0}},
    {"ZeroStepDrawsNone", 0.0, 4.0, 0.0, {}},
    {"NegativeStepDrawsNone", 0.0, 4.0, -1.0, {}},
    {"NaNStepDrawsNone", 0.0, 4.0, kNaN, {}},
    {"TooManyTicksDrawNone", 0.0, 1e6, 1.0, {}},
    {"EmptyRangeDrawsZeroToOne", 5.0, 5.0, 1.0, {0.0, 1.0}},
    {"ReversedRangeDrawsZeroToOne", 8.0, 2.0, 0.5, {0.0, 0.5, 1.0}},
    {"NaNMinimumDrawsZeroToOne", kNaN, 4.0, 1.0, {0.0, 1.0}},
};

class Ticks : public testing::TestWithParam<TickCase> {};

TEST_P(Ticks, FallOnWholeStepsInsideTheDrawnRange)
{
    const TickCase& c = GetParam();
    const std::vector<double> ticks = MakeAxis(c.min, c.max, c.step).TickValues();
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(ticks.size(), c.expected.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.expected[i], 1e-12) << "tick " << i;
}

INSTANTIATE_TEST_SUITE_P(Axis, Ticks, testing::ValuesIn(kTickCases),
                         [](const testing::TestParamInfo<TickCase>& info) { return info.param.name; });

TEST(AxisSlots, AxisWithoutUsableStepHasNoSlots)
{
    EXPECT_FALSE(MakeAxis(0.0, 8.0, 0.0).SlotValue(0).has_value());
    // A million steps are too many, so the origin is missing as well and not just the slot values.
    EXPECT_FALSE(MakeAxis(0.0, 1e6, 1.0).SlotOrigin().has_value());
}

// One row of the range table: the limits as set, the range the axis draws with, and the middle of
// that drawn range.
struct RangeCase {
    const char* name;
    double min;
    double max;
    AxisRange drawn;
    double midpoint;
};

// The midpoint is where a chart without data writes so: half-way along each
// axis, also when the minimum is above 0 (half the span alone would fall
// left of the middle there).
const RangeCase kRangeCases[] = {
    {"BlockAxis", 0.0, 8.0, {0.0, 8.0}, 4.0},
    {"GlucoseMgdl", 0.0, 600.0, {0.0, 600.0}, 300.0},
    {"MinimumAboveZero", 2.0, 8.0, {2.0, 8.0}, 5.0},
    {"MinimumBelowZero", -1.0, 30.0, {-1.0, 30.0}, 14.5},
    {"EmptyRange", 3.0, 3.0, {0.0, 1.0}, 0.5},
    {"Reversed", 600.0, 0.0, {0.0, 1.0}, 0.5},
    {"InfiniteMaximum", 0.0, kInf, {0.0, 1.0}, 0.5},
    {"NaNMaximum", 0.0, kNaN, {0.0, 1.0}, 0.5},
};

class DrawnRange : public testing::TestWithParam<RangeCase> {};

TEST_P(DrawnRange, IsFiniteAndCentredWhereTheRangeIs)
{
    const RangeCase& c = GetParam();
    const ChartAxis axis = MakeAxis(c.min, c.max, 1.0);
    // The limits set and the range drawn are separate: 600 to 0 is drawn as 0 to 1, and its
    // midpoint follows the drawn range.
    EXPECT_EQ(axis.DrawnRange(), c.drawn);
    EXPECT_DOUBLE_EQ(axis.Midpoint(), c.midpoint);
}

INSTANTIATE_TEST_SUITE_P(Axis, DrawnRange, testing::ValuesIn(kRangeCases),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST(AxisLabels, SplitIntoLinesAtLineBreaks)
{
    ChartAxis axis(AxisIndex::X);
    axis.SetLabel(2, "Night\r\n25% (3)");
    axis.SetLabel(4, "Lunch");
    // The count is the highest slot set plus one, so slots 0, 1 and 3 are included although they
    // have no label.
    EXPECT_EQ(axis.LabelSlots(), 5);
    EXPECT_EQ(axis.LabelLines(2), (std::vector<std::string>{"Night", "25% (3)"}));
    EXPECT_EQ(axis.LabelLines(4), (std::vector<std::string>{"Lunch"}));
    // A slot never set and a slot beyond the count both give no lines instead of throwing.
    EXPECT_TRUE(axis.LabelLines(0).empty());
    EXPECT_TRUE(axis.LabelLines(9).empty());
}

TEST(AxisLabels, BadSlotOrDecimalsThrowAndChangeNothing)
{
    ChartAxis axis(AxisIndex::Y);
    axis.SetLabel(0, "kept");
    axis.SetDecimals(1);
    EXPECT_THROW(axis.SetLabel(-1, "x"), ChartError);
    EXPECT_THROW(axis.SetLabel(ChartAxis::kMaxTicks + 1, "x"), ChartError);
    EXPECT_THROW(axis.SetDecimals(-1), ChartError);
    // A refused label must not have lengthened the list either, so the count is checked along with
    // the text.
    EXPECT_EQ(axis.LabelSlots(), 1);
    EXPECT_EQ(axis.Label(0), "kept");
    EXPECT_EQ(axis.Decimals(), 1);
}

} // namespace
