// The grid's own print pagination on a printer-like device context (an image
// with a printer's capabilities): rows into pages inside margins, the pages a
// job gets, where a page's rows land at the printer's resolution, colour and
// black and white; rows fitted to their texts and column painters on screen.
#include "platform/grid/CellPainter.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridWnd.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/print/CPrintInfo.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

using namespace platform::grid;
namespace gdi = platform::gdi;

namespace {

constexpr COLORREF kGreen = gdi::RGB(0, 128, 0);
constexpr COLORREF kRed = gdi::RGB(255, 0, 0);

// Green cells; column 2 of row 3 holds three lines.
class GreenGrid : public GridWnd {
protected:
    void GetStyleRowCol(long row, int col, CellStyle& style) override
    {
        GridWnd::GetStyleRowCol(row, col, style);
        if (row < 1) return;
        style.interior = kGreen;
        style.value = row == 3 && col == 2 ? "one\ntwo\nthree" : "r" + std::to_string(row);
        style.multiLine = col == 2;
    }
};

// Fills the cell's inner part red where the style has a value.
class RedPainter : public CellPainter {
public:
    void Draw(gdi::CDC& dc, const gdi::RECT& cell, long, int, const CellStyle& style) override
    {
        if (!style.value.empty()) dc.FillSolidRect(gdi::RECT{cell.left, cell.top, cell.right - 1, cell.bottom - 1}, kRed);
    }
};

class GridPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        gridOwner = std::make_unique<GreenGrid>();
        printerOwner = std::make_unique<GridPrinter>(*gridOwner);
        infoOwner = std::make_unique<platform::print::CPrintInfo>();
        gdi::DeviceCaps screen;
        screen.logPixelsX = screen.logPixelsY = 96;
        gdi::SetScreenDeviceCaps(screen);
        Grid().SetColCount(2);
        Grid().SetColWidth(1, 30);
        Grid().SetColWidth(2, 50);
        Grid().SetRowHeight(20);
    }
    // A printer's page of `width` x `height` pixels at `dpi`.
    void Page(int dpi, int width, int height)
    {
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        gdi::DeviceCaps caps;
        caps.technology = gdi::DT_RASPRINTER;
        caps.logPixelsX = caps.logPixelsY = dpi;
        caps.horzRes = width;
        caps.vertRes = height;
        dc = std::make_unique<gdi::CDC>();
        dc->CreateForImage(image, caps);
    }
    GreenGrid& Grid() { return *gridOwner; }
    GridPrinter& Printer() { return *printerOwner; }
    platform::print::CPrintInfo& Info() { return *infoOwner; }
    QRgb Pixel(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    std::unique_ptr<GreenGrid> gridOwner;
    std::unique_ptr<GridPrinter> printerOwner;
    std::unique_ptr<platform::print::CPrintInfo> infoOwner;
    QImage image;
    std::unique_ptr<gdi::CDC> dc;
};

