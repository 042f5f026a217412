// Axes written into a chart: auto scale leaves the limits alone, shifted
// labels start in slot 1, the grid colour only with a grid, the blood-glucose
// axis by display unit, pie axes label every slice even without readings,
// weekdays from Monday and time blocks from the night.
#include "VelReport/CAxisBeforeAndAfterMeals.h"
#include "VelReport/CAxisBg.h"
#include "VelReport/CAxisDaysOfWeek.h"
#include "VelReport/CAxisPieTimeBlocks.h"
#include "VelReport/CAxisTargetRange.h"
#include "VelReport/CAxisTimeBlocks.h"
#include "VelReport/CDaysOfWeek.h"
#include "VelReport/CTimeBlocks.h"
#include "VelReport/ExAxis.h"

#include <gtest/gtest.h>

using namespace platform::chart;
using platform::gdi::PALETTERGB;
using platform::gdi::RGB;

namespace {

// The colour put on the axes beforehand; finding it after a render shows that the grid colour was
// left alone.
constexpr COLORREF kRed = RGB(255, 0, 0);

// A chart whose axes already hold other settings, as after an earlier render.
Chart UsedChart()
{
    Chart chart;
    for (AxisIndex index : {AxisIndex::X, AxisIndex::Y}) {
        ChartAxis& axis = chart.Axis(index);
        // Limits that differ from those the tests write, so a value that was overwritten can be
        // told from one left alone.
        axis.SetMin(7.0);
        axis.SetMax(9.0);
        axis.SetGridColor(kRed);
    }
    return chart;
}

// Adds nothing to the base class; it lets the general axis code be tested without the fixed
// settings of a real report axis.
class TestAxisY : public CAxisY {};
class TestAxisX : public CAxisX {};

TEST(ChartAxes, AutoScaleWritesNoLimitsAndAFixedScaleWritesBoth)
{
    struct {
        bool autoScale;
        double min, max;
    } const cases[] = {{true, 7.0, 9.0}, {false, 0.0, 600.0}};
    // With auto scale the expected limits are the 7 and 9 already on the chart, not the 0 and 600
    // passed to Initialize.
    for (const auto& c : cases) {
        Chart chart = UsedChart();
        TestAxisY axis;
        axis.Initialize("", c.autoScale, 0, 600, 50.0, 50.0, true, false, TickStyle::None, TickStyle::Outside, 0);
        axis.Render(chart);
        const ChartAxis& y = chart.Axis(AxisIndex::Y);
        EXPECT_EQ(y.AutoScale(), c.autoScale);
        EXPECT_EQ(y.Min(), c.min) << c.autoScale;
        EXPECT_EQ(y.Max(), c.max) << c.autoScale;
        // The step is written in both modes; auto scale holds back just the limits.
        EXPECT_EQ(y.Step(), 50.0);
    }
}

TEST(ChartAxes, ShiftedLabelsStartInSlotOne)
{
    for (const bool shift : {true, false}) {
        Chart chart = UsedChart();
        TestAxisX axis;
        axis.Initialize("", false, 0.0, 2.0, 1.0, 1.0, true, false, TickStyle::Outside, TickStyle::None, shift, true);
        // Despite its name this call hands labels to the axis, and it has to come before Render
        // writes them.
        axis.GetLabels({"first", "second"});
        axis.Render(chart);
        const ChartAxis& x = chart.Axis(AxisIndex::X);
        // The same two labels move up by one slot when shifted: slots 1 and 2 instead of 0 and 1.
        EXPECT_EQ(x.Label(shift ? 1 : 0), "first") << shift;
        EXPECT_EQ(x.Label(shift ? 2 : 1), "second") << shift;
        EXPECT_TRUE(x.CenteredLabels());
    }
}

TEST(ChartAxes, GridColourOnlyWithAGrid)
{
    for (const bool grid : {true, false}) {
        Chart chart = UsedChart();
        TestAxisY axis;
        axis.Initialize("", false, 0, 10, 1.0, 1.0, grid, false, TickStyle::None, TickStyle::None, 0);
        axis.Render(chart);
        EXPECT_EQ(chart.Axis(AxisIndex::Y).Grid(), grid);
        // Without a grid the earlier red must survive, so the grey is not written and then merely
        // hidden.
        EXPECT_EQ(chart.Axis(AxisIndex::Y).GridColor(), grid ? PALETTERGB(128, 128, 128) : kRed) << grid;
    }
}

TEST(ChartAxes, BloodGlucoseAxisFollowsTheDisplayUnit)
{
    struct {
        VELORVIADATALib::_E_UNIT_OF_MEAS unit;
        double max, step;
        const char* title;
    } const cases[] = {
        {VELORVIADATALib::UNIT_MGDL, 600.0, 50.0, "Blood Glucose (mg/dL)"},
        {VELORVIADATALib::UNIT_MMOL, 35.0, 5.0, "Blood Glucose (mmol/L)"},
        {VELORVIADATALib::UNIT_CARB_GRAM, 0.0, 0.0, ""}, // not a glucose unit: untouched
    };
    // All rows get a title and a precision of 1. The carbohydrate row must ignore both, which is
    // why its title stays empty and its decimals stay 0.
    for (const auto& c : cases) {
        S_UNIT_PARAMS params;
        params.eUnit = c.unit;
        params.strBgAxisTitle = "Blood Glucose";
        params.strBgUnits = c.unit == VELORVIADATALib::UNIT_MMOL ? "mmol/L" : "mg/dL";
        params.nBgPrecision = 1;
        CAxisBg axis;
        axis.Initialize(params);
        EXPECT_EQ(axis.GetMin(), 0.0);
        EXPECT_EQ(axis.GetMax(), c.max) << c.title;
        // The step divides the scale evenly: 600 by 50 gives 12 intervals, 35 by 5 gives 7.
        EXPECT_EQ(axis.GetStep(), c.step) << c.title;
        EXPECT_EQ(axis.GetMinorStep(), c.step) << c.title;
        EXPECT_EQ(axis.GetTitle(), c.title);
        EXPECT_EQ(axis.GetDecimals(), c.max > 0 ? 1 : 0);
    }
}

TEST(ChartAxes, PieAxesLabelEverySliceOfEmptyData)
{
    // The axes receive pointers to these blocks, so the blocks are kept alive until the last
    // Render is done.
    CDataBlockBeforeAfterMeals beforeAfter;
    CDataBlockTimeBlocks timeBlocks;
    CDataBlockTargetRange targetRange;
    CAxisBeforeAndAfterMeals a;
    a.Initialize(false, &beforeAfter);
    CAxisPieTimeBlocks b;
    b.Initialize(false, &timeBlocks);
    CAxisTargetRange c;
    c.Initialize(false, &targetRange);
    struct {
        CAxisX* axis;
        std::size_t slices;
    } const cases[] = {{&a, 4}, {&b, 8}, {&c, 4}};
    for (const auto& k : cases) {
        Chart chart;
        k.axis->Render(chart);
        EXPECT_EQ(k.axis->Labels().size(), k.slices);
        // Slots on the chart must match the labels of the axis, so that no slice goes unnamed when
        // there is nothing to count.
        EXPECT_EQ(chart.Axis(AxisIndex::X).LabelSlots(), static_cast<int>(k.slices));
    }
}

TEST(ChartAxes, WeekdaysStartOnMondayAndBlocksAtNight)
{
    CAxisDaysOfWeek days;
    days.Initialize(true);
    // Checked first because front, back and the index below need a filled list.
    ASSERT_EQ(days.Labels().size(), 7u);
    EXPECT_EQ(days.Labels().front(), "Monday");
    EXPECT_EQ(days.Labels()[5], "Saturday");
    EXPECT_EQ(days.Labels().back(), "Sunday");
    // One unit of the axis per weekday; the shift puts Monday in slot 1.
    EXPECT_EQ(days.GetMax(), 7.0);
    EXPECT_TRUE(days.GetShiftLabels());

    CAxisTimeBlocks blocks;
    blocks.Initialize(false);
    ASSERT_EQ(blocks.Labels().size(), 8u);
    EXPECT_EQ(blocks.Labels().front(), CTimeBlocks::LabelName(VELORVIADATALib::TMBLK_NIGHT));
    EXPECT_EQ(blocks.Labels()[1], CTimeBlocks::LabelName(VELORVIADATALib::TMBLK_BEFORE_BFAST));
    // Two missing texts would compare as equal above, so the label must also hold something.
    EXPECT_FALSE(blocks.Labels().front().empty());
    EXPECT_EQ(blocks.GetMax(), 8.0);
}

TEST(ChartAxes, AFailingChartCallThrowsExAxisAndKeepsWhatWasWritten)
{
    Chart chart = UsedChart();
    TestAxisY axis;
    axis.Initialize("mg/dL", false, 0, 600, 50.0, 50.0, true, false, TickStyle::None, TickStyle::Outside, 20);
    EXPECT_THROW(axis.Render(chart), ExAxis); // 20 decimals: the chart refuses them
    // The limits had already replaced the old 9 when the decimals were refused. A failed Render is
    // therefore not undone, and the chart may be left half written.
    EXPECT_EQ(chart.Axis(AxisIndex::Y).Max(), 600.0);
    chart.FailCall(1);
    EXPECT_THROW(axis.Render(chart), ExAxis);
}

} // namespace
