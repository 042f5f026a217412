// The diary grid on the fixture patient's records, offscreen: cell texts of
// the first days, the headers after a unit change, column widths, and the
// grid as drawn.
#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/tests/DiaryFixture.h"

#include "app/shell/tests/PelControlsRegistration.h"
#include "app/shell/tests/SchemeRgb.h"
#include "VelUtilities/COrvScheme.h"
#include "testing/ImageInk.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

using namespace VELORVIADATALib;
using diary_testing::DiaryFixture;
using diary_testing::PutBgDisplayUnit;
namespace com = platform::com;

namespace {

// The grid with its style query open to the test.
class ProbedGrid : public CDailyDiaryGridWnd {
public:
    using CDailyDiaryGridWnd::CDailyDiaryGridWnd;
    void Style(long row, int col, platform::grid::CellStyle& style) { GetStyleRowCol(row, col, style); }
};

class DiaryGrid : public DiaryFixture {
protected:
    void SetUp() override
    {
        DiaryFixture::SetUp();
        shell_testing::RegisterControls();
        host = std::make_unique<QWidget>();
        host->resize(900, 400);
        grid = new ProbedGrid(host.get());
        grid->SetFormatter(model.get());
        grid->SetupGrid();
        grid->setGeometry(0, 0, 900, 400);
        const com::ComPtr<IUnknown> records = model->GetRecordset();
        ASSERT_TRUE(records);
        ASSERT_EQ(grid->SetRecordset(records.Get(), 0, 0), S_OK);
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        DiaryFixture::TearDown();
    }
    std::vector<std::string> Row(long row)
    {
        std::vector<std::string> texts;
        for (int col = 1; col <= CDailyDiaryGridWnd::kColumns; ++col) texts.push_back(Cell(row, col));
        return texts;
    }
    std::string Cell(long row, int col)
    {
        platform::grid::CellStyle style;
        grid->Style(row, col, style);
        return style.value;
    }

