// The printed diary through the printed-grid cycle on the fixture patient,
// into a PDF file: at 600 dpi, and with a printer that reports 600 x 300 dpi,
// against a 96-dpi screen.
#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/src/CRptPrintedDiaryData.h"
#include "reports/grid/tests/DiaryFixture.h"
#include "reports/grid/tests/PrintedGridCycle.h"

#include "app/shell/tests/PelControlsRegistration.h"

#include <QWidget>

#include <cmath>
#include <sstream>

using diary_testing::DiaryFixture;
using namespace grid_cycle_testing;
namespace com = platform::com;

namespace {

constexpr int kScreenDpi = 96;
constexpr int kTimeColumn = 2;

// The grid with its style query open to the test: the rows' texts.
class ProbedGrid : public CDailyDiaryGridWnd {
public:
    using CDailyDiaryGridWnd::CDailyDiaryGridWnd;
    std::string Cell(long row, int col)
    {
        platform::grid::CellStyle style;
        GetStyleRowCol(row, col, style);
        return style.value;
    }
};

class PrintedDiary : public DiaryFixture {
protected:
    void SetUp() override
    {
        DiaryFixture::SetUp();
        shell_testing::RegisterControls();
        platform::gdi::DeviceCaps screen;
        screen.logPixelsX = screen.logPixelsY = kScreenDpi;
        platform::gdi::SetScreenDeviceCaps(screen);
        dialog = std::make_unique<QWidget>();
        // Ten days of the fixture's last week and before: 80 records, two pages and more.
        model->PutDateRange(VELORVIADATALib::DATERANGE_RANGE, platform::sys::MakeDate(2024, 12, 21, 0, 0, 0),
                            platform::sys::MakeDate(2024, 12, 30, 0, 0, 0));
        report.Initialize(dialog.get(), model.get());
    }
    void TearDown() override
    {
        dialog.reset();
        DiaryFixture::TearDown();
    }
    // The words each row's cell of column `col` has, rows in order.
    std::vector<std::string> ExpectedWords(int col)
    {
        ProbedGrid grid(dialog.get());
        grid.SetFormatter(model.get());
        grid.SetupGrid();
        const com::ComPtr<IUnknown> records = model->GetRecordset();
        EXPECT_EQ(grid.SetRecordset(records.Get(), -1, 0), S_OK);
        std::vector<std::string> words;
        for (long row = 1; row <= grid.GetRowCount(); ++row) {
            std::istringstream cell(grid.Cell(row, col));
            for (std::string word; cell >> word;) words.push_back(word);
        }
        return words;
    }
    // The words of column `col` on the printed pages, in order.
    std::vector<std::string> PrintedWords(const Printed& printed, int col)
    {
        int left = 0;
        for (int before = 0; before < col; ++before) left += report.PrintedGrid()->GetColWidth(before);
        return ColumnWords(printed, left, left + report.PrintedGrid()->GetColWidth(col), kScreenDpi);
    }

    // Two records on `day` whose three doses and four events each need far
    // more than their column's width.
    void AddRecordsWithLongTexts(DATE day)
    {
        using namespace VELMETAPATIENTLib;
        const VELORVIADATALib::_E_EVENT events[][4] = {
            {VELORVIADATALib::EVNT_BED_TIME, VELORVIADATALib::EVNT_BEFORE_MEAL, VELORVIADATALib::EVNT_STRESS,
             VELORVIADATALib::EVNT_FEEL_HIGH_SUGAR},
            {VELORVIADATALib::EVNT_FASTING, VELORVIADATALib::EVNT_BEFORE_BFAST, VELORVIADATALib::EVNT_DRANK_ALCOHOL,
             VELORVIADATALib::EVNT_ORAL_MEDICATION},
        };
        for (int i = 0; i < 2; ++i) {
            _S_DIARY_DATA record = model->GetDefaultRecord();
            record.dtDateTime = day + (3 + i) / 24.0;
            record.bGValue = 140 + i;
            for (int dose = 0; dose < 3; ++dose) {
                record.insDoses[dose].eInsulin = static_cast<VELORVIADATALib::_E_INSULIN>(3 + dose);
                record.insDoses[dose].dDose = 12.5 + dose;
            }
            for (int e = 0; e < 4; ++e) record.eEvents[e] = events[i][e];
            ASSERT_NO_THROW(model->AddRecord(record, MERGE_UNKNOWN));
        }
    }

