// Frozen header rows of their own heights, border lines above rows and left
// of columns, and cells covered over several rows: on screen and on a page
// the grid prints at the screen's resolution.
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridWnd.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/print/CPrintInfo.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

using namespace platform::grid;
namespace gdi = platform::gdi;

namespace {

constexpr COLORREF kLines = gdi::RGB(0, 0, 255);
constexpr COLORREF kBorder = gdi::RGB(255, 0, 0);
constexpr QRgb kLinePixel = 0x0000FF, kBorderPixel = 0xFF0000, kHeaderPixel = 0x00FF00, kBodyPixel = 0xFFFFFF;

// Rows 0..2 are headers (green), the body white; columns of 30, 40 and 50 pixels.
class HeaderGrid : public GridWnd {
protected:
    void GetStyleRowCol(long row, int col, CellStyle& style) override
    {
        GridWnd::GetStyleRowCol(row, col, style);
        style.interior = row <= 2 ? gdi::RGB(0, 255, 0) : gdi::RGB(255, 255, 255);
        style.value.clear();
        style.borderBottom = row == 5;
    }
};

class GridHeaderRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        gdi::SetScreenDeviceCaps(gdi::DeviceCaps{});
        grid = std::make_unique<HeaderGrid>();
        grid->SetColCount(3);
        grid->SetColWidth(1, 30);
        grid->SetColWidth(2, 40);
        grid->SetColWidth(3, 50);
        grid->SetRowHeight(20);
        grid->SetGridLineColor(kLines);
        grid->SetBorderColor(kBorder);
        grid->SetRowCount(8);
        grid->SetFrozenRows(2, true);
        grid->SetRowHeightAt(1, 30); // a header row of its own height
        grid->CoverCells(1, 1, 2, 1); // column 1 over both frozen rows
        grid->SetBorderAboveRows(3);
        grid->SetBorderLeftOfCol(2, true);
    }
    std::unique_ptr<HeaderGrid> grid;
};

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST_F(GridHeaderRows, HeaderRowsStayUnselectedAndKeepTheirHeights)
{
    grid->resize(200, 200);
    grid->show();
    EXPECT_EQ(grid->CellRect(1, 2).height(), 30);
    EXPECT_EQ(grid->CellRect(2, 2).top(), grid->CellRect(1, 2).bottom() + 1);
    EXPECT_EQ(grid->CellRect(3, 2).top(), 20 + 30 + 20);
    EXPECT_EQ(grid->HitTest(QPoint(35, 45)), (std::pair<long, int>(1, 2)));
    EXPECT_EQ(grid->HitTest(QPoint(35, 55)), (std::pair<long, int>(2, 2)));

    grid->SetSelectionMode(SelectionMode::SingleRow);
    grid->SelectRow(1);
    EXPECT_TRUE(grid->GetSelectedRows().empty());
    grid->View().setFocus();
    grid->MoveKey(Qt::Key_Home);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{3});

    // The header row and both frozen rows fit their contents; a covering over rows does not stretch them.
    grid->FitRowHeights(0, 8);
    EXPECT_EQ(grid->GetRowHeightAt(1), 20);
}

TEST_F(GridHeaderRows, BordersReplaceTheGridLinesAboveRowsAndLeftOfColumns)
{
    grid->resize(200, 240);
    grid->show();
    const QImage image = grid->grab().toImage();
    const QRect row3col1 = grid->CellRect(3, 1), row3col3 = grid->CellRect(3, 3);
    const QRect row2col2 = grid->CellRect(2, 2);
    // The line between the last frozen row and row 3, and between rows 3 and 4: borders.
    EXPECT_EQ(At(image, row2col2.center().x(), row2col2.bottom()), kBorderPixel);
    EXPECT_EQ(At(image, row3col3.center().x(), row3col3.bottom()), kBorderPixel);
    // Left of column 2 (the right edge of column 1): a border; right of column 2: a grid line.
    EXPECT_EQ(At(image, row3col1.right(), row3col1.center().y()), kBorderPixel);
    EXPECT_EQ(At(image, grid->CellRect(3, 2).right(), row3col1.center().y()), kLinePixel);
    // Between the header row and the first frozen row: a grid line.
    EXPECT_EQ(At(image, row2col2.center().x(), grid->CellRect(0, 2).bottom()), kLinePixel);
    // Column 1's covering over rows 1 and 2: no line between them.
    const QRect covered = grid->CellRect(1, 1);
    EXPECT_EQ(At(image, covered.center().x(), covered.bottom()), kHeaderPixel);
}

