// Series values written between open and close calls: hidden points, tables
// that grow series by series, and every write outside its block or counts
// refused without changing what is stored.
#include "platform/chart/ChartError.h"
#include "platform/chart/SeriesData.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace platform::chart;

namespace {

// SeriesData accepts writes for a kind of data only between OpenData and CloseData, and only
// within the series and point counts given on opening. The tests fill a store that way, then read
// it back through optionals, where an empty one means hidden or never written. The last part runs
// a table of wrong calls against a store that already holds a value and checks that each throws
// ChartError and leaves that value and the counts alone.
TEST(SeriesData, PointsBeyondTheWrittenOnesAndHugeOrNonFiniteValuesAreHidden)
{
    SeriesData data;
    data.OpenData(DataKind::Values, 1, 7);
    data.SetValue(0, 0, 120.0);
    data.SetValue(0, 1, kHiddenValue);
    data.SetValue(0, 2, std::numeric_limits<double>::quiet_NaN());
    data.SetValue(0, 3, std::numeric_limits<double>::infinity());
    data.SetValue(0, 4, -35.0);
    data.CloseData(DataKind::Values);
    EXPECT_EQ(data.Value(0, 0), 120.0);
    EXPECT_EQ(data.Value(0, 4), -35.0);
    for (const int hidden : {1, 2, 3, 5, 6}) EXPECT_FALSE(data.Value(0, hidden).has_value()) << hidden;
}

TEST(SeriesData, EachSeriesRenderKeepsTheSeriesBeforeIt)
{
    SeriesData data;
    data.OpenData(DataKind::Values, 1, 3);
    data.SetValue(0, 2, 90.0);
    data.CloseData(DataKind::Values);
    // Opening again with a higher series count must enlarge the table without clearing it: 90 at
    // series 0, point 2 is read back after series 1 was written.
    data.OpenData(DataKind::Values, 2, 3);
    data.SetValue(1, 0, 200.0);
    data.CloseData(DataKind::Values);
    EXPECT_EQ(data.SeriesCount(), 2);
    EXPECT_EQ(data.Value(0, 2), 90.0);
    EXPECT_EQ(data.Value(1, 0), 200.0);
    EXPECT_FALSE(data.Value(1, 1).has_value());
}

TEST(SeriesData, FloatingBarKeepsItsInitialValueAndXOnlyWhenWritten)
{
    SeriesData data;
    data.OpenData(DataKind::Values, 1, 2);
    // Values and initial values are separate kinds, each with its own open state, so both can be
    // open at once and be closed in either order.
    data.OpenData(DataKind::InitialValues, 1, 2);
    data.SetValue(0, 0, 200.0);
    data.SetInitialValue(0, 0, 80.0);
    data.SetInitialValue(0, 1, kHiddenValue);
    data.CloseData(DataKind::Values);
    data.CloseData(DataKind::InitialValues);
    EXPECT_EQ(data.Value(0, 0), 200.0);
    EXPECT_EQ(data.InitialValue(0, 0), 80.0);
    EXPECT_FALSE(data.InitialValue(0, 1).has_value());
    // Opening the other kinds must not create x values. Callers can thus tell a series with
    // positions of its own from one without, so this is checked before the X block is opened.
    EXPECT_FALSE(data.HasXValues());
    EXPECT_FALSE(data.XValue(0, 0).has_value());

    data.OpenData(DataKind::XValues, 1, 2);
    data.SetXValue(0, 1, 3.5);
    data.CloseData(DataKind::XValues);
    EXPECT_TRUE(data.HasXValues());
    EXPECT_EQ(data.XValue(0, 1), 3.5);
}

TEST(SeriesData, ClearRemovesValuesAndOpenKinds)
{
    SeriesData data;
    data.OpenData(DataKind::Values, 2, 2);
    data.SetValue(1, 1, 5.0);
    // The block is deliberately left open here. Clear must drop the open state along with the
    // values, so the write below throws although point (0, 0) was valid in the old block.
    data.Clear();
    EXPECT_EQ(data.SeriesCount(), 0);
    EXPECT_FALSE(data.IsOpen(DataKind::Values));
    EXPECT_THROW(data.SetValue(0, 0, 1.0), ChartError);
}

struct MisuseCase {
    const char* name;
    // The call receives a store of one series and three points whose Values block is already
    // closed.
    std::function<void(SeriesData&)> call;
};

// Cases that need an open block use XValues, since Values holds the stored number that must
// survive. Indices start at 0, so with counts 1 and 3 the first refused ones are series 1 and
// point 3; the size limits are likewise overstepped by just one. Stripes is a kind the store does
// not take, whatever the counts.
const MisuseCase kMisuseCases[] = {
    {"WriteAfterClose", [](SeriesData& d) { d.SetValue(0, 0, 1.0); }},
    {"WriteXWithoutOpeningX", [](SeriesData& d) { d.SetXValue(0, 0, 1.0); }},
    {"WriteInitialWithoutOpeningIt", [](SeriesData& d) { d.SetInitialValue(0, 0, 1.0); }},
    {"CloseUnopenedKind", [](SeriesData& d) { d.CloseData(DataKind::Values); }},
    {"OpenTwice", [](SeriesData& d) { d.OpenData(DataKind::XValues, 1, 3); d.OpenData(DataKind::XValues, 1, 3); }},
    {"SeriesBeyondCount", [](SeriesData& d) { d.OpenData(DataKind::XValues, 1, 3); d.SetXValue(1, 0, 1.0); }},
    {"PointBeyondCount", [](SeriesData& d) { d.OpenData(DataKind::XValues, 1, 3); d.SetXValue(0, 3, 1.0); }},
    {"NegativePoint", [](SeriesData& d) { d.OpenData(DataKind::XValues, 1, 3); d.SetXValue(0, -1, 1.0); }},
    {"NegativeCount", [](SeriesData& d) { d.OpenData(DataKind::Values, 1, -1); }},
    {"TooManyPoints", [](SeriesData& d) { d.OpenData(DataKind::Values, 1, SeriesData::kMaxPoints + 1); }},
    {"TooManySeries", [](SeriesData& d) { d.OpenData(DataKind::Values, SeriesData::kMaxSeries + 1, 1); }},
    {"KindWithoutSeriesValues", [](SeriesData& d) { d.OpenData(DataKind::Stripes, 1, 0); }},
};

class SeriesDataMisuse : public testing::TestWithParam<MisuseCase> {};

TEST_P(SeriesDataMisuse, ThrowsAndKeepsWhatIsStored)
{
    SeriesData data;
    data.OpenData(DataKind::Values, 1, 3);
    data.SetValue(0, 0, 7.0);
    data.CloseData(DataKind::Values);
    // Several cases open a block properly before their wrong call, so only the last step may
    // throw. They open it with counts 1 and 3, which match the stored ones and so leave the checks
    // below valid.
    EXPECT_THROW(GetParam().call(data), ChartError);
    EXPECT_EQ(data.SeriesCount(), 1);
    EXPECT_EQ(data.PointCount(), 3);
    // The refused writes would have stored 1.0, so reading 7.0 shows that nothing was overwritten
    // before the exception.
    EXPECT_EQ(data.Value(0, 0), 7.0);
}

INSTANTIATE_TEST_SUITE_P(Chart, SeriesDataMisuse, testing::ValuesIn(kMisuseCases),
                         [](const testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });

} // namespace