    std::unique_ptr<QWidget> dialog;
    Observed<CRptPrintedDiaryData> report;
};

TEST_F(PrintedDiary, TheCycleLaysTheGridOutForThePrinter)
{
    struct Case {
        const char* what;
        std::optional<platform::gdi::DeviceCaps> caps;
        bool readPdf; // the PDF's own resolution is the device's in both directions
    } cases[] = {
        {"600 dpi", std::nullopt, true},
        {"600 x 300 dpi against a 96-dpi screen", A4Printer(600, 300), false},
    };
    const std::vector<std::string> times = ExpectedWords(kTimeColumn);
    ASSERT_EQ(times.size(), 2u * 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Printed printed = Print(report, 600, c.caps);
        ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
        const Layout& l = printed.layout;
        EXPECT_EQ(l.dpiX, 600);
        EXPECT_EQ(l.dpiY, c.caps ? 300 : 600);
        ExpectLaidOut(l, 1.1, kScreenDpi);
        EXPECT_GE(l.pages.size(), 2u);
        EXPECT_EQ(printed.result.pagesPrinted, static_cast<int>(l.pages.size()));
        if (!c.readPdf) continue;
        // Every row once, in order, across the pages, inside the grid's area.
        EXPECT_EQ(PrintedWords(printed, kTimeColumn), times);
        int lastPage = 0;
        for (const auto& word : printed.words) lastPage = std::max(lastPage, word.page);
        EXPECT_EQ(lastPage, static_cast<int>(l.pages.size()));
    }
}

TEST_F(PrintedDiary, EachPrintShowsTheRangeChosenThenOnTheSameHiddenGrid)
{
    const DATE last = platform::sys::MakeDate(2024, 12, 30, 0, 0, 0);
    platform::grid::GridWnd* grid = nullptr;
    for (int days : {1, 3}) {
        SCOPED_TRACE(days);
        model->PutDateRange(VELORVIADATALib::DATERANGE_RANGE, last - (days - 1), last);
        const Printed printed = Print(report, 600);
        ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
        if (!grid) grid = report.PrintedGrid();
        EXPECT_EQ(report.PrintedGrid(), grid);
        EXPECT_TRUE(grid->isHidden());
        EXPECT_EQ(grid->GetRowCount(), 8 * days);
        EXPECT_TRUE(grid->GetSelectedRows().empty());
    }
}

// A text wider than its column is printed whole over more lines of its cell
// (the row grows), never cut short: three doses, and four events whose
// names together need far more than the events column's width.
TEST_F(PrintedDiary, TextsWiderThanTheirColumnArePrintedWhole)
{
    const DATE day = platform::sys::MakeDate(2024, 12, 30, 0, 0, 0);
    AddRecordsWithLongTexts(day);
    model->PutDateRange(VELORVIADATALib::DATERANGE_RANGE, day, day);
    struct Column {
        const char* what;
        int col;
    } columns[] = {{"insulin", 5}, {"events", 8}};
    const Printed printed = Print(report, 600);
    ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
    ExpectLaidOut(printed.layout, 1.1, kScreenDpi);
    for (const Column& c : columns) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> words = ExpectedWords(c.col);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(PrintedWords(printed, c.col), words);
    }
}

// The insulin column prints each record's doses one a line, the first
// three of them, as the screen shows them.
TEST_F(PrintedDiary, TheInsulinColumnPrintsOneDoseALine)
{
    const DATE day = platform::sys::MakeDate(2024, 12, 30, 0, 0, 0);
    diary_testing::AddRecordsOfOneToFourDoses(*model);
    model->PutDateRange(VELORVIADATALib::DATERANGE_RANGE, day, day);
    const Printed printed = Print(report, 600);
    ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
    constexpr int kInsulinColumn = 5;
    int left = 0;
    for (int before = 0; before < kInsulinColumn; ++before) left += report.PrintedGrid()->GetColWidth(before);
    const std::vector<std::string> lines =
        ColumnLines(printed, left, left + report.PrintedGrid()->GetColWidth(kInsulinColumn), kScreenDpi);
    // Newest first: the day's own doses, then 4:00 AM (four doses, three
    // shown), 3:00, 2:00 and 1:00 AM.
    const std::vector<std::string> expected = {
        "12 N", "8 R", "6 R", "4 R", "10 N",
        "12.5 30/70", "13.5 40/60", "14.5 50/50",
        "12.5 30/70", "13.5 40/60", "14.5 50/50",
        "12.5 30/70", "13.5 40/60",
        "12.5 30/70"};
    EXPECT_EQ(lines, expected);
}