TEST_F(GridHeaderRows, EveryPageStartsWithTheHeaderAndFrozenRows)
{
    GridPrinter printer(*grid);
    printer.SetBlackWhite(false);
    // A page of 20 + 30 + 20 header pixels and two body rows of 20.
    QImage image(120, 110, QImage::Format_RGB32);
    gdi::DeviceCaps caps;
    caps.technology = gdi::DT_RASPRINTER;
    caps.horzRes = 120;
    caps.vertRes = 110;
    gdi::CDC dc;
    dc.CreateForImage(image, caps);
    platform::print::CPrintInfo info;
    printer.BeginPrinting(dc, info);
    using Pages = std::vector<std::pair<long, long>>;
    Pages pages;
    for (int page = 1; page <= printer.GetPageCount(); ++page) pages.push_back(printer.GetPageRows(page));
    EXPECT_EQ(pages, (Pages{{3, 4}, {5, 6}, {7, 8}}));
    EXPECT_EQ(info.GetMaxPage(), 3u);

    for (UINT page : {1u, 3u}) {
        SCOPED_TRACE(page);
        image.fill(Qt::white);
        info.m_nCurPage = page;
        printer.PrintPage(dc, info);
        EXPECT_EQ(At(image, 45, 10), kHeaderPixel);             // row 0
        EXPECT_EQ(At(image, 45, 35), kHeaderPixel);             // row 1, 30 high
        EXPECT_EQ(At(image, 45, 49), kLinePixel);               // below row 1
        EXPECT_EQ(At(image, 45, 60), kHeaderPixel);             // row 2
        EXPECT_EQ(At(image, 45, 69), kBorderPixel);             // the line above the first body row
        EXPECT_EQ(At(image, 45, 80), kBodyPixel);               // a body row
        EXPECT_EQ(At(image, 15, 49), kHeaderPixel);             // column 1 covers rows 1 and 2
        EXPECT_EQ(At(image, 29, 80), kBorderPixel);             // left of column 2
        EXPECT_EQ(At(image, 69, 80), kLinePixel);               // right of column 2
    }
    printer.EndPrinting(dc, info);
    EXPECT_EQ(printer.GetPageCount(), 0);
}

TEST_F(GridHeaderRows, ABorderBelowARowComesFromItsStyle)
{
    grid->ClearBorderAboveRows();
    QImage image(120, 20, QImage::Format_RGB32);
    gdi::CDC dc;
    dc.CreateForImage(image, gdi::ScreenDeviceCaps());
    for (long row : {4L, 5L}) {
        image.fill(Qt::white);
        grid->DrawCell(dc, gdi::RECT{0, 0, 40, 20}, row, 3);
        EXPECT_EQ(At(image, 20, 19), row == 5 ? kBorderPixel : kLinePixel) << row;
    }
}

} // namespace

namespace {

TEST_F(GridHeaderRows, PagingCountsRowsAtTheirOwnHeights)
{
    // Below the 70 pixels of header rows, 100 pixels of rows 3..8 (20 each).
    grid->resize(200, 170);
    grid->show();
    ASSERT_EQ(grid->RowAreaHeight(), 100);
    EXPECT_EQ(grid->RowsPerPage(true), 5);
    EXPECT_EQ(grid->LastTopRow(), 4);
    grid->SetRowHeightAt(4, 50);
    grid->SetRowHeightAt(8, 70);
    // From row 3: 20 + 50 + 20 fit wholly, row 6 only partly.
    EXPECT_EQ(grid->RowsPerPage(true), 3);
    EXPECT_EQ(grid->RowsPerPage(false), 4);
    // Rows 7 and 8 (20 + 70) are the last page.
    EXPECT_EQ(grid->LastTopRow(), 7);
    grid->SetTopRow(7);
    EXPECT_EQ(grid->FillPage(), 8);
    grid->ScrollRowIntoView(4);
    EXPECT_EQ(grid->GetTopRow(), 4);
}

} // namespace

namespace {

// Rows of one common height below header rows of another: the scrolling
// rows without a height of their own take the body's, the header rows keep
// theirs, on screen as in paging.
TEST_F(GridHeaderRows, ScrollingRowsTakeTheBodysHeightAndHeaderRowsKeepTheirs)
{
    grid->resize(200, 170);
    grid->show();
    grid->SetBodyRowHeight(25);
    grid->SetRowHeightAt(5, 40);
    EXPECT_EQ(grid->GetRowHeightAt(0), 20);
    EXPECT_EQ(grid->GetRowHeightAt(1), 30);
    EXPECT_EQ(grid->GetRowHeightAt(3), 25);
    EXPECT_EQ(grid->GetRowHeightAt(5), 40);
    EXPECT_EQ(grid->CellRect(3, 1).height(), 25);
    EXPECT_EQ(grid->CellRect(4, 1).top(), grid->CellRect(3, 1).bottom() + 1);
    // 100 pixels of rows below the headers: 25 + 25 + 40 wholly, then part of row 6.
    EXPECT_EQ(grid->RowsPerPage(true), 3);
    EXPECT_EQ(grid->RowsHeight(3, 8), 25 * 5 + 40);
    grid->SetBodyRowHeight(0);
    EXPECT_EQ(grid->GetRowHeightAt(3), 20) << "0 gives the rows the shared height again";
}

} // namespace
