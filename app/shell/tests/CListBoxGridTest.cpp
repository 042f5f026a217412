// The list-box grid offscreen: its rows follow the store, cells show the
// store's texts, and rows outside the store are refused.
#include "app/shell/grids/CListBoxGrid.h"

#include "platform/grid/tests/GridClicks.h"
#include "app/shell/tests/ControlsRegisteredFirst.h"
#include "app/shell/tests/WidgetApplicationFirst.h"

#include "platform/locale/Locale.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::grid::CellAlign;

// The grid's style query, open to the tests.
class ProbeGrid : public CListBoxGrid {
public:
    using CListBoxGrid::GetStyleRowCol;
};

// The two helpers are base classes rather than members because C++ constructs bases before
// members. The grid is a member, so the application and the registered controls are in place
// before its constructor runs, and they outlive it on destruction.
class CListBoxGridTest : public ::testing::Test, protected WidgetApplicationFirst, protected ControlsRegisteredFirst {
protected:
    void SetUp() override
    {
        // The tests rely on these values: 300 is the width the last-column test calculates from,
        // and the columns' alignments, 0 and 2, come back as left and right.
        grid.SetupGrid();
        grid.resize(300, 200);
        grid.AddColumn("Name", 100, 0);
        grid.AddColumn("Id", 60, 2);
        grid.show();
    }
    ProbeGrid grid;
};

TEST_F(CListBoxGridTest, RowsFollowTheStore)
{
    // With mode 1 rows stay in ascending order, and AddRow returns the row where the text landed,
    // counted from 1. "smith" takes row 1, "adams" pushes it down to 2, then "clark" goes between
    // them at 2.
    grid.SetInsertMode(1);
    EXPECT_EQ(grid.AddRow("smith\t3", 30), 1);
    EXPECT_EQ(grid.AddRow("adams\t1", 10), 1);
    EXPECT_EQ(grid.AddRow("clark\t2", 20), 2);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.FindRow("CLARK\t2", true), 2);
    // Without an exact match the answer is the first row that is not smaller: "adams" sorts before
    // "b", "clark" does not, so row 2.
    EXPECT_EQ(grid.FindRow("b", false), 2);

    // Changing a text in a sorted grid moves the row. The old "adams" row goes from 1 to 3 and
    // takes its data word 10 along, so row numbers held from before the call may be stale.
    grid.SetRowText(1, "zeta\t1");
    EXPECT_EQ(grid.FindRow("zeta\t1", true), 3);
    EXPECT_EQ(grid.GetRowData(3), 10u);

    EXPECT_TRUE(grid.RemoveRowByText("clark\t2"));
    EXPECT_FALSE(grid.RemoveRowByText("clark\t2"));
    EXPECT_EQ(grid.GetRowCount(), 2);
    // Row 1 is now "smith", so the row left over is "zeta" with its data word 10.
    grid.DeleteRow(1);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetRowData(1), 10u);
}

TEST_F(CListBoxGridTest, SelectedRowsInSelectionOrderAndDeleteAll)
{
    grid.SetSelectionMode(2);
    for (const char* text : {"a", "b", "c", "d"}) grid.AddRow(text, 0);
    using platform::grid::grid_testing::ClickCell;
    // The plain click starts the selection at row 3 and the Ctrl clicks add 1 and 4. The expected
    // list is in click order, not row order.
    ClickCell(grid, 3, 1);
    ClickCell(grid, 1, 1, Qt::LeftButton, Qt::ControlModifier);
    ClickCell(grid, 4, 1, Qt::LeftButton, Qt::ControlModifier);
    // The leftover 99 shows that GetSelectedRows replaces what the vector held instead of
    // appending to it.
    std::vector<unsigned> rows{99};
    grid.GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<unsigned>{3, 1, 4}));

    // The text matches "b" despite its case, and selecting it drops the three rows selected
    // before.
    grid.SelectRowByText("B", true);
    grid.GetSelectedRows(rows);
    EXPECT_EQ(rows, std::vector<unsigned>{2});

    grid.DeleteAllRows();
    grid.GetSelectedRows(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(grid.GetRowCount(), 0);
    // Not found is 0 here, which cannot be mistaken for a data row because those start at 1.
    EXPECT_EQ(grid.FindRow("a", false), 0);
}

// Rows kept sorted elsewhere replace the grid's, selection and all; rows
// added after them go where the store's order puts them.
TEST_F(CListBoxGridTest, RowsOfAStoreReplaceAllRows)
{
    grid.AddRow("old\t9", 90);
    grid.SelectRow(1);
    CListBoxRowStore sorted;
    sorted.SetInsertMode(1);
    sorted.Add("smith\t3", 30);
    sorted.Add("adams\t1", 10);

    // SetRows brings over the insert mode as well as the rows, which is why the later AddRow sorts
    // "clark" into row 2 instead of appending it.
    grid.SetRows(sorted);
    std::vector<unsigned> rows{99};
    grid.GetSelectedRows(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetInsertMode(), 1);
    EXPECT_EQ(grid.FindRow("old\t9", true), 0);
    EXPECT_EQ(grid.GetRowData(1), 10u);
    EXPECT_EQ(grid.AddRow("clark\t2", 20), 2);
    // The store counts rows and columns from 0, the grid from 1, so store row 2 is grid row 3.
    EXPECT_EQ(grid.Store().Cell(2, 0), "smith");
}

