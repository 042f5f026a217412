// The graph reports printed through IOrvReportPrinted, as the report views
// print them, into a PDF file (A4, 600 dpi) and read back with another
// reader's tools: pdftotext -bbox for the words, pdftoppm for the ink.
// The blocks' places come from the printed report in the control; what
// the reader finds must lie where they say.
#include "GraphFixture.h"

#include "reports/graph/src/CBlockChart.h"
#include "reports/graph/src/CGraphReportControl.h"
#include "reports/graph/src/CReportChart.h"
#include "reports/screens/tests/ReportPrintView.h"
#include "reports/statistics/src/CoStatsColumn.h"

#include "VelReport/CChartSet.h"
#include "VelReport/CWndChart.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"
#include "testing/ImageInk.h"
#include "testing/PdfReader.h"
#include "testing/TempDir.h"

#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <string>
#include <vector>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using beacon::testing::PdfWord;
namespace gdi = platform::gdi;

namespace {

constexpr int kDpi = 600;
// The page is looked at in half the print's resolution: a unit is half a pixel.
constexpr int kImageDpi = 300;
int Px(int units) { return units * kImageDpi / kDpi; }
constexpr double kPointsPerUnit = 72.0 / kDpi;
constexpr int kEighth = kDpi / 8;
constexpr int kSixteenth = kDpi / 16;

// Where the printed report put its blocks, noted before the job's end takes them away.
struct Layout {
    std::vector<gdi::CRect> charts;
    std::vector<gdi::CRect> tables; // top to bottom
    gdi::CRect chartArea;
    std::vector<CWndChart*> drawn; // the chart each chart block draws
};

// One report printed to a PDF file and read back.
struct PrintedPage {
    platform::print::PrintResult result;
    std::vector<PdfWord> words;
    QImage image; // the page at half the print's resolution
    Layout layout;
};

// Prints as the report views do and notes the blocks' places at the job's end.
class NotingPrintView : public ReportPrintView {
public:
    explicit NotingPrintView(CReportChart& printed) : printed_(printed) {}
    Layout layout;

protected:
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override
    {
        for (const auto& placed : printed_.ChartBlocks()) {
            layout.charts.push_back(placed.rectangle);
            layout.drawn.push_back(placed.block->GetChart());
        }
        for (const auto& placed : printed_.StatsBlocks()) layout.tables.push_back(placed.rectangle);
        layout.chartArea = printed_.ChartArea();
        ReportPrintView::OnEndPrinting(dc, info);
    }

private:
    CReportChart& printed_;
};

// A rectangle of device units in points (a PDF page has no unprintable border).
struct Points {
    double left, top, right, bottom;
};
Points InPoints(const gdi::CRect& r)
{
    return {r.left * kPointsPerUnit, r.top * kPointsPerUnit, r.right * kPointsPerUnit, r.bottom * kPointsPerUnit};
}

// Words whose box lies within `r` (a point's slack for the reader's rounding).
std::vector<PdfWord> WordsIn(const std::vector<PdfWord>& words, const gdi::CRect& r)
{
    const Points p = InPoints(r);
    std::vector<PdfWord> in;
    std::copy_if(words.begin(), words.end(), std::back_inserter(in), [&](const PdfWord& w) {
        return w.xMin >= p.left - 1 && w.xMax <= p.right + 1 && w.yMin >= p.top - 1 && w.yMax <= p.bottom + 1;
    });
    return in;
}

bool Has(const std::vector<PdfWord>& words, const std::string& text)
{
    return std::any_of(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
}

// The text of the words left of `right` whose tops lie within half a point of `top`, left to right.
std::string LineAt(const std::vector<PdfWord>& words, double top, double right)
{
    std::vector<PdfWord> line;
    std::copy_if(words.begin(), words.end(), std::back_inserter(line),
                 [&](const PdfWord& w) { return std::abs(w.yMin - top) <= 0.5 && w.xMax < right; });
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    std::string text;
    for (const PdfWord& w : line) text += (text.empty() ? "" : " ") + w.text;
    return text;
}

// Whether the page is dark at (x, y) in device units.
bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(Px(x), Px(y))) < 96; }

