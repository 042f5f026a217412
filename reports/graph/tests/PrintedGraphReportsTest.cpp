// The graph reports printed through IOrvReportPrinted, as the report views
// print them, into a PDF file (A4, 600 dpi) and read back with another
// reader's tools: pdftotext -bbox for the words, pdftoppm for the ink.
// The blocks' places come from the printed report in the control; what
// the reader finds must lie where they say.
#include "GraphFixture.h"
#include "UnreadablePatient.h"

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
#include <array>
#include <ostream>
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
    // Prints to A4 pages at 600 dpi in a PDF file, read back.
    PrintedPage Print(const platform::ui::ControlSite& site)
    {
        const std::string pdf = folder.File("report" + std::to_string(++printed) + ".pdf");
        platform::print::CPrintInfo info;
        info.PrintToPdf(pdf.c_str(), kDpi);
        info.Printer().setPageSize(QPageSize(QPageSize::A4));
        PrintedPage page = Run(site, info);
        page.words = beacon::testing::PdfWords(pdf);
        page.image = beacon::testing::PdfPageImage(pdf, kImageDpi);
        return page;
    }
    // Runs the print cycle of `info` on the report in `site`.
    PrintedPage Run(const platform::ui::ControlSite& site, platform::print::CPrintInfo& info)
    {
        NotingPrintView view(Report(site).Printed());
        view.report = As<IOrvReportPrinted>(site);
        EXPECT_TRUE(view.report);
        PrintedPage page;
        page.result = platform::print::RunPrintJob(view, info);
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
    ASSERT_NE(ChartSet(site), nullptr);
    const gdi::CRect plotOnScreen = ChartSet(site)->GetIChart(0)->PlotRect();
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    ASSERT_FALSE(page.image.isNull());
    // The chart's geometry answers for the screen again, not for the paper.
    EXPECT_EQ(ChartSet(site)->GetIChart(0)->PlotRect(), plotOnScreen);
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

// Another reader's rendering of the PDF file agrees with the page printed
// into an image, both A4 at 300 dpi: each block's ink lies in the same box
// within two pixels.
TEST_F(PrintedGraphReport, ThePdfPageAgreesWithThePagePrintedIntoAnImage)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoAverageWeekReport, DATERANGE_PAST_14_DAYS);
    const std::string pdf = folder.File("week.pdf");
    platform::print::CPrintInfo toPdf;
    toPdf.PrintToPdf(pdf.c_str(), kImageDpi);
    toPdf.Printer().setPageSize(QPageSize(QPageSize::A4));
    const PrintedPage printed = Run(site, toPdf);
    ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
    const QImage read = beacon::testing::PdfPageImage(pdf, kImageDpi);
    ASSERT_FALSE(read.isNull());

    platform::print::CPrintInfo toImage;
    toImage.PrintToImages(read.width(), read.height(), kImageDpi);
    const PrintedPage drawn = Run(site, toImage);
    ASSERT_EQ(drawn.result.outcome, platform::print::PrintOutcome::Printed) << drawn.result.message;
    ASSERT_EQ(toImage.Images().size(), 1u);
    const QImage image = toImage.Images()[0].convertToFormat(QImage::Format_RGB32);

    std::vector<gdi::CRect> blocks = printed.layout.charts;
    blocks.insert(blocks.end(), printed.layout.tables.begin(), printed.layout.tables.end());
    ASSERT_EQ(blocks.size(), 3u);
    for (const gdi::CRect& r : blocks) {
        const QRect area(r.left, r.top, r.Width(), r.Height());
        const QRect fromPdf = beacon_testing::InkBox(read, area, qRgb(255, 255, 255));
        const QRect fromImage = beacon_testing::InkBox(image, area, qRgb(255, 255, 255));
        ASSERT_FALSE(fromImage.isEmpty());
        EXPECT_NEAR(fromPdf.left(), fromImage.left(), 2) << r.top;
        EXPECT_NEAR(fromPdf.top(), fromImage.top(), 2) << r.top;
        EXPECT_NEAR(fromPdf.right(), fromImage.right(), 2) << r.top;
        EXPECT_NEAR(fromPdf.bottom(), fromImage.bottom(), 2) << r.top;
    }
}

// The statistics text is measured on each job's own device: a job at half
// the resolution after one at 600 dpi gets tables half as high.
TEST_F(PrintedGraphReport, EachPrintJobMeasuresTheStatisticsTextOnItsOwnDevice)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoTrendReport, DATERANGE_PAST_7_DAYS);
    std::vector<int> heights;
    for (int dpi : {kDpi, kDpi / 2}) {
        platform::print::CPrintInfo info;
        info.PrintToPdf(folder.File("job" + std::to_string(dpi) + ".pdf").c_str(), dpi);
        info.Printer().setPageSize(QPageSize(QPageSize::A4));
        const PrintedPage page = Run(site, info);
        ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
        ASSERT_EQ(page.layout.tables.size(), 1u);
        heights.push_back(page.layout.tables[0].Height());
    }
    EXPECT_NEAR(heights[1], heights[0] / 2, 10) << heights[0];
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