    std::unique_ptr<QWidget> host;
    ProbedGrid* grid = nullptr;
};

TEST_F(DiaryGrid, TheFirstDaysAsCellTexts)
{
    if (std::getenv("SHOW_GRID"))
        for (long row = 1; row <= 12; ++row) {
            std::string line;
            for (const std::string& text : Row(row)) line += text + " | ";
            std::fprintf(stderr, "%ld: %s\n", row, line.c_str());
        }
    // Newest first: the year's last day, Monday 30 December 2024, is the
    // fixture week's Monday read from night back to before breakfast; the
    // Sunday before starts with its own date.
    const std::vector<std::vector<std::string>> expected = {
        {"Mon 12/30/2024", "11:00 PM", "Ngt", "110", "", "", "", ""},
        {"", "9:30 PM", "Eve", "120", "12 N", "", "", ""},
        {"", "8:00 PM", "AD", "49", "", "", "", ""},
        {"", "6:00 PM", "BD", "50", "8 R", "75", "", ""},
        {"", "2:00 PM", "AL", "181", "", "", "", ""},
        {"", "12:00 PM", "BL", "180", "6 R", "60", "", ""},
        {"", "8:30 AM", "AB", "70", "", "", "", ""},
        {"", "6:30 AM", "BB", "69", "4 R\n10 N", "45", "", ""},
        {"Sun 12/29/2024", "11:00 PM", "Ngt", "75", "", "", "", ""},
        {"", "9:30 PM", "Eve", "80", "12 N", "", "", ""},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Row(static_cast<long>(i + 1)), expected[i]) << i + 1;
}

TEST_F(DiaryGrid, TheTopRowAsScrolledCarriesItsDate)
{
    // Monday's third reading at the top: its day's first rows are out of view.
    grid->SetTopRow(3);
    ASSERT_EQ(grid->GetTopRow(), 3);
    EXPECT_EQ(Cell(3, 1), "Mon 12/30/2024");
    EXPECT_EQ(Cell(4, 1), "");
    EXPECT_EQ(Cell(9, 1), "Sun 12/29/2024");
    // Scrolled by a row with the keyboard's and the wheel's step, then back to the start.
    grid->ScrollRows(1);
    EXPECT_EQ(Cell(4, 1), "Mon 12/30/2024");
    EXPECT_EQ(Cell(3, 1), "");
    grid->SetTopRow(1);
    EXPECT_EQ(Cell(1, 1), "Mon 12/30/2024");
    EXPECT_EQ(Cell(4, 1), "");
}

TEST_F(DiaryGrid, AtTheEndTheRowShownFirstCarriesItsDate)
{
    // End lines the last row up with the lower edge: unless the rows fit the
    // page exactly, the row above the top row shows in part under the
    // header, and the day is read from it when the larger part of it shows.
    // Heights over a row's height meet every case.
    grid->SelectRecord(1);
    int partly = 0;
    for (int height = 400; height < 440; height += 3) {
        grid->setGeometry(0, 0, 900, height);
        ASSERT_TRUE(grid->MoveKey(Qt::Key_Home));
        ASSERT_TRUE(grid->MoveKey(Qt::Key_End));
        QCoreApplication::processEvents();
        const long shown = grid->FirstShownRow();
        ASSERT_GE(shown, grid->GetTopRow() - 1) << height;
        ASSERT_LE(shown, grid->GetTopRow()) << height;
        partly += shown < grid->GetTopRow();
        EXPECT_NE(Cell(shown, 1), "") << height;
        if (Cell(shown + 1, 1) != "") {
            EXPECT_NE(Cell(shown + 1, 1), Cell(shown, 1)) << height << ": one day dated twice";
        }
    }
    EXPECT_GT(partly, 0) << "no height showed a row in part";
}

TEST_F(DiaryGrid, AUnitChangeRewritesTheBloodGlucoseHeaderOnly)
{
    EXPECT_EQ(Cell(0, 1), "Date / Time");
    EXPECT_EQ(Cell(0, 4), "Blood Glucose (mg/dL)");
    EXPECT_EQ(Cell(0, 6), "Carbohydrates (g)");
    grid->SelectRecord(4);
    const long rows = grid->GetRowCount();
    PutBgDisplayUnit(model->GetMeasInterface().Get(), UNIT_MMOL);
    grid->UpdateHeaders(true);
    PutBgDisplayUnit(model->GetMeasInterface().Get(), UNIT_MGDL);
    EXPECT_EQ(Cell(0, 4), "Blood Glucose (mmol/L)");
    EXPECT_EQ(Cell(0, 6), "Carbohydrates (g)");
    // The rows stay as they were: same count, same selection.
    EXPECT_EQ(grid->GetRowCount(), rows);
    std::vector<long> selected;
    grid->GetSelectedRecords(selected);
    EXPECT_EQ(selected, std::vector<long>{4});
}

TEST_F(DiaryGrid, ColumnWidthsComeFromTheSatellite)
{
    const int widths[] = {0, 110, 60, 60, 90, 110, 80, 110, 200, 0};
    for (int col = 0; col <= 9; ++col) EXPECT_EQ(grid->GetColumnWidth(col), widths[col]) << col;
    // A column is the satellite's width, or wider where its title needs it.
    for (int col = 1; col <= 7; ++col) {
        EXPECT_GE(grid->GetColWidth(col), widths[col]) << col;
        if (grid->HeaderTextWidth(col) <= widths[col]) {
            EXPECT_EQ(grid->GetColWidth(col), widths[col]) << col;
        }
    }
}

// Every column's title is shown whole ("Blood Glucose (mg/dL)", "Events /
// Remarks"), in a wide grid, a narrow one, and after a unit change.
TEST_F(DiaryGrid, EveryTitleFitsItsColumn)
{
    for (int width : {900, 400}) {
        SCOPED_TRACE(width);
        grid->setGeometry(0, 0, width, 400);
        grid->UpdateHeaders(true);
        QApplication::processEvents();
        // Column 2's title is the date's, over columns 1 and 2.
        for (int col = 3; col <= CDailyDiaryGridWnd::kColumns; ++col) {
            EXPECT_GT(grid->HeaderTextWidth(col), 8) << col;
            EXPECT_GE(grid->GetColWidth(col), grid->HeaderTextWidth(col)) << grid->GetHeaderText(col);
        }
    }
    PutBgDisplayUnit(model->GetMeasInterface().Get(), UNIT_MMOL);
    grid->UpdateHeaders(true);
    EXPECT_GE(grid->GetColWidth(4), grid->HeaderTextWidth(4)) << grid->GetHeaderText(4);
    PutBgDisplayUnit(model->GetMeasInterface().Get(), UNIT_MGDL);
}

TEST_F(DiaryGrid, DrawnWithOneDateHeaderRightAlignedNumbersAndBandedRows)
{
    grid->ClearSelection(true);
    const QImage image = grid->grab().toImage();
    const QRgb header = SchemeRgb(COrvScheme::CLR_GRID_COLUMN_HEADER);
    // One header cell over the date and time columns: no line between them.
    const QRect date = grid->CellRect(0, 1), time = grid->CellRect(0, 2);
    EXPECT_EQ(image.pixel(date.right(), date.top() + 2), header);
    EXPECT_NE(image.pixel(time.right(), time.top() + 2), header);
    // Columns 2, 4 and 6 right-aligned, the date left-aligned.
    const QRgb white = image.pixel(grid->CellRect(1, 7).center());
    const struct {
        long row;
        int col;
        bool right;
    } cells[] = {{1, 1, false}, {4, 2, true}, {4, 4, true}, {4, 6, true}, {4, 5, false}};
    for (const auto& c : cells) {
        const QRect cell = grid->CellRect(c.row, c.col);
        const QRect ink = beacon_testing::InkBox(image, cell.adjusted(0, 0, -2, -2), c.row % 2 ? white : SchemeRgb(COrvScheme::CLR_GRID_CELL_BACK));
        ASSERT_FALSE(ink.isEmpty()) << c.col;
        EXPECT_EQ(ink.left() - cell.left() > cell.right() - ink.right(), c.right) << c.col;
    }
    // Even rows in the grid cell colour, odd rows white.
    EXPECT_EQ(image.pixel(grid->CellRect(2, 7).center()), SchemeRgb(COrvScheme::CLR_GRID_CELL_BACK));
    EXPECT_EQ(image.pixel(grid->CellRect(3, 7).center()), white);
    EXPECT_NE(white, SchemeRgb(COrvScheme::CLR_GRID_CELL_BACK));
}

} // namespace