TEST_F(GridPrinterTest, RowsGoIntoPagesInsideTheMargins)
{
    using Pages = std::vector<std::pair<long, long>>;
    struct Case {
        const char* what;
        std::vector<int> heights; // rows 0..n
        int dpi, pageHeight;
        GridPrintMargins margins;
        Pages pages;
    } cases[] = {
        {"two rows a page", {20, 20, 20, 20, 20, 20}, 96, 60, {}, {{1, 2}, {3, 4}, {5, 5}}},
        {"at 300 dpi the page holds 96 screen pixels", {20, 20, 20, 20, 20, 20}, 300, 300, {}, {{1, 3}, {4, 5}}},
        {"half an inch off the top and bottom", {20, 20, 20, 20, 20, 20}, 96, 156, {0, 36, 0, 36}, {{1, 2}, {3, 4}, {5, 5}}},
        {"a row taller than the page has one of its own", {20, 20, 200, 20}, 96, 60, {}, {{1, 1}, {2, 2}, {3, 3}}},
        {"no rows: the header row alone", {20}, 96, 60, {}, {{1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid().SetRowCount(static_cast<long>(c.heights.size()) - 1);
        Printer().SetRowHeights(c.heights);
        Printer().SetMargins(c.margins);
        Page(c.dpi, 200, c.pageHeight);
        Printer().BeginPrinting(*dc, Info());
        Pages pages;
        for (int page = 1; page <= Printer().GetPageCount(); ++page) pages.push_back(Printer().GetPageRows(page));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(Info().GetMaxPage(), c.pages.size());
        Info().m_nCurPage = static_cast<UINT>(c.pages.size() + 1);
        Info().m_bContinuePrinting = true;
        Printer().PrepareDC(*dc, Info());
        EXPECT_FALSE(Info().m_bContinuePrinting);
    }
}

TEST_F(GridPrinterTest, APageDrawsItsRowsBelowTheHeaderAtThePrintersScale)
{
    Grid().SetRowCount(5);
    Grid().SetColumnPainter(1, std::make_shared<RedPainter>());
    Printer().SetRowHeights({20, 20, 20, 20, 20, 20});
    Printer().SetMargins({36, 18, 0, 18}); // half an inch left, a quarter inch top and bottom
    struct Case {
        bool blackWhite;
        QRgb interior;
    } cases[] = {{false, qRgb(0, 128, 0)}, {true, qRgb(255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blackWhite);
        Printer().SetBlackWhite(c.blackWhite);
        Page(192, 400, 48 + 2 * 60 + 48); // two printer pixels a screen pixel; two rows a page
        Printer().BeginPrinting(*dc, Info());
        Info().m_nCurPage = 2;
        Printer().PrintPage(*dc, Info());
        // The page starts at (96, 48); the header row takes 40 printer pixels,
        // rows 3 and 4 the next 40 each. Column 1 is 60 wide, column 2 100.
        EXPECT_EQ(Pixel(96 + 30, 48 + 60), qRgb(255, 0, 0) & 0xFFFFFF);          // row 3's painted status cell
        EXPECT_EQ(Pixel(96 + 60 + 50, 48 + 40 + 40 + 20), c.interior & 0xFFFFFF); // row 4, column 2
        EXPECT_EQ(Pixel(96 + 30, 48 + 20), Pixel(96 + 60 + 50, 48 + 20));        // no painter in the header row
        EXPECT_EQ(Pixel(90, 48 + 60), qRgb(255, 255, 255) & 0xFFFFFF);          // nothing left of the margin
        EXPECT_EQ(Pixel(96 + 30, 48 + 3 * 40 + 10), qRgb(255, 255, 255) & 0xFFFFFF); // nothing below row 4
    }
}

TEST_F(GridPrinterTest, RowsFitTheirTextsAndColumnPaintersDrawOnScreen)
{
    Grid().SetRowCount(4);
    Grid().setGeometry(0, 0, 100, 160);
    Grid().show();
    EXPECT_EQ(Grid().FittedRowHeight(1), 20); // one line fits the shared height
    EXPECT_GT(Grid().FittedRowHeight(3), 20 + 15); // two more lines
    Grid().FitRowHeights(1, 4);
    EXPECT_EQ(Grid().GetRowHeightAt(3), Grid().FittedRowHeight(3));
    EXPECT_EQ(Grid().GetRowHeightAt(4), 20);
    EXPECT_EQ(Grid().CellRect(3, 1).height(), Grid().GetRowHeightAt(3));

    Grid().SetColumnPainter(1, std::make_shared<RedPainter>());
    const QImage shown = Grid().grab().toImage();
    const QRect cell = Grid().CellRect(2, 1);
    EXPECT_EQ(shown.pixel(cell.center()) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    const QRect header = Grid().CellRect(0, 1);
    EXPECT_NE(shown.pixel(header.left() + 2, header.top() + 2) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    Grid().SetColumnPainter(1, nullptr);
    EXPECT_EQ(Grid().GetColumnPainter(1), nullptr);
}

} // namespace

namespace {

TEST_F(GridPrinterTest, RowsFittedWhileHiddenShowAtTheirHeights)
{
    Grid().SetRowCount(4);
    Grid().setGeometry(0, 0, 100, 160);
    Grid().FitRowHeights(0, 4); // a grid that only prints is never shown
    const int fitted = Grid().FittedRowHeight(3);
    EXPECT_GT(fitted, 20);
    EXPECT_EQ(Grid().GetRowHeightAt(3), fitted);
    Grid().SetRowHeightAt(4, 33);
    Grid().show();
    EXPECT_EQ(Grid().CellRect(3, 1).height(), fitted);
    EXPECT_EQ(Grid().CellRect(4, 1).height(), 33);
    // A new row count forgets them.
    Grid().SetRowCount(4);
    EXPECT_EQ(Grid().GetRowHeightAt(3), 20);
    EXPECT_EQ(Grid().CellRect(3, 1).height(), 20);
}

} // namespace
