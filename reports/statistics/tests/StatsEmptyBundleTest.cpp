// A satellite that holds no texts: the tables load it, show empty labels
// and values, and draw without failing.
#include "StatsFixture.h"

#include "VelUtilities/GenErrors.h"

using namespace stats_testing;
namespace mp = VELMETAPATIENTLib;

namespace {

TEST(StatsEmptyBundle, LabelsAndValuesStayEmptyAndNothingFails)
{
    Hosted<CoStatsStandard> host;
    const LogWatch log;
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    const CStatsTable& table = host.control->Table();
    EXPECT_TRUE(table.Cell(0, 0).bEmpty);
    EXPECT_TRUE(table.Cell(3, 5).bEmpty);
    EXPECT_FALSE(table.Cell(0, 1).bEmpty); // an empty label by design, not a missing one

    mp::_S_REPORT_DATA reading{};
    reading.dValue = 100;
    reading.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    mp::_S_REPORT_DATA* array = &reading;
    mp::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 180, 70, 50};
    ASSERT_EQ(host.control->SetData(&array, 1, &target, 1), S_OK);
    for (int r = 0; r < table.Rows(); ++r)
        for (int c = 0; c < table.Columns(); ++c) EXPECT_EQ(table.Cell(r, c).text, "") << r << "," << c;
    host.Grab();

    Hosted<CoStatsColumn> column{QSize(400, 40)};
    _S_COLUMN_STATS_DATA record{100, 1};
    _S_COLUMN_STATS_DATA* records = &record;
    ASSERT_EQ(column.control->SetData(&records, 1), S_OK);
    EXPECT_EQ(Texts(column.control->Table()), (std::vector<std::vector<std::string>>{{"", ""}, {"", "100.0"}}));
    column.Grab();
    EXPECT_EQ(log.Added(), "");
}

} // namespace
