// A language the module has no bundle for, where no US English bundle lies
// beside it either: SetLocale fails with the resource error, logs nothing
// and leaves the labels as they were.
#include "StatsFixture.h"

#include "VelUtilities/GenErrors.h"

using namespace stats_testing;

namespace {

TEST(StatsWithoutUsEnglish, AMissingLanguageKeepsTheLabelsAndLogsNothing)
{
    Hosted<CoStatsStandard> host;
    const LogWatch log;
    EXPECT_EQ(host.control->SetLocale(1031), E_GEN_RESOURCE_LOAD_FAILED);
    EXPECT_EQ(host.control->Table().Cell(0, 3).text, "");

    ASSERT_EQ(host.control->SetLocale(2057), S_OK);
    const auto british = Texts(host.control->Table());
    EXPECT_EQ(british[0][3], "Per cent");
    EXPECT_EQ(host.control->SetLocale(1031), E_GEN_RESOURCE_LOAD_FAILED);
    EXPECT_EQ(Texts(host.control->Table()), british);

    Hosted<CoStatsColumn> column{QSize(400, 40)};
    EXPECT_EQ(column.control->SetLocale(1031), E_GEN_RESOURCE_LOAD_FAILED);
    EXPECT_EQ(log.Added(), "");
}

} // namespace