TEST_F(CListBoxGridTest, TitlesAndCellsAreReadOnlyTextsAlignedByColumnAndCut)
{
    grid.AddRow("adams\t1", 0);
    // Row 0 is the title row, so titles and data cells go through the same style query.
    struct Case {
        long row;
        int col;
        const char* value;
        CellAlign align;
    } cases[] = {
        {0, 1, "Name", CellAlign::Left},
        {0, 2, "Id", CellAlign::Right},
        {1, 1, "adams", CellAlign::Left},
        {1, 2, "1", CellAlign::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
        platform::grid::CellStyle style;
        grid.GetStyleRowCol(c.row, c.col, style);
        EXPECT_EQ(style.value, c.value);
        EXPECT_EQ(style.align, c.align);
        EXPECT_TRUE(style.ellipsis);
        EXPECT_TRUE(style.readOnly);
    }
    // The right-aligned title is drawn in the right half of its header cell.
    const QRect title = grid.CellRect(0, 2);
    const QImage image = grid.grab().toImage();
    // One pixel in from the corner is taken as the background. The scan then goes column by column
    // from the left and stops at the first pixel of another colour. If nothing is drawn, firstInk
    // stays -1 and the check fails too.
    const QRgb back = image.pixel(title.left() + 1, title.top() + 1);
    int firstInk = -1;
    for (int x = title.left(); x < title.right() && firstInk < 0; ++x)
        for (int y = title.top(); y < title.bottom(); ++y)
            if (image.pixel(x, y) != back) {
                firstInk = x;
                break;
            }
    EXPECT_GT(firstInk, title.center().x());
}

TEST_F(CListBoxGridTest, RowsSortInTheGridsLocale)
{
    EXPECT_EQ(grid.Store().GetLocale(), platform::locale::UserDefaultLocale());
    grid.SetLocale(1031); // German: Ö among the O names
    grid.SetInsertMode(1);
    // The names are added out of order, so the rows found below come from sorting and not from the
    // order of the calls.
    for (const char* name : {"Zimmer", "\xC3\x96zil", "otto"}) grid.AddRow(name, 0);
    EXPECT_EQ(grid.FindRow("otto", true), 1);
    EXPECT_EQ(grid.FindRow("\xC3\x96ZIL", true), 2);
    EXPECT_EQ(grid.FindRow("Zimmer", true), 3);
}

TEST_F(CListBoxGridTest, ARowOutsideTheStoreIsRefusedAndNothingChanges)
{
    grid.AddRow("a\t1", 7);
    // With one row stored, only row 1 is valid: 2 is past the end and 0 is the title row.
    EXPECT_THROW(grid.SetRowText(2, "b"), std::out_of_range);
    EXPECT_THROW(grid.SetRowText(0, "b"), std::out_of_range);
    EXPECT_THROW(grid.DeleteRow(2), std::out_of_range);
    EXPECT_THROW(grid.GetRowData(0), std::out_of_range);
    // An alignment of 3 is refused before a column is added, so the column count stays 2.
    EXPECT_THROW(grid.AddColumn("Bad", 10, 3), std::invalid_argument);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetColCount(), 2);
    EXPECT_EQ(grid.Store().Cell(0, 0), "a");
    EXPECT_EQ(grid.GetRowData(1), 7u);
}

TEST_F(CListBoxGridTest, TheLastColumnTakesTheRestOfTheWidth)
{
    const int area = grid.GetGridArea().width();
    EXPECT_EQ(area, 300 - CGridWnd::kScrollHostWidth);
    EXPECT_EQ(grid.GetColWidth(1), 100);
    // The column was added with width 60 but gets whatever the first column's 100 leaves of the
    // area.
    EXPECT_EQ(grid.GetColWidth(2), area - 100);
    EXPECT_EQ(grid.GetHeaderText(1), "Name");
}

} // namespace

namespace {

// A list whose columns have no titles has no title row: its first row is at
// the top of the list; a column with a title brings the title row back.
TEST(CListBoxGridTitles, AListWithoutColumnTitlesStartsWithItsFirstRow)
{
    // These are locals in the order the fixture's bases have: the application first, then the
    // controls, then the list, destroyed in reverse.
    WidgetApplicationFirst app;
    ControlsRegisteredFirst controls;
    CListBoxGrid list;
    list.SetupGrid();
    list.resize(200, 120);
    list.AddColumn("", 120, 0);
    list.AddRow("first", 1);
    list.show();
    // Pending events are run before positions are read, here and after the second column is added.
    QApplication::processEvents();
    EXPECT_EQ(list.CellRect(1, 1).top(), list.GetGridArea().top());
    list.AddColumn("Id", 40, 0);
    QApplication::processEvents();
    // The title row is as high as a data row, so the first row moves down by exactly one row
    // height.
    EXPECT_EQ(list.CellRect(1, 1).top(), list.GetGridArea().top() + list.GetRowHeight());
}

} // namespace