// A day that runs on from one page onto the next is dated again on the new
// page's first row: every page reads alone. The ten days break in the
// middle of a day.
TEST_F(PrintedDiary, EveryPageOpensWithItsFirstRowsDate)
{
    // Each row's day as the screen writes it: the date of the row that opens the day.
    ProbedGrid grid(dialog.get());
    grid.SetFormatter(model.get());
    grid.SetupGrid();
    const com::ComPtr<IUnknown> records = model->GetRecordset();
    ASSERT_EQ(grid.SetRecordset(records.Get(), -1, 0), S_OK);
    std::vector<std::string> dayOf(1);
    for (long row = 1; row <= grid.GetRowCount(); ++row) {
        const std::string date = grid.Cell(row, 1);
        dayOf.push_back(date.empty() ? dayOf.back() : date);
    }

    const Printed printed = Print(report, 600);
    ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
    const Layout& l = printed.layout;
    ASSERT_GE(l.pages.size(), 2u);
    bool breaksADay = false;
    const double toPoints = 72.0 / kScreenDpi;
    const double areaLeft = l.area.left * 72.0 / l.dpiX;
    const double areaTop = l.area.top * 72.0 / l.dpiY + l.heights.at(0) * toPoints;
    const int dateRight = report.PrintedGrid()->GetColWidth(0) + report.PrintedGrid()->GetColWidth(1);
    const int timeRight = dateRight + report.PrintedGrid()->GetColWidth(kTimeColumn);
    for (std::size_t page = 0; page < l.pages.size(); ++page) {
        const long first = l.pages[page].first;
        SCOPED_TRACE("page " + std::to_string(page + 1) + ", row " + std::to_string(first));
        breaksADay = breaksADay || grid.Cell(first, 1).empty();
        // The page's first row is the line of its topmost time.
        std::optional<double> line;
        for (const auto& w : printed.words) {
            const double middle = (w.xMin + w.xMax) / 2 - areaLeft;
            if (w.page == int(page) + 1 && w.yMin > areaTop - 0.5 && middle > dateRight * toPoints &&
                middle < timeRight * toPoints && (!line || w.yMin < *line))
                line = w.yMin;
        }
        ASSERT_TRUE(line.has_value());
        std::string date;
        for (const auto& w : printed.words) {
            const double middle = (w.xMin + w.xMax) / 2 - areaLeft;
            if (w.page == int(page) + 1 && std::abs(w.yMin - *line) < 0.5 && middle < dateRight * toPoints)
                date += (date.empty() ? "" : " ") + w.text;
        }
        EXPECT_EQ(date, dayOf.at(static_cast<std::size_t>(first)));
    }
    EXPECT_TRUE(breaksADay);
}

} // namespace

// The rows' heights as runs, "height x count", rows 1 on, in order.
std::string HeightRuns(const std::vector<int>& heights)
{
    std::ostringstream runs;
    for (std::size_t row = 1; row < heights.size();) {
        std::size_t end = row;
        while (end < heights.size() && heights[end] == heights[row]) ++end;
        runs << (row > 1 ? " " : "") << heights[row] << 'x' << end - row;
        row = end;
    }
    return runs.str();
}

// The ten days with two rows of long texts among them, at 600 dpi: each row's
// fitted height and each page's rows are the same however the rows are fitted.
TEST_F(PrintedDiary, RowsAndPageBreaksOfTenDays)
{
    AddRecordsWithLongTexts(platform::sys::MakeDate(2024, 12, 28, 0, 0, 0));
    const Printed printed = Print(report, 600);
    ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
    // Each day's breakfast row holds two doses, one a line.
    EXPECT_EQ(HeightRuns(printed.layout.fitted), "20x7 24x1 20x7 24x1 20x7 24x1 44x1 34x1 20x4 24x1 20x2 24x1 20x7 "
                                                 "24x1 20x7 24x1 20x7 24x1 20x7 24x1 20x7 24x1 20x7 24x1");
    const std::vector<std::pair<long, long>> pages{{1, 41}, {42, 82}};
    EXPECT_EQ(printed.layout.pages, pages);
}

// With a date column too narrow for a date, fitting the rows makes exactly
// the rows that write a date taller, whether it starts at the first row or
// in the middle of a day, and whatever was fitted before.
TEST_F(PrintedDiary, FittedRowsGrowWhereADateIsWritten)
{
    ProbedGrid grid(dialog.get());
    grid.SetFormatter(model.get());
    grid.SetWrapTexts(true);
    grid.SetupGrid();
    const com::ComPtr<IUnknown> records = model->GetRecordset();
    ASSERT_EQ(grid.SetRecordset(records.Get(), -1, 0), S_OK);
    const long rows = grid.GetRowCount();
    const int wide = grid.GetColWidth(1);
    for (long first : {1L, 5L, 9L, 3L}) {
        SCOPED_TRACE(first);
        grid.SetColWidth(1, wide);
        grid.FitRowHeights(first, rows);
        std::vector<int> oneLine;
        for (long row = first; row <= rows; ++row) oneLine.push_back(grid.GetRowHeightAt(row));
        grid.SetColWidth(1, wide / 2);
        grid.FitRowHeights(first, rows);
        for (long row = first; row <= rows; ++row)
            EXPECT_EQ(grid.GetRowHeightAt(row) > oneLine[static_cast<std::size_t>(row - first)],
                      !grid.Cell(row, 1).empty())
                << row;
    }
}