TEST_F(PrintedGraphReport, EveryReportAnswersThePrintCycleAndNeedsItsWindowToPrint)
{
    for (const CLSID* clsid : {&CLSID_CoTrendReport, &CLSID_CoAverageWeekReport, &CLSID_CoAverageDayReport,
                               &CLSID_CoTargetRangeReport, &CLSID_CoHypoMeasurementsReport}) {
        SCOPED_TRACE(platform::com::GuidToString(*clsid));
        ComPtr<IOrvReportPrinted> report;
        ASSERT_EQ(report.CreateInstance(*clsid), S_OK);
        platform::print::CPrintInfo info;
        const auto pi = reinterpret_cast<std::intptr_t>(&info);
        std::int32_t go = 0;
        EXPECT_EQ(report->PreparePrinting(nullptr, pi), E_POINTER);
        EXPECT_EQ(report->PreparePrinting(&go, pi), S_OK);
        EXPECT_EQ(go, 1);
        EXPECT_EQ(report->PrepareDC(0, pi), S_OK);
        // Without its window the report has no model to print from.
        platform::gdi::CDC dc;
        dc.CreateIC(platform::gdi::ScreenDeviceCaps());
        EXPECT_EQ(report->BeginPrinting(reinterpret_cast<std::intptr_t>(&dc), pi), E_POINTER);
        EXPECT_EQ(report->EndPrinting(reinterpret_cast<std::intptr_t>(&dc), pi), S_OK);
    }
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

TEST_F(PrintedGraphReport, AReportWhoseReadingsCannotBeReadPrintsNoOldNumbersAndSaysSo)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoTrendReport, DATERANGE_PAST_30_DAYS);
    ComPtr<IUnknown> unreadable(new UnreadablePatient(Installation().Patient()));
    ASSERT_EQ(As<IOrvReport>(site)->put_MetaPatient(unreadable.Get()), S_OK);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    ASSERT_FALSE(page.image.isNull());
    ASSERT_EQ(page.layout.tables.size(), 1u);
    const std::vector<PdfWord> inTable = WordsIn(page.words, page.layout.tables[0]);
    std::string table;
    for (const PdfWord& w : inTable) table += (table.empty() ? "" : " ") + w.text;
    EXPECT_EQ(table, "The statistics of this range cannot be shown.");
    for (const gdi::CRect& chart : page.layout.charts) EXPECT_TRUE(Ink(page.image, chart).isEmpty());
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


// The one-page summary printed with the graphs of each case: a target-range
// graph's pies reshaped where the page's blocks say, the lines between
// pies found on the page.
struct SummaryPrintCase {
    const char* name;
    std::array<LONG, 3> types;
    int targetRange; // the first block of the target-range graph; -1: none
    double split;    // where its pie of all readings gives way among other graphs; 0: alone
    int hypo;        // the first block of the hypo graph; -1: none
};
void PrintTo(const SummaryPrintCase& c, std::ostream* os) { *os << c.name; }

const SummaryPrintCase kSummaryPrints[] = {
    {"lone_target_range", {GT_TARGET_RANGE, GT_NONE, GT_NONE}, 0, 0, -1},
    {"trend_none_target_range", {GT_TREND, GT_NONE, GT_TARGET_RANGE}, 1, 0.68, -1},
    {"three_graphs", {GT_TREND, GT_AVERAGE_DAY, GT_TARGET_RANGE}, 2, 0.52, -1},
    {"trend_and_hypo", {GT_TREND, GT_HYPO_MEASUREMENTS, GT_NONE}, -1, 0, 1},
};

class PrintedSummary : public PrintedGraphReport, public ::testing::WithParamInterface<SummaryPrintCase> {
protected:
    static void PutGraphType(const platform::ui::ControlSite& site, LONG place, LONG type)
    {
        ComPtr<IDispatch> graphs;
        ASSERT_EQ(site.Control()->QueryInterface(DIID_IOrvOnePageReportSettings, graphs.ReleaseAndGetVoidAddress()),
                  S_OK);
        platform::com::Variant arguments[2] = {platform::com::Variant(type), platform::com::Variant(place)};
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{arguments, &named, 2, 1};
        ASSERT_EQ(graphs->Invoke(OrvOnePageReportSettingsDisp::GraphType, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params,
                                 nullptr, nullptr, nullptr),
                  S_OK);
    }
    // The report's line from `from` to `to` (a horizontal or vertical one),
    // sampled along it: dark `outside` pixels off it (up or left when
    // negative), where the block beside it paints nothing but the line's
    // width reaches; on the line itself (0) where two framed pies meet.
    static void ExpectLine(const QImage& image, gdi::POINT from, gdi::POINT to, int outside, const char* what)
    {
        const bool horizontal = from.y == to.y;
        for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const int x = Px(from.x + static_cast<int>(t * (to.x - from.x))) + (horizontal ? 0 : outside);
            const int y = Px(from.y + static_cast<int>(t * (to.y - from.y))) + (horizontal ? outside : 0);
            EXPECT_LT(qGray(image.pixel(x, y)), 96) << what << " at pixel " << x << ", " << y;
        }
    }
};