class PrintedGraphReport : public GraphFixture {
protected:
    PrintedPage Print(const platform::ui::ControlSite& site)
    {
        NotingPrintView view(Report(site).Printed());
        view.report = As<IOrvReportPrinted>(site);
        EXPECT_TRUE(view.report);
        const std::string pdf = folder.File("report" + std::to_string(++printed) + ".pdf");
        platform::print::CPrintInfo info;
        info.PrintToPdf(pdf.c_str(), kDpi);
        info.Printer().setPageSize(QPageSize(QPageSize::A4));
        PrintedPage page;
        page.result = platform::print::RunPrintJob(view, info);
        page.words = beacon::testing::PdfWords(pdf);
        page.image = beacon::testing::PdfPageImage(pdf, kImageDpi);
        page.layout = view.layout;
        return page;
    }

    // The control in the site: the module's object seen through the same class compiled into the test.
    static CGraphReportControl& Report(const platform::ui::ControlSite& site)
    {
        return *static_cast<CGraphReportControl*>(As<IOrvReportPrinted>(site).Get());
    }

    // The top of the footer line: where the page's date sits.
    static double FooterTop(const std::vector<PdfWord>& words)
    {
        double top = 0;
        for (const PdfWord& w : words) top = std::max(top, w.yMin);
        return top;
    }

    beacon::testing::TempDir folder;
    int printed = 0;
};

// The box of the ink inside `r` (device units) of the page, in pixels; empty when it is blank.
QRect Ink(const QImage& page, const gdi::CRect& r)
{
    return beacon_testing::InkBox(page, QRect(Px(r.left), Px(r.top), Px(r.Width()), Px(r.Height())),
                                  qRgb(255, 255, 255));
}

TEST_F(PrintedGraphReport, TheTrendPrintsItsTableAtTheBodyBottomAndItsChartOverTheRest)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoTrendReport, DATERANGE_PAST_30_DAYS);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    ASSERT_FALSE(page.image.isNull());
    const Layout& at = page.layout;
    ASSERT_EQ(at.charts.size(), 1u);
    ASSERT_EQ(at.tables.size(), 1u);
    const gdi::CRect& table = at.tables[0];
    const gdi::CRect& chart = at.charts[0];

    // The table across the body (half an inch in from the paper's edges),
    // its bottom a sixteenth of an inch above the footer line.
    EXPECT_EQ(table.left, kDpi / 2);
    EXPECT_NEAR(Px(table.right), page.image.width() - kImageDpi / 2, 1);
    EXPECT_NEAR((table.bottom + kSixteenth) * kPointsPerUnit, FooterTop(page.words), 2.0);
    const std::vector<PdfWord> inTable = WordsIn(page.words, table);
    for (const char* word : {"Blood", "Glucose", "Statistics", "Tests", "Average"})
        EXPECT_TRUE(Has(inTable, word)) << word;

    // The chart fills the rest of the body less a sixteenth of an inch above the table.
    EXPECT_EQ(chart, at.chartArea);
    EXPECT_EQ(chart.bottom, table.top - kSixteenth);
    EXPECT_EQ(chart.left, table.left);
    EXPECT_EQ(chart.right, table.right);
    const QRect chartInk = Ink(page.image, chart);
    EXPECT_GT(chartInk.height(), Px(chart.Height()) / 2) << "the chart is painted across its block";
    EXPECT_GT(chartInk.width(), Px(chart.Width()) / 2);
    EXPECT_TRUE(Ink(page.image, gdi::CRect(chart.left, chart.bottom + 1, chart.right, table.top - 1)).isEmpty())
        << "nothing between the chart and the table";
}

// The column table of the averages: directly above the standard table with
// two eighths of an inch between them; its columns set for the printer,
// x = 600 / 96 = 6.25 times the screen's start (63) and margins (83), each
// product cut to whole units.
struct ColumnCase {
    const char* name;
    const CLSID* clsid;
    int columns;
};

void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.name; }

class PrintedAverages : public PrintedGraphReport, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(PrintedAverages, TheColumnTableSitsAboveTheStandardOneWithPrinterColumns)
{
    platform::ui::ControlSite& site = Shown(*GetParam().clsid, DATERANGE_PAST_7_DAYS);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    const Layout& at = page.layout;
    ASSERT_EQ(at.tables.size(), 2u);
    const gdi::CRect& columns = at.tables[0];
    const gdi::CRect& standard = at.tables[1];
    EXPECT_EQ(columns.bottom + 2 * kEighth, standard.top);
    EXPECT_EQ(at.chartArea.bottom, columns.top - kSixteenth);
    EXPECT_TRUE(Has(WordsIn(page.words, columns), "Tests"));
    EXPECT_FALSE(Has(WordsIn(page.words, columns), "Blood"));
    EXPECT_TRUE(Has(WordsIn(page.words, standard), "Blood"));