// The insulin column shows the record's doses one a line, the first three
// of them, and the row on screen grows to show every line.
TEST_F(DiaryGrid, TheInsulinColumnShowsOneDoseALine)
{
    diary_testing::AddRecordsOfOneToFourDoses(*model);
    ASSERT_EQ(grid->SetRecordset(model->GetRecordset().Get(), 0, 0), S_OK);
    QCoreApplication::processEvents();
    struct Case {
        const char* time;
        const char* doses;
        int lines;
    } cases[] = {
        {"1:00 AM", "12.5 30/70", 1},
        {"2:00 AM", "12.5 30/70\n13.5 40/60", 2},
        {"3:00 AM", "12.5 30/70\n13.5 40/60\n14.5 50/50", 3},
        {"4:00 AM", "12.5 30/70\n13.5 40/60\n14.5 50/50", 3},
    };
    std::vector<int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        long row = 1;
        while (row <= grid->GetRowCount() && Cell(row, 2) != c.time) ++row;
        ASSERT_LE(row, grid->GetRowCount());
        EXPECT_EQ(Cell(row, 5), c.doses);
        platform::grid::CellStyle style;
        grid->Style(row, 5, style);
        EXPECT_EQ(style.multiLine, c.lines > 1);
        // The row as the screen shows it once scrolled into view.
        grid->SetTopRow(row);
        QCoreApplication::processEvents();
        heights.push_back(grid->GetRowHeightAt(row));
    }
    // One line keeps the common height; each further line makes the row taller.
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_EQ(heights[0], grid->GetRowHeight());
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_GT(heights[2], heights[1]);
    EXPECT_EQ(heights[3], heights[2]);
}

// With rows of several lines among them, the row the keyboard moves to is
// shown whole: stepping down past the page's end, paging and End.
TEST_F(DiaryGrid, TheRowMovedToIsShownWholeAmongTallerRows)
{
    diary_testing::AddRecordsOfOneToFourDoses(*model);
    ASSERT_EQ(grid->SetRecordset(model->GetRecordset().Get(), 0, 0), S_OK);
    QCoreApplication::processEvents();
    auto shownWhole = [this](long row) {
        if (row < grid->GetTopRow()) return false;
        int used = 0;
        for (long r = grid->GetTopRow(); r <= row; ++r) used += grid->GetRowHeightAt(r);
        return used <= grid->RowAreaHeight();
    };
    for (int step = 0; step < 40; ++step) {
        ASSERT_TRUE(grid->MoveKey(Qt::Key_Down));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownWhole(grid->GetCurrentRow())) << "down " << step;
    }
    for (int key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home}) {
        ASSERT_TRUE(grid->MoveKey(key));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownWhole(grid->GetCurrentRow())) << key;
    }
}
