// The printed diary through the printed-grid cycle on the fixture patient,
// into a PDF file: at 600 dpi, and with a printer that reports 600 x 300 dpi,
// against a 96-dpi screen.
#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/src/CRptPrintedDiaryData.h"
#include "reports/grid/tests/DiaryFixture.h"
#include "reports/grid/tests/PrintedGridCycle.h"

#include "app/shell/tests/PelControlsRegistration.h"

#include <QWidget>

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
    // The words each row's time cell has, rows in order.
    std::vector<std::string> ExpectedTimes()
    {
        ProbedGrid grid(dialog.get());
        grid.SetFormatter(model.get());
        grid.SetupGrid();
        const com::ComPtr<IUnknown> records = model->GetRecordset();
        EXPECT_EQ(grid.SetRecordset(records.Get(), -1, 0), S_OK);
        std::vector<std::string> words;
        for (long row = 1; row <= grid.GetRowCount(); ++row) {
            const std::string time = grid.Cell(row, kTimeColumn);
            const std::size_t blank = time.find(' ');
            words.push_back(time.substr(0, blank));
            if (blank != std::string::npos) words.push_back(time.substr(blank + 1));
        }
        return words;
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
    const std::vector<std::string> times = ExpectedTimes();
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
        int left = 0;
        for (int col = 0; col < kTimeColumn; ++col) left += report.PrintedGrid()->GetColWidth(col);
        const int right = left + report.PrintedGrid()->GetColWidth(kTimeColumn);
        EXPECT_EQ(ColumnWords(printed, left, right, kScreenDpi), times);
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

} // namespace