TEST_P(PrintedSummary, ReshapesTheTargetRangePiesAndLinesThePies)
{
    const SummaryPrintCase& c = GetParam();
    platform::ui::ControlSite& site = Shown(CLSID_CoOnePageSummaryReport, DATERANGE_PAST_30_DAYS);
    for (LONG place = 0; place < 3; ++place) PutGraphType(site, place, c.types[static_cast<std::size_t>(place)]);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    const Layout& at = page.layout;
    ASSERT_EQ(at.tables.size(), 1u);
    for (const gdi::CRect& chart : at.charts) {
        EXPECT_GE(chart.top, at.chartArea.top);
        EXPECT_LE(chart.bottom, at.chartArea.bottom);
    }
    if (c.targetRange >= 0) {
        const auto first = static_cast<std::size_t>(c.targetRange);
        ASSERT_GE(at.charts.size(), first + 3);
        const gdi::CRect& all = at.charts[first];
        const gdi::CRect& left = at.charts[first + 1];
        const gdi::CRect& right = at.charts[first + 2];
        EXPECT_EQ(left.bottom, at.chartArea.bottom);
        EXPECT_EQ(left.right, right.left);
        if (c.split == 0) {
            // Alone: compared pies 0.45 of their width high, all readings 0.55 of its width.
            EXPECT_EQ(left.Height(), static_cast<int>(0.45 * left.Width()));
            EXPECT_EQ(right.Height(), static_cast<int>(0.45 * right.Width()));
            EXPECT_EQ(all.Height(), static_cast<int>(0.55 * all.Width()));
            EXPECT_EQ(qGray(page.image.pixel(Px(all.CenterPoint().x), Px(all.top) - 1)), 255) << "no line over a lone graph";
            ExpectLine(page.image, {left.left, left.top}, {right.right, right.top}, -1, "over the compared pies");
        } else {
            const int split = all.top + static_cast<int>(c.split * (left.bottom - all.top));
            EXPECT_EQ(all.bottom, split);
            EXPECT_EQ(left.top, split);
            EXPECT_EQ(right.top, split);
            ExpectLine(page.image, {all.left, all.top}, {all.right, all.top}, -1, "over the graph");
            ExpectLine(page.image, {left.left, left.bottom}, {right.right, right.bottom}, 1, "under the compared pies");
            ExpectLine(page.image, {left.left, left.top}, {right.right, right.top}, 0, "over the compared pies");
        }
        ExpectLine(page.image, {left.right, left.top}, {left.right, left.bottom}, 0, "between the compared pies");
    }
    if (c.hypo >= 0) {
        const auto first = static_cast<std::size_t>(c.hypo);
        ASSERT_GE(at.charts.size(), first + 2);
        const gdi::CRect& meals = at.charts[first];
        const gdi::CRect& blocks = at.charts[first + 1];
        ExpectLine(page.image, {meals.left, meals.top}, {meals.right, meals.top}, -1, "over the meals pie");
        ExpectLine(page.image, {meals.left, meals.bottom}, {meals.right, meals.bottom}, 0, "under the meals pie");
        ExpectLine(page.image, {blocks.left, blocks.bottom}, {blocks.right, blocks.bottom}, 1, "under the blocks pie");
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, PrintedSummary, ::testing::ValuesIn(kSummaryPrints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintedGraphReport, TheOnePageSummaryPrintsItsThreeGraphsOverItsTable)
{
    platform::ui::ControlSite& site = Shown(CLSID_CoOnePageSummaryReport, DATERANGE_PAST_30_DAYS);
    const PrintedPage page = Print(site);
    ASSERT_EQ(page.result.outcome, platform::print::PrintOutcome::Printed) << page.result.message;
    const Layout& at = page.layout;
    ASSERT_EQ(at.tables.size(), 1u);
    EXPECT_EQ(at.chartArea.bottom, at.tables[0].top - kSixteenth);
    EXPECT_TRUE(Has(WordsIn(page.words, at.tables[0]), "Statistics"));
    // Trend, average day and the target range's first pie, each with its title.
    ASSERT_GE(at.charts.size(), 3u);
    EXPECT_TRUE(Has(WordsIn(page.words, at.charts[0]), "Trend"));
    EXPECT_TRUE(Has(WordsIn(page.words, at.charts[1]), "Day"));
    EXPECT_TRUE(Has(WordsIn(page.words, at.charts[2]), "Range"));
    EXPECT_LE(at.charts[0].bottom, at.charts[1].top);
    EXPECT_LE(at.charts[1].bottom, at.charts[2].top);
    const auto title = std::find_if(page.words.begin(), page.words.end(),
                                    [](const PdfWord& w) { return w.text == "One-Page"; });
    EXPECT_NE(title, page.words.end()) << "the report's title";
}

} // namespace
