// The list-box grid offscreen: its rows follow the store, cells show the
// store's texts, and rows outside the store are refused.
#include "app/shell/CListBoxGrid.h"

#include "platform/grid/tests/GridClicks.h"
#include "app/shell/tests/ControlsRegisteredFirst.h"
#include "app/shell/tests/WidgetApplicationFirst.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CListBoxGridTest : public ::testing::Test, protected WidgetApplicationFirst, protected ControlsRegisteredFirst {
protected:
    void SetUp() override
    {
        grid.SetupGrid();
        grid.resize(300, 200);
        grid.AddColumn("Name", 100, 0);
        grid.AddColumn("Id", 60, 2);
        grid.show();
    }
    CListBoxGrid grid;
};

TEST_F(CListBoxGridTest, RowsFollowTheStore)
{
    grid.SetInsertMode(1);
    EXPECT_EQ(grid.AddRow("smith\t3", 30), 1);
    EXPECT_EQ(grid.AddRow("adams\t1", 10), 1);
    EXPECT_EQ(grid.AddRow("clark\t2", 20), 2);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.FindRow("CLARK\t2", true), 2);
    EXPECT_EQ(grid.FindRow("b", false), 2);

    grid.SetRowText(1, "zeta\t1");
    EXPECT_EQ(grid.FindRow("zeta\t1", true), 3);
    EXPECT_EQ(grid.GetRowData(3), 10u);

    EXPECT_TRUE(grid.RemoveRowByText("clark\t2"));
    EXPECT_FALSE(grid.RemoveRowByText("clark\t2"));
    EXPECT_EQ(grid.GetRowCount(), 2);
    grid.DeleteRow(1);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetRowData(1), 10u);
}

TEST_F(CListBoxGridTest, SelectedRowsInSelectionOrderAndDeleteAll)
{
    grid.SetSelectionMode(2);
    for (const char* text : {"a", "b", "c", "d"}) grid.AddRow(text, 0);
    using platform::grid::grid_testing::ClickCell;
    ClickCell(grid, 3, 1);
    ClickCell(grid, 1, 1, Qt::LeftButton, Qt::ControlModifier);
    ClickCell(grid, 4, 1, Qt::LeftButton, Qt::ControlModifier);
    std::vector<unsigned> rows{99};
    grid.GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<unsigned>{3, 1, 4}));

    grid.SelectRowByText("B", true);
    grid.GetSelectedRows(rows);
    EXPECT_EQ(rows, std::vector<unsigned>{2});

    grid.DeleteAllRows();
    grid.GetSelectedRows(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.FindRow("a", false), 0);
}

TEST_F(CListBoxGridTest, ARowOutsideTheStoreIsRefusedAndNothingChanges)
{
    grid.AddRow("a\t1", 7);
    EXPECT_THROW(grid.SetRowText(2, "b"), std::out_of_range);
    EXPECT_THROW(grid.SetRowText(0, "b"), std::out_of_range);
    EXPECT_THROW(grid.DeleteRow(2), std::out_of_range);
    EXPECT_THROW(grid.GetRowData(0), std::out_of_range);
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
    EXPECT_EQ(grid.GetColWidth(2), area - 100);
    EXPECT_EQ(grid.GetHeaderText(1), "Name");
}

} // namespace
