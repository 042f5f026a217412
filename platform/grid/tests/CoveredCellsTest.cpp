// Covered cells and whole-column alignment on grabbed images of the grid.
#include "platform/grid/GridWnd.h"

#include "platform/gdi/SystemMetrics.h"
#include "testing/ImageInk.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

using namespace platform::grid;
namespace gdi = platform::gdi;
using beacon_testing::InkBox;

namespace {

constexpr int kColWidth = 60;
constexpr COLORREF kLines = gdi::RGB(0, 0, 255);
constexpr QRgb kLinePixel = 0xFF0000FF;

// Three columns of 60 pixels and two rows; the header row names its columns.
std::unique_ptr<GridWnd> MakeGrid()
{
    beacon_testing::EnsureWidgetApplication();
    auto grid = std::make_unique<GridWnd>();
    grid->SetColCount(3);
    for (int col = 1; col <= 3; ++col) grid->SetColWidth(col, kColWidth);
    grid->SetRowHeight(20);
    grid->SetGridLineColor(kLines);
    grid->SetHeaderText(1, "Date and time of day");
    grid->SetHeaderText(2, "X");
    grid->SetHeaderText(3, "Y");
    grid->SetCellTextFn([](long, int) { return std::string("ab"); });
    grid->SetRowCount(2);
    grid->resize(240, 100);
    grid->show();
    return grid;
}

QRgb Face() { return gdi::GetSysColor(gdi::COLOR_BTNFACE) | 0xFF000000; }

// The inside of a cell: without its grid lines.
QRect Inside(const QRect& cell) { return cell.adjusted(0, 0, -2, -2); }

TEST(CoveredCells, TheHeaderOverTwoColumnsIsOneCellWithTheFirstCellsText)
{
    auto grid = MakeGrid();
    const QImage before = grid->grab().toImage();
    const QRect first = grid->CellRect(0, 1), second = grid->CellRect(0, 2);
    // Uncovered: the first header's text ends at its own cell, a grid line
    // between the two, the second shows its own text.
    EXPECT_LT(InkBox(before, Inside(first), Face()).right(), first.right());
    EXPECT_EQ(before.pixel(first.right(), first.top() + 2), kLinePixel);

    grid->CoverCells(0, 1, 2);
    const QImage image = grid->grab().toImage();
    const QRect both = first.united(second);
    // No grid line between them; the text runs on into the second column.
    EXPECT_EQ(image.pixel(first.right(), first.top() + 2), Face());
    EXPECT_EQ(image.pixel(second.right(), second.top() + 2), kLinePixel);
    EXPECT_GT(InkBox(image, Inside(both), Face()).right(), first.right());
    // The body keeps its line between the columns.
    const QRect body = grid->CellRect(1, 1);
    EXPECT_EQ(image.pixel(body.right(), body.top() + 2), kLinePixel);
    // The third column's header is untouched.
    EXPECT_EQ(image.copy(grid->CellRect(0, 3)), before.copy(grid->CellRect(0, 3)));

    grid->ClearCoveredCells();
    EXPECT_EQ(grid->grab().toImage(), before);
}

TEST(CoveredCells, AWholeColumnTakesItsAlignmentInEveryRowButTheHeader)
{
    auto grid = MakeGrid();
    grid->SetColAlignment(2, CellAlign::Right);
    grid->SetColAlignment(3, CellAlign::Center);
    const QImage image = grid->grab().toImage();
    const QRgb white = gdi::GetSysColor(gdi::COLOR_WINDOW) | 0xFF000000;
    struct {
        int col;
        CellAlign align;
    } const cases[] = {{1, CellAlign::Left}, {2, CellAlign::Right}, {3, CellAlign::Center}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid->GetColAlignment(c.col), c.align);
        for (long row = 1; row <= 2; ++row) {
            const QRect cell = grid->CellRect(row, c.col);
            const QRect ink = InkBox(image, Inside(cell), white);
            ASSERT_FALSE(ink.isEmpty()) << c.col;
            const int leftGap = ink.left() - cell.left(), rightGap = cell.right() - ink.right();
            switch (c.align) {
            case CellAlign::Left: EXPECT_LT(leftGap, rightGap) << c.col; break;
            case CellAlign::Right: EXPECT_GT(leftGap, rightGap) << c.col; break;
            case CellAlign::Center: EXPECT_LE(std::abs(leftGap - rightGap), 4) << c.col; break;
            }
        }
        // The header row keeps its own (left) alignment.
        const QRect header = grid->CellRect(0, c.col);
        const QRect ink = InkBox(image, Inside(header), Face());
        EXPECT_LT(ink.left() - header.left(), header.right() - ink.right()) << c.col;
    }
}

} // namespace