    const auto tables = Tables(site);
    ASSERT_EQ(tables.size(), 2u);
    const auto* table = Control<CoStatsColumn, VELSTATISTICSLib::IStatsColumn>(tables[0]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ColumnTable().GetPlacement(true).start, 393 + standard.left);
    EXPECT_EQ(table->ColumnTable().GetPlacement(true).width, (standard.Width() - 518) / GetParam().columns);
    // The screen's columns stay as they were.
    EXPECT_EQ(table->ColumnTable().GetPlacement(false).start, 63);
}

INSTANTIATE_TEST_SUITE_P(WeekAndDay, PrintedAverages,
                         ::testing::Values(ColumnCase{"Week", &CLSID_CoAverageWeekReport, 7},
                                           ColumnCase{"Day", &CLSID_CoAverageDayReport, 8}),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

TEST_F(PrintedGraphReport, TheTargetRangePiesAreReshapedWithTheLinesOverTheComparedPies)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoTargetRangeReport, DATERANGE_PAST_30_DAYS);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    const Layout& at = page.layout;
    ASSERT_EQ(at.charts.size(), 3u);
    const gdi::CRect& area = at.chartArea;
    const int rowTop = area.top + static_cast<int>(0.75 * area.Height());
    for (std::size_t i : {1u, 2u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at.charts[i].bottom, area.bottom);
        EXPECT_EQ(at.charts[i].Height(), static_cast<int>(0.33 * at.charts[i].Width()));
    }
    EXPECT_EQ(at.charts[1].right, at.charts[2].left);
    // All readings: 0.55 of its width high, centred in the place above the row.
    const gdi::CRect& all = at.charts[0];
    const int height = static_cast<int>(0.55 * all.Width());
    ASSERT_LT(height, rowTop - area.top);
    EXPECT_EQ(all.Height(), height);
    EXPECT_EQ(all.top, area.top + (rowTop - area.top - height) / 2);

    // A line over both compared pies and one between them, as wide as the small spacing.
    const gdi::CRect& left = at.charts[1];
    const gdi::CRect& right = at.charts[2];
    for (int x : {left.left + 20, left.CenterPoint().x, right.CenterPoint().x, right.right - 20})
        EXPECT_TRUE(Dark(page.image, x, left.top)) << "over the pies at " << x;
    for (int y : {left.top + 20, left.CenterPoint().y, left.bottom - 20})
        EXPECT_TRUE(Dark(page.image, left.right, y)) << "between the pies at " << y;
    EXPECT_FALSE(Dark(page.image, left.CenterPoint().x, left.top + 30)) << "a line, not a band";
}

TEST_F(PrintedGraphReport, TheHypoPiesAreFlattenedAndMovedDownAlikeWithALineBetweenThem)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoHypoMeasurementsReport, DATERANGE_PAST_30_DAYS);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    const Layout& at = page.layout;
    ASSERT_EQ(at.charts.size(), 2u);
    const gdi::CRect& area = at.chartArea;
    const int half = static_cast<int>(0.5 * area.Height());
    const int height = static_cast<int>(0.45 * at.charts[0].Width());
    ASSERT_LT(height, half);
    const int down = (half - height) / 2;
    EXPECT_EQ(at.charts[0].top, area.top + down);
    EXPECT_EQ(at.charts[1].top, area.top + half + down);
    for (const gdi::CRect& pie : at.charts) {
        EXPECT_EQ(pie.Height(), height);
        EXPECT_EQ(pie.Width(), area.Width());
    }
    const int y = (at.charts[0].bottom + at.charts[1].top) / 2;
    for (int x : {at.charts[0].left + 20, at.charts[0].CenterPoint().x, at.charts[0].right - 20})
        EXPECT_TRUE(Dark(page.image, x, y)) << "the line between the pies at " << x;
    EXPECT_FALSE(Dark(page.image, at.charts[0].CenterPoint().x, y + 30)) << "a line, not a band";
}

