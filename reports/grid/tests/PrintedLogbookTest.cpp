// The printed logbook and the printed blank logbook through the printed-grid
// cycle on the fixture patient, into PDF files: the grid laid out for the
// printer, every day once and in order across the pages, the title with or
// without the range.
#include "reports/grid/src/CReportCommonBlankLogbook.h"
#include "reports/grid/src/CReportPrintedLogbook.h"
#include "reports/grid/src/CReportPrintedLogbookBlank.h"
#include "reports/grid/tests/LogbookFixture.h"
#include "reports/grid/tests/PrintedGridCycle.h"

#include <QWidget>

using logbook_testing::kMonday;
using logbook_testing::LogbookFixture;
using namespace grid_cycle_testing;

namespace {

constexpr int kScreenDpi = 96;

// The words printed inside the title band.
std::vector<std::string> TitleWords(const Printed& p)
{
    const Box title = BoxOf(p.layout.title, p.layout);
    std::vector<std::string> words;
    for (const auto& w : p.words)
        if (w.page == 1 && title.Holds(w)) words.push_back(w.text);
    return words;
}

// Whether the words hold a date of the fixture's diary year.
bool NamesADate(const std::vector<std::string>& words)
{
    return std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.find("/2024") != std::string::npos; });
}

// The words of the day column (column 1) of every printed row; the unit
// name of the header rows each page repeats is left out.
std::vector<std::string> DayColumnWords(const Printed& p, platform::grid::GridWnd& grid)
{
    std::vector<std::string> words =
        ColumnWords(p, grid.GetColWidth(0), grid.GetColWidth(0) + grid.GetColWidth(1), kScreenDpi);
    const auto units = std::count(words.begin(), words.end(), "mg/dL");
    EXPECT_TRUE(units == 0 || units == static_cast<long>(p.layout.pages.size())) << units;
    words.erase(std::remove(words.begin(), words.end(), "mg/dL"), words.end());
    return words;
}

class PrintedLogbook : public LogbookFixture {
protected:
    void SetUp() override
    {
        LogbookFixture::SetUp();
        platform::gdi::DeviceCaps screen;
        screen.logPixelsX = screen.logPixelsY = kScreenDpi;
        platform::gdi::SetScreenDeviceCaps(screen);
        dialog = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        dialog.reset();
        LogbookFixture::TearDown();
    }
    std::unique_ptr<QWidget> dialog;
};

TEST_F(PrintedLogbook, TheCycleLaysTheDaysOutForThePrinterWithTheRangeInTheTitle)
{
    // Forty days: the rows fill more than one page.
    model->PutDateRange(VELORVIADATALib::DATERANGE_RANGE, kMonday, kMonday + 39);
    Observed<CReportPrintedLogbook> report;
    report.Initialize(dialog.get(), model.get());
    std::vector<std::string> days;
    const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int i = 0; i < 40; ++i) {
        days.push_back(names[i % 7]);
        days.push_back(i < 31 ? "1/" + std::to_string(i + 1) + "/2024" : "2/" + std::to_string(i - 30) + "/2024");
    }
    const struct {
        const char* what;
        std::optional<platform::gdi::DeviceCaps> caps;
        bool readPdf; // the PDF's own resolution is the device's in both directions
    } cases[] = {
        {"600 dpi", std::nullopt, true},
        {"600 x 300 dpi against a 96-dpi screen", A4Printer(600, 300), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Printed printed = Print(report, 600, c.caps);
        ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
        // Rows 5 % taller than fitted.
        ExpectLaidOut(printed.layout, 1.05, kScreenDpi);
        EXPECT_GE(printed.layout.pages.size(), 2u);
        EXPECT_EQ(report.PrintedGrid()->GetRowCount(), 40 + 2);
        if (!c.readPdf) continue;
        EXPECT_EQ(DayColumnWords(printed, *report.PrintedGrid()), days);
        EXPECT_TRUE(NamesADate(TitleWords(printed))) << ::testing::PrintToString(TitleWords(printed));
    }
}

TEST_F(PrintedLogbook, TheBlankLogbookPrintsFourWeeksOfDayNamesAtTheirFittedHeightsAndNoRange)
{
    CReportCommonBlankLogbook blank;
    blank.Initialize();
    blank.PutMetaPatient(platform::com::ComPtr<IUnknown>(fixture->Patient()));
    Observed<CReportPrintedLogbookBlank> report;
    report.Initialize(dialog.get(), &blank);
    const Printed printed = Print(report, 600);
    ASSERT_EQ(printed.result.outcome, platform::print::PrintOutcome::Printed) << printed.result.message;
    ExpectLaidOut(printed.layout, 1.0, kScreenDpi);
    EXPECT_EQ(printed.layout.pages.size(), 1u);
    EXPECT_EQ(printed.result.pagesPrinted, 1);
    std::vector<std::string> names;
    for (int week = 0; week < 4; ++week)
        for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) names.push_back(day);
    EXPECT_EQ(DayColumnWords(printed, *report.PrintedGrid()), names);
    const std::vector<std::string> title = TitleWords(printed);
    EXPECT_FALSE(title.empty());
    EXPECT_FALSE(NamesADate(title)) << ::testing::PrintToString(title);
}

TEST_F(PrintedLogbook, WithoutAPatientBothPrintTheHeaderRowsAndOneEmptyRow)
{
    CReportCommonLogbook noPatient;
    noPatient.Initialize();
    Observed<CReportPrintedLogbook> logbook;
    logbook.Initialize(dialog.get(), &noPatient);
    CReportCommonBlankLogbook blank;
    blank.Initialize();
    Observed<CReportPrintedLogbookBlank> blankReport;
    blankReport.Initialize(dialog.get(), &blank);
    for (platform::grid::GridWnd* grid : {(Print(logbook, 300), logbook.PrintedGrid()),
                                          (Print(blankReport, 300), blankReport.PrintedGrid())}) {
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetRowCount(), 3);
    }
}

} // namespace
