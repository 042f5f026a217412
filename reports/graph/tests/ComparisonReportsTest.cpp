// The reports with a comparison, hosted on the fixture patient: the target
// range rebuilds for a new comparison and names it beside the title; the
// hypo report keeps the comparison without naming it.
#include "GraphFixture.h"

#include <QApplication>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

using ComparisonReports = GraphFixture;

TEST_F(ComparisonReports, ANewTargetRangeComparisonRebuildsAndTheSameOneOnlyNotifiesTheAdornments)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoTargetRangeReport, DATERANGE_PAST_30_DAYS);
    auto settings = As<IOrvReportSettings>(site);
    const CChartSet* before = ChartSet(site);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetNumCharts(), 3);
    // Advised only after Shown has set the patient, range and first update, so the sink hears
    // nothing of that set-up.
    auto sink = Listen(site);
    ASSERT_EQ(settings->put_Compare(CT_WORKDAYS_V_NONWORKDAYS), S_OK);
    const CChartSet* compared = ChartSet(site);
    // A rebuild shows as a different CChartSet object, so the addresses are compared; `before` is
    // not dereferenced after put_Compare.
    EXPECT_NE(compared, before);
    EXPECT_EQ(sink->heard, std::vector<DISPID>{4});
    _E_COMPARE_TYPE compare{};
    ASSERT_EQ(settings->get_Compare(&compare), S_OK);
    EXPECT_EQ(compare, CT_WORKDAYS_V_NONWORKDAYS);

    // Emptied so that the single 4 expected below can only come from the second put_Compare.
    sink->heard.clear();
    ASSERT_EQ(settings->put_Compare(CT_WORKDAYS_V_NONWORKDAYS), S_OK);
    EXPECT_EQ(ChartSet(site), compared);
    EXPECT_EQ(sink->heard, std::vector<DISPID>{4});
    // Below the chart, the standard statistics across the full width.
    ASSERT_EQ(Tables(site).size(), 1u);
    // The table ends at 530 + 65 = 595, 5 pixels above the bottom of the 600-pixel site.
    EXPECT_EQ(Tables(site)[0]->geometry(), QRect(0, 530, 800, 65));
}

TEST_F(ComparisonReports, AComparisonThatIsNoneOfTheSixIsRefused)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoTargetRangeReport, DATERANGE_PAST_30_DAYS);
    auto settings = As<IOrvReportSettings>(site);
    EXPECT_EQ(settings->put_Compare(static_cast<_E_COMPARE_TYPE>(6)), E_INVALIDARG);
    _E_COMPARE_TYPE compare{};
    ASSERT_EQ(settings->get_Compare(&compare), S_OK);
    // No comparison was put successfully before this, so the value is the one the report started
    // with, and the refused call left it in place.
    EXPECT_EQ(compare, CT_BEFOREMEALS_V_AFTERMEALS);
}

TEST_F(ComparisonReports, AHypoComparisonRebuildsTheSamePies)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoHypoMeasurementsReport, DATERANGE_PAST_30_DAYS);
    const CChartSet* before = ChartSet(site);
    ASSERT_NE(before, nullptr);
    // The count is copied out before put_Compare replaces the chart set, so the later check needs
    // only the new set.
    const int charts = before->GetNumCharts();
    EXPECT_EQ(charts, 2);
    auto sink = Listen(site);
    ASSERT_EQ(As<IOrvReportSettings>(site)->put_Compare(CT_EVENING_V_NIGHT), S_OK);
    EXPECT_NE(ChartSet(site), before);
    EXPECT_EQ(ChartSet(site)->GetNumCharts(), charts);
    // Unlike the target range report, which sends 4 on each put, this one rebuilds without any
    // property notice.
    EXPECT_TRUE(sink->heard.empty());
}

} // namespace