TEST_F(PrintedGraphReport, TheAverageDayTitleNamesTheDayFilterUnderTheReportName)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageDayReport, DATERANGE_PAST_30_DAYS);
    ASSERT_EQ(As<IOrvReportSettings>(site)->put_DateRangeSubset(static_cast<_E_DATE_RANGE>(32)), S_OK); // Mondays
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    const auto name = std::find_if(page.words.begin(), page.words.end(), [](const PdfWord& w) { return w.text == "Day"; });
    ASSERT_NE(name, page.words.end());
    // The title band's left half (the patient header is on the right).
    const double half = page.image.width() * 72.0 / kImageDpi / 2;
    ASSERT_EQ(LineAt(page.words, name->yMin, half), "Average Day Report");
    // The next line down on the left is the range with the filter's name.
    double next = 1e9;
    for (const PdfWord& w : page.words)
        if (w.yMin > name->yMax - 0.5 && w.xMin < name->xMax) next = std::min(next, w.yMin);
    const std::string line = LineAt(page.words, next, half);
    EXPECT_EQ(line, "12/1/2024 - 12/30/2024 (Mondays)");
}

TEST_F(PrintedGraphReport, WithoutAPatientOnlyTheTitleHeaderAndFooterArePrinted)
{
    platform::ui::ControlSite& site = Host(CLSID_CoTrendReport);
    ASSERT_EQ(As<IOrvReportOnScreen>(site)->Update(nullptr), S_OK);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    EXPECT_TRUE(page.layout.charts.empty());
    EXPECT_TRUE(page.layout.tables.empty());
    EXPECT_TRUE(Has(page.words, "Trend")) << "the title";
    EXPECT_FALSE(Has(page.words, "Blood")) << "no statistics";
    // Nothing between the top bands and the footer line.
    double topBands = 0;
    for (const PdfWord& w : page.words)
        if (w.yMin < 150) topBands = std::max(topBands, w.yMax);
    const int from = static_cast<int>((topBands + 2) / kPointsPerUnit);
    const int to = static_cast<int>((FooterTop(page.words) - 2) / kPointsPerUnit);
    ASSERT_LT(from, to);
    EXPECT_TRUE(Ink(page.image, gdi::CRect(0, from, 2 * page.image.width() - 2, to)).isEmpty());
}

TEST_F(PrintedGraphReport, APieWithoutReadingsPrintsItsNoDataLabelCentredInItsBlock)
{
    // A range of the year before the fixture's: no readings in any pie.
    constexpr DATE kYearBefore = beacon::testing::FixturePatient::kFirstDay - 365;
    platform::ui::ControlSite& site = Shown(CLSID_CoHypoMeasurementsReport, DATERANGE_PAST_30_DAYS);
    ASSERT_EQ(As<IOrvReportSettings>(site)->PutDateRange(DATERANGE_RANGE, kYearBefore, kYearBefore + 30), S_OK);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    ASSERT_EQ(page.layout.charts.size(), 2u);
    for (const gdi::CRect& pie : page.layout.charts) {
        const std::vector<PdfWord> in = WordsIn(page.words, pie);
        const auto no = std::find_if(in.begin(), in.end(), [](const PdfWord& w) { return w.text == "No"; });
        const auto data = std::find_if(in.begin(), in.end(), [](const PdfWord& w) { return w.text == "Data"; });
        ASSERT_NE(no, in.end());
        ASSERT_NE(data, in.end());
        const Points block = InPoints(pie);
        EXPECT_NEAR((no->xMin + data->xMax) / 2, (block.left + block.right) / 2, 2.0);
        EXPECT_NEAR((no->yMin + no->yMax) / 2, (block.top + block.bottom) / 2, 2.0);
    }
    // The screen's label is back: sized in screen pixels again.
    CChartSet* set = ChartSet(site);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetIChart(0)->AnnotationAt(0).size.cx, set->GetChart(0)->GetNoDataSize().cx);
}

TEST_F(PrintedGraphReport, AChartBlockPastTheLastChartTakesTheLast)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoHypoMeasurementsReport, DATERANGE_PAST_30_DAYS);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    CChartSet* set = ChartSet(site);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetNumCharts(), 2);
    EXPECT_EQ(page.layout.drawn, (std::vector<CWndChart*>{set->GetChart(0), set->GetChart(1)}));
    struct Case {
        int index, chart;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{99, 1}, Case{-1, 0}}) {
        CBlockChart block(&Report(site).Printed(), c.index);
        EXPECT_EQ(block.GetChart(), set->GetChart(c.chart)) << c.index;
    }
}

} // namespace
