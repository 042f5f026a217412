// What the six graph reports share and where they differ, one table over
// the six: the settings they support, the ranges they offer, their help
// topic, commands, titles and adornments, and stored settings a stand-in
// wrote.
#include "GraphFixture.h"

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/gdi/BitmapPixelCounts.h"
#include "platform/help/HelpRecorder.h"

#include <QImage>

#include <ostream>
#include <vector>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

struct ReportCase {
    const char* name;
    CLSID clsid;
    const char* reportName;
    bool shownMeasLevel, dateRangeSubset, compare;
    std::vector<_E_DATE_RANGE> ranges;
    std::uint32_t help;
    const char* adornmentSuffix; // after the dates: the day filter's or comparison's name
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

const std::vector<_E_DATE_RANGE> kSix = {DATERANGE_PAST_24_HR,   DATERANGE_PAST_48_HR,   DATERANGE_PAST_7_DAYS,
                                        DATERANGE_PAST_14_DAYS, DATERANGE_PAST_30_DAYS, DATERANGE_RANGE};
const std::vector<_E_DATE_RANGE> kFour = {DATERANGE_PAST_7_DAYS, DATERANGE_PAST_14_DAYS, DATERANGE_PAST_30_DAYS,
                                         DATERANGE_RANGE};

const ReportCase kReports[] = {
    {"trend", CLSID_CoTrendReport, "Trend", true, false, false, kSix, 138087, ""},
    {"average week", CLSID_CoAverageWeekReport, "Average Week", true, false, false, kFour, 138084, ""},
    {"average day", CLSID_CoAverageDayReport, "Average Day", true, true, false, kFour, 138089, " (All Days)"},
    {"target range", CLSID_CoTargetRangeReport, "Target Range", false, false, true, kSix, 138088, " (Before Meals vs. After Meals)"},
    {"hypo", CLSID_CoHypoMeasurementsReport, "Low Measurements", false, false, true, kSix, 138085, ""},
    {"one page summary", CLSID_CoOnePageSummaryReport, "One-Page Summary", false, false, false, kSix, 138086, ""},
};

class GraphReportFamily : public GraphFixture, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(GraphReportFamily, UnsupportedSettingsAnswerNotImplementedAfterCheckingTheirPointer)
{
    const ReportCase& c = GetParam();
    auto settings = As<IOrvReportSettings>(Host(c.clsid));
    ASSERT_TRUE(settings);
    _E_SETTINGS_DATA_TYPE level{};
    if (c.shownMeasLevel) {
        EXPECT_EQ(settings->put_ShownMeasLevel(SDT_RANGE), S_OK);
        EXPECT_EQ(settings->get_ShownMeasLevel(&level), S_OK);
        EXPECT_EQ(level, SDT_RANGE);
        EXPECT_EQ(settings->put_ShownMeasLevel(static_cast<_E_SETTINGS_DATA_TYPE>(2)), E_INVALIDARG);
        EXPECT_EQ(settings->get_ShownMeasLevel(&level), S_OK);
        EXPECT_EQ(level, SDT_RANGE);
    } else {
        EXPECT_EQ(settings->get_ShownMeasLevel(nullptr), E_POINTER);
        EXPECT_EQ(settings->get_ShownMeasLevel(&level), E_NOTIMPL);
        EXPECT_EQ(settings->put_ShownMeasLevel(SDT_RANGE), E_NOTIMPL);
    }
    _E_COMPARE_TYPE compare{};
    if (!c.compare) {
        EXPECT_EQ(settings->get_Compare(nullptr), E_POINTER);
        EXPECT_EQ(settings->get_Compare(&compare), E_NOTIMPL);
        EXPECT_EQ(settings->put_Compare(CT_EVENING_V_NIGHT), E_NOTIMPL);
    }
    _E_DATE_RANGE subset{};
    if (!c.dateRangeSubset) {
        EXPECT_EQ(settings->get_DateRangeSubset(&subset), E_NOTIMPL);
        EXPECT_EQ(settings->put_DateRangeSubset(DATERANGE_MONDAY), E_NOTIMPL);
    }
}

TEST_P(GraphReportFamily, OffersItsOwnRanges)
{
    const ReportCase& c = GetParam();
    auto settings = As<IOrvReportSettings>(Host(c.clsid));
    ASSERT_TRUE(settings);
    _E_DATE_RANGE* ranges = nullptr;
    std::int16_t count = 0;
    EXPECT_EQ(settings->get_DateRangeList(nullptr, &count), E_POINTER);
    ASSERT_EQ(settings->get_DateRangeList(&ranges, &count), S_OK);
    EXPECT_EQ(std::vector<_E_DATE_RANGE>(ranges, ranges + count), c.ranges);
    CoTaskMemFree(ranges);
}

TEST_P(GraphReportFamily, HelpOpensTheReportsTopicAndAddDoesNothing)
{
    const ReportCase& c = GetParam();
    auto onScreen = As<IOrvReportOnScreen>(Host(c.clsid));
    ASSERT_TRUE(onScreen);
    platform::help::HelpRecorder help;
    EXPECT_EQ(onScreen->SendCommand(VELGRIDREPORTSLib::RC_HELP), S_OK);
    ASSERT_EQ(help.Calls().size(), 1u);
    EXPECT_EQ(help.Calls()[0].context, c.help);
    EXPECT_EQ(onScreen->SendCommand(VELGRIDREPORTSLib::RC_ADD), S_OK);
    EXPECT_EQ(help.Calls().size(), 1u);
    std::int32_t supported = 1;
    EXPECT_EQ(onScreen->CommandSupported(VELGRIDREPORTSLib::RC_ADD, &supported), S_OK);
    EXPECT_EQ(supported, 0);
}

TEST_P(GraphReportFamily, TitleIsTheNameWithTheTitleWordAndAdornmentsTheRangesDates)
{
    const ReportCase& c = GetParam();
    platform::ui::ControlSite& site = Host(c.clsid);
    auto report = As<IOrvReport>(site);
    auto settings = As<IOrvReportSettings>(site);
    ASSERT_TRUE(report && settings);
    // 1 to 31 March 2024, whatever the report's default range.
    ASSERT_EQ(settings->PutDateRange(DATERANGE_RANGE, 45352.0, 45382.0), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(report->get_Title(&text), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(text), std::string(c.reportName) + " Report");
    SysFreeString(text);
    ASSERT_EQ(report->get_TitleAdornments(&text), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(text), std::string("3/1/2024 - 3/31/2024") + c.adornmentSuffix);
    SysFreeString(text);
}

TEST_P(GraphReportFamily, StoredSettingsOfZerosLeaveTheReportsDefaults)
{
    const ReportCase& c = GetParam();
    auto settings = As<IOrvReportSettings>(Host(c.clsid));
    ASSERT_TRUE(settings);
    _E_DATE_RANGE before{}, after{};
    DATE start = 0, end = 0;
    ASSERT_EQ(settings->GetDateRange(&before, &start, &end), S_OK);
    EXPECT_EQ(settings->PutDateRange(DATERANGE_NONE, 0, 0), E_INVALIDARG);
    ASSERT_EQ(settings->GetDateRange(&after, &start, &end), S_OK);
    EXPECT_EQ(after, before);
}

TEST_P(GraphReportFamily, ARangeEndingBeforeItStartsAnswersTheReportsOwnCode)
{
    const ReportCase& c = GetParam();
    auto settings = As<IOrvReportSettings>(Host(c.clsid));
    ASSERT_TRUE(settings);
    _E_DATE_RANGE before{}, after{};
    DATE start = 0, end = 0, startAfter = 0, endAfter = 0;
    ASSERT_EQ(settings->GetDateRange(&before, &start, &end), S_OK);
    EXPECT_EQ(settings->PutDateRange(DATERANGE_RANGE, 45382.0, 45352.0), MakeHResult(0xCFAF0002u));
    ASSERT_EQ(settings->GetDateRange(&after, &startAfter, &endAfter), S_OK);
    EXPECT_EQ(after, before);
    EXPECT_EQ(startAfter, start);
    EXPECT_EQ(endAfter, end);
}

TEST_P(GraphReportFamily, NamesTheLegendPageAsItsOnlyLegendPage)
{
    auto onScreen = As<IOrvReportOnScreen>(Host(GetParam().clsid));
    ASSERT_TRUE(onScreen);
    EXPECT_EQ(onScreen->GetReportLegendPages(nullptr), E_POINTER);
    CAUUID pages{0, nullptr};
    ASSERT_EQ(onScreen->GetReportLegendPages(&pages), S_OK);
    ASSERT_NE(pages.pElems, nullptr);
    EXPECT_EQ(std::vector<GUID>(pages.pElems, pages.pElems + pages.cElems), std::vector<GUID>{CLSID_CoLegend});
    CoTaskMemFree(pages.pElems);
}

// A report shown, painted and taken down, then shown again at the same size,
// as a report view does at every change of patient or range: the second
// showing paints through off-screen bitmaps of the sizes the first one gave
// back, and takes no fresh memory for their pixels.
TEST_P(GraphReportFamily, ASecondShowingAtTheSameSizeTakesNoFreshBitmapPixels)
{
    const auto showOnce = [&] {
        platform::ui::ControlSite& site = Shown(GetParam().clsid, DATERANGE_PAST_30_DAYS);
        QImage image(site.size(), QImage::Format_RGB32);
        site.ControlWidget()->render(&image);
        site.Destroy();
    };
    showOnce();
    const platform::gdi::BitmapPixelCounts before = platform::gdi::CountBitmapPixels();
    showOnce();
    const platform::gdi::BitmapPixelCounts after = platform::gdi::CountBitmapPixels();
    EXPECT_GT(after.reused, before.reused);
    EXPECT_EQ(after.fresh, before.fresh);
}

INSTANTIATE_TEST_SUITE_P(Reports, GraphReportFamily, ::testing::ValuesIn(kReports),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

} // namespace
