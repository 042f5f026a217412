// The tables' languages: no labels before SetLocale, labels alone before
// SetData, and every SetLocale loading its own language's texts.
#include "StandInMeasurement.h"
#include "StatsFixture.h"

using namespace stats_testing;
namespace mp = VELMETAPATIENTLib;

namespace {

// Also true for a table without rows or columns.
bool AllEmpty(const CStatsTable& table)
{
    for (int r = 0; r < table.Rows(); ++r)
        for (int c = 0; c < table.Columns(); ++c)
            if (!table.Cell(r, c).text.empty()) return false;
    return true;
}

// Fills the table from one reading, so the number of tests in cell (0, 9) becomes "1". A failed
// assertion leaves only this function: the calling test goes on and fails at its own checks.
void GiveData(CoStatsStandard& control)
{
    mp::_S_REPORT_DATA reading{};
    reading.dValue = 100;
    reading.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    mp::_S_REPORT_DATA* array = &reading;
    mp::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 180, 70, 50};
    ASSERT_EQ(control.SetData(&array, 1, &target, 1), S_OK);
}

TEST(StatsLocale, NoLabelsBeforeSetLocaleAndLabelsAloneBeforeSetData)
{
    Hosted<CoStatsStandard> host;
    // The reference follows the control's table, so the checks after SetLocale see the new labels
    // without asking for it again.
    const CStatsTable& table = host.control->Table();
    EXPECT_TRUE(AllEmpty(table));
    // Painting must also work while there is no language and no text yet.
    host.Grab();

    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    // All 5 rows of 10 columns are compared, so a value that appeared before SetData would fail
    // here as well as a wrong label.
    const std::vector<std::vector<std::string>> labels = {
        {"Blood Glucose Statistics", "", "Number", "Percent", "", "", "", "", "Number of Tests", ""},
        {"Above Target", "", "", "", "", "", "", "", "Tests per Day", ""},
        {"Within Target", "", "", "", "", "", "", "", "Standard Deviation", ""},
        {"Below Target", "", "", "", "", "HI Readings", "", "", "", ""},
        {"Hypo", "", "", "", "", "LO Readings", "", "", "", ""},
    };
    EXPECT_EQ(Texts(table), labels);
}

// The real measurement object takes one language per process: the stand-in
// takes every one, so that the labels can be seen to follow each call.
class StatsLocaleSwitch : public ::testing::Test {
protected:
    // As a member it is in place before the test body makes its control, and it goes only after
    // that control is gone.
    StandInMeasurement measurement;
};

TEST_F(StatsLocaleSwitch, EachCallLoadsItsLanguageAndEmptiesTheValuesUntilTheNextSetData)
{
    Hosted<CoStatsStandard> host;
    const LogWatch log;
    ASSERT_EQ(host.control->SetLocale(2057), S_OK);
    GiveData(*host.control.Get());
    const CStatsTable& table = host.control->Table();
    // These two labels are spelled differently in 2057 and 1033, so they show which language was
    // loaded.
    EXPECT_EQ(table.Cell(0, 3).text, "Per cent");
    EXPECT_EQ(table.Cell(1, 0).text, "Above target");
    EXPECT_EQ(table.Cell(0, 9).text, "1");

    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    EXPECT_EQ(table.Cell(0, 3).text, "Percent");
    EXPECT_EQ(table.Cell(1, 0).text, "Above Target");
    // The values are gone although the reading was given before: they come back only through
    // GiveData below.
    EXPECT_EQ(table.Cell(0, 9).text, "");
    EXPECT_EQ(table.Cell(1, 1).text, "");
    GiveData(*host.control.Get());
    EXPECT_EQ(table.Cell(0, 9).text, "1");
    // The log was marked after hosting, so this covers both language changes and both sets of
    // data.
    EXPECT_EQ(log.Added(), "");
    // After both calls the list holds 1033 alone: the earlier 2057 no longer appears in it.
    EXPECT_EQ(StandInMeasurement::Locales(), (std::vector<std::uint32_t>{1033}));
}

TEST_F(StatsLocaleSwitch, TheColumnTableTakesItsLabelsWithEachSetData)
{
    Hosted<CoStatsColumn> host{QSize(400, 40)};
    // Unlike the standard table, this one has no columns at all until it is given a language or
    // data.
    EXPECT_EQ(host.control->Table().Columns(), 0);
    ASSERT_EQ(host.control->SetLocale(2057), S_OK);
    // The average comes first in the record and the number of tests second, while the table shows
    // them the other way round.
    _S_COLUMN_STATS_DATA record{101, 7};
    _S_COLUMN_STATS_DATA* array = &record;
    ASSERT_EQ(host.control->SetData(&array, 1), S_OK);
    EXPECT_EQ(Texts(host.control->Table()), (std::vector<std::vector<std::string>>{{"Tests", "7"},
                                                                                  {"Average mg/dL", "101.00"}}));
    // A new language empties the values and leaves the unit out until the next SetData.
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    // The space after "Average" stays because the unit is appended to the label. The table keeps
    // its two columns, with the value cells empty.
    EXPECT_EQ(Texts(host.control->Table()), (std::vector<std::vector<std::string>>{{"Tests", ""}, {"Average ", ""}}));
}

} // namespace
