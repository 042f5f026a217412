// The grid window offscreen: paging, scrolling, selection by mouse and keys,
// cell styles on grabbed images, record-set rows and locked drawing.
#include "platform/grid/GridWnd.h"

#include "platform/gdi/SystemMetrics.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/tests/TempDir.h"
#include "platform/grid/tests/GridClicks.h"
#include "testing/WidgetApplication.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>

#include <optional>
#include <QAbstractScrollArea>

#include <functional>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::grid;
using platform::grid::grid_testing::ClickCell;
namespace gdi = platform::gdi;

namespace {

constexpr int kRowHeight = 20;

// A grid with a green style for odd rows, so tests can see the query at work.
class StyledGrid : public GridWnd {
public:
    using GridWnd::GridWnd;
    std::vector<std::pair<long, int>> rightClicks, doubleClicks;
    int selectionChanges = 0;

protected:
    void GetStyleRowCol(long row, int col, CellStyle& style) override
    {
        GridWnd::GetStyleRowCol(row, col, style);
        if (row > 0 && row % 2 == 1 && !IsRowSelected(row)) style.interior = gdi::RGB(0, 128, 0);
    }
    void OnRButtonClickedRowCol(long row, int col, const QPoint&) override { rightClicks.emplace_back(row, col); }
    void OnLButtonDblClkRowCol(long row, int col) override { doubleClicks.emplace_back(row, col); }
    void OnSelectionChanged() override { ++selectionChanges; }
};

class GridWndTest : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }

    // A grid whose scrolling rows' area is `rowAreaHeight` pixels high below
    // a header row and `frozen` frozen rows.
    std::unique_ptr<StyledGrid> MakeGrid(long rows, int rowAreaHeight, long frozen = 0)
    {
        auto grid = std::make_unique<StyledGrid>();
        grid->SetColCount(2);
        grid->SetColWidth(1, 60);
        grid->SetColWidth(2, 60);
        grid->SetRowHeight(kRowHeight);
        grid->UseExternalScrollBar(true);
        grid->SetCellTextFn([](long row, int col) { return std::to_string(row * 10 + col); });
        grid->SetFrozenRows(frozen);
        grid->resize(200, kRowHeight * static_cast<int>(1 + std::min(rows, frozen)) + rowAreaHeight);
        grid->SetRowCount(rows);
        grid->show();
        EXPECT_EQ(grid->RowAreaHeight(), rowAreaHeight);
        return grid;
    }

    static QRgb PixelOfRow(GridWnd& grid, long row)
    {
        const QRect cell = grid.CellRect(row, 1);
        return grid.grab().toImage().pixel(cell.left() + 1, cell.center().y());
    }
};

TEST_F(GridWndTest, PagingFollowsTheRowAreaAndTheRowCount)
{
    struct Case {
        long rows, frozen;
        int areaHeight;
        long askedTop, top;
        long wholeRows, withPartial, lastTop, topAfterFill, lastVisible;
    } cases[] = {
        // 5 whole rows and part of a sixth fit.
        {50, 0, 110, 1, 1, 5, 6, 46, 1, 5},
        {50, 0, 110, 46, 46, 5, 5, 46, 46, 50},
        // Exactly 5 rows fit: no partial row.
        {50, 0, 100, 10, 10, 5, 5, 46, 10, 14},
        // Fewer rows than fit: the page starts at row 1.
        {3, 0, 110, 1, 1, 3, 3, 1, 1, 3},
        {0, 0, 110, 1, 1, 0, 0, 1, 1, 0},
        // Two frozen rows: the rows below them scroll, from row 3 on.
        {50, 2, 110, 3, 3, 5, 6, 46, 3, 7},
        {50, 2, 110, 1, 3, 5, 6, 46, 3, 7},
        {50, 2, 110, 46, 46, 5, 5, 46, 46, 50},
        {50, 2, 100, 20, 20, 5, 5, 46, 20, 24},
        // Fewer rows below the frozen ones than fit.
        {6, 2, 110, 4, 4, 3, 3, 3, 3, 6},
        // Every row frozen: nothing scrolls.
        {2, 2, 110, 1, 3, 0, 0, 3, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.frozen << " frozen, area " << c.areaHeight
                                        << ", top " << c.askedTop);
        auto grid = MakeGrid(c.rows, c.areaHeight, c.frozen);
        grid->SetTopRow(c.askedTop);
        EXPECT_EQ(grid->GetTopRow(), c.top);
        EXPECT_EQ(grid->RowsPerPage(true), c.wholeRows);
        EXPECT_EQ(grid->RowsPerPage(false), c.withPartial);
        EXPECT_EQ(grid->LastTopRow(), c.lastTop);
        EXPECT_EQ(grid->FillPage(), c.lastVisible);
        EXPECT_EQ(grid->GetTopRow(), c.topAfterFill);
    }
}

TEST_F(GridWndTest, FillPageMovesATopRowBeyondTheLastTopRowUp)
{
    auto grid = MakeGrid(20, 100);
    grid->SetTopRow(19); // only rows 19 and 20 would show
    EXPECT_EQ(grid->GetTopRow(), 19);
    EXPECT_EQ(grid->FillPage(), 20);
    EXPECT_EQ(grid->GetTopRow(), 16);
}

TEST_F(GridWndTest, ScrollingByRowsStaysWithinTheRowsThatScroll)
{
    struct Step {
        bool intoView; // ScrollRowIntoView(arg), else ScrollRows(arg)
        long arg;
        long top;
    };
    struct Case {
        long frozen;
        std::vector<Step> steps;
    } cases[] = {
        {0, {{false, 3, 4}, {false, 100, 16}, {false, -100, 1}, {true, 12, 8}}},
        // Rows 1 and 2 stay put: scrolling stops at row 3, and a frozen row
        // is always in view, so asking for it moves nothing.
        {2, {{false, 5, 8}, {false, -100, 3}, {false, 100, 16}, {true, 1, 16}, {true, 4, 4}}},
    };
    for (const Case& c : cases) {
        auto grid = MakeGrid(20, 100, c.frozen);
        for (const Step& step : c.steps) {
            if (step.intoView)
                grid->ScrollRowIntoView(step.arg);
            else
                grid->ScrollRows(step.arg);
            EXPECT_EQ(grid->GetTopRow(), step.top) << c.frozen << " frozen, " << step.arg;
        }
    }
}

TEST_F(GridWndTest, FrozenRowsStayBelowTheHeaderAndSelectLikeOthers)
{
    auto grid = MakeGrid(20, 100, 2);
    grid->SetTopRow(10);
    struct Place {
        long row;
        int top;
        QRgb interior;
    };
    for (const Place p : {Place{1, 20, qRgb(0, 128, 0)}, Place{2, 40, qRgb(255, 255, 255)},
                          Place{10, 60, qRgb(255, 255, 255)}, Place{11, 80, qRgb(0, 128, 0)}}) {
        const QRect cell = grid->CellRect(p.row, 1);
        EXPECT_EQ(cell.top(), p.top) << p.row;
        EXPECT_EQ(cell.height(), kRowHeight) << p.row;
        EXPECT_EQ(grid->HitTest(cell.center()), (std::pair<long, int>{p.row, 1})) << p.row;
        EXPECT_EQ(PixelOfRow(*grid, p.row), p.interior) << p.row;
    }

    ClickCell(*grid, 2, 1);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{2});
    const COLORREF highlight = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
    EXPECT_EQ(PixelOfRow(*grid, 2),
              qRgb(gdi::GetRValue(highlight), gdi::GetGValue(highlight), gdi::GetBValue(highlight)));
    ClickCell(*grid, 0, 1);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{2});
}

TEST_F(GridWndTest, CellsPaintTheirStyleAndSelectedRowsTheHighlight)
{
    auto grid = MakeGrid(4, 100);
    EXPECT_EQ(PixelOfRow(*grid, 1), qRgb(0, 128, 0));
    EXPECT_EQ(PixelOfRow(*grid, 2), qRgb(255, 255, 255));
    grid->SelectRow(1);
    const COLORREF highlight = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
    EXPECT_EQ(PixelOfRow(*grid, 1), qRgb(gdi::GetRValue(highlight), gdi::GetGValue(highlight), gdi::GetBValue(highlight)));
    // The grid lines close every cell at its right and bottom edge.
    const QRect cell = grid->CellRect(2, 1);
    EXPECT_EQ(grid->grab().toImage().pixel(cell.right(), cell.center().y()), qRgb(192, 192, 192));
}

TEST_F(GridWndTest, CellsPaintWithTheGridsPaletteSelected)
{
    // Even rows ask for entry 1 of whatever palette the cell is painted with.
    class PaletteGrid : public StyledGrid {
    protected:
        void GetStyleRowCol(long row, int col, CellStyle& style) override
        {
            StyledGrid::GetStyleRowCol(row, col, style);
            if (row > 0 && row % 2 == 0) style.interior = gdi::PALETTEINDEX(1);
        }
    };
    gdi::LOGPALETTE entries;
    entries.palPalEntry = {{200, 0, 0, 0}, {10, 20, 30, 0}};
    gdi::CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(entries));

    PaletteGrid grid;
    grid.SetColCount(1);
    grid.SetRowHeight(kRowHeight);
    grid.resize(100, 5 * kRowHeight);
    grid.SetRowCount(3);
    grid.show();
    // Without a palette an index has no colour: black.
    EXPECT_EQ(PixelOfRow(grid, 2), qRgb(0, 0, 0));
    grid.SetPalette(palette);
    EXPECT_EQ(grid.GetPalette(), static_cast<gdi::HPALETTE>(palette));
    EXPECT_EQ(PixelOfRow(grid, 2), qRgb(10, 20, 30));
    EXPECT_EQ(PixelOfRow(grid, 1), qRgb(0, 128, 0));
    grid.SetPalette(nullptr);
    EXPECT_EQ(PixelOfRow(grid, 2), qRgb(0, 0, 0));
}

TEST_F(GridWndTest, MouseSelectsWholeRowsButNotFromTheHeaderRow)
{
    struct Case {
        SelectionMode mode;
        std::vector<std::pair<long, Qt::KeyboardModifiers>> clicks;
        std::vector<long> selected;
    } cases[] = {
        {SelectionMode::SingleRow, {{2, {}}, {3, Qt::ControlModifier}}, {3}},
        {SelectionMode::MultipleRows, {{2, {}}, {4, Qt::ControlModifier}, {1, Qt::ControlModifier}}, {2, 4, 1}},
        {SelectionMode::MultipleRows, {{2, {}}, {4, {}}}, {4}},
        {SelectionMode::MultipleRows, {{2, {}}, {0, {}}}, {2}},
        {SelectionMode::None, {{2, {}}}, {}},
    };
    for (const Case& c : cases) {
        auto grid = MakeGrid(5, 100);
        grid->SetSelectionMode(c.mode);
        for (const auto& [row, modifiers] : c.clicks)
            ClickCell(*grid, row, 2, Qt::LeftButton, modifiers);
        EXPECT_EQ(grid->GetSelectedRows(), c.selected);
    }
}

TEST_F(GridWndTest, RightAndDoubleClicksReachTheWindowWithTheirCell)
{
    auto grid = MakeGrid(5, 100);
    ClickCell(*grid, 3, 2, Qt::RightButton);
    ClickCell(*grid, 4, 1, Qt::LeftButton, {}, true);
    EXPECT_EQ(grid->rightClicks, (std::vector<std::pair<long, int>>{{3, 2}}));
    EXPECT_EQ(grid->doubleClicks, (std::vector<std::pair<long, int>>{{4, 1}}));
    EXPECT_EQ(grid->HitTest(grid->CellRect(0, 2).center()), (std::pair<long, int>{0, 2}));
}

// A grid of 30 one-column rows, five of them on a page, above a line edit
// in `dialog`, shown and active.
void ShowGridAboveEdit(QDialog& dialog, StyledGrid*& grid, QLineEdit*& edit)
{
    grid = new StyledGrid(&dialog);
    edit = new QLineEdit(&dialog);
    grid->SetColCount(1);
    grid->SetRowHeight(kRowHeight);
    grid->SetRowCount(30);
    grid->setGeometry(0, 0, 200, kRowHeight + 100);
    edit->setGeometry(0, 200, 100, 20);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

TEST_F(GridWndTest, ArrowsMoveTheSelectionAndOtherKeysLeaveTheGrid)
{
    QDialog dialog;
    StyledGrid* grid = nullptr;
    QLineEdit* next = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowGridAboveEdit(dialog, grid, next));
    grid->setFocus();
    ClickCell(*grid, 2, 1);
    QTest::keyClick(&grid->View(), Qt::Key_Down);
    QTest::keyClick(&grid->View(), Qt::Key_Down);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{4});
    QTest::keyClick(&grid->View(), Qt::Key_PageDown);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{9});
    QTest::keyClick(&grid->View(), Qt::Key_End);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{30});
    EXPECT_EQ(grid->GetTopRow(), 26);
    EXPECT_TRUE(grid->HasGridFocus());
    QTest::keyClick(&grid->View(), Qt::Key_Tab);
    EXPECT_FALSE(grid->HasGridFocus());
    EXPECT_TRUE(next->hasFocus());
}

// A click on a cell or on the header row takes the focus into the grid; a
// click on the grid's own scroll bar scrolls it and leaves the focus (and the
// selection) where they were.
TEST_F(GridWndTest, AClickTakesTheFocusOnTheCellsNotOnTheScrollBar)
{
    QDialog dialog;
    StyledGrid* grid = nullptr;
    QLineEdit* other = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowGridAboveEdit(dialog, grid, other));
    auto* bar = static_cast<QAbstractScrollArea&>(grid->View()).verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const struct {
        const char* name;
        std::function<void()> click;
        bool focused;
    } cases[] = {
        {"cell", [&] { ClickCell(*grid, 2, 1); }, true},
        {"header", [&] { ClickCell(*grid, 0, 1); }, true},
        {"scroll arrow", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SelectRow(1);
        grid->SetTopRow(1);
        other->setFocus();
        c.click();
        EXPECT_EQ(grid->HasGridFocus(), c.focused);
        EXPECT_EQ(other->hasFocus(), !c.focused);
        if (!c.focused) {
            EXPECT_EQ(grid->GetTopRow(), 2);
            EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{1});
        }
    }
}

// A window that answers the focus by selecting and showing a row of its own
// (as a list that restores its remembered row does).
class RestoringGrid : public StyledGrid {
public:
    using StyledGrid::StyledGrid;
    long restored = 1;
    bool empties = false;

protected:
    void OnGridFocus(bool gained) override
    {
        if (!gained) return;
        if (empties) SetRowCount(0);
        SelectRow(restored);
        ScrollRowIntoView(restored);
    }
};

// A click on a row of a scrolled grid without the focus selects the row
// under the pointer and leaves the rows where they were, whatever the window
// does when the focus comes; rows that went meanwhile are not selected.
TEST_F(GridWndTest, AClickSelectsTheRowUnderThePointerWhateverTheFocusBrings)
{
    const struct {
        const char* name;
        long restored;
        bool empties;
        long selected; // 0: none
    } cases[] = {
        {"the window shows its first row", 1, false, 24},
        {"the window shows a row below", 29, false, 24},
        {"the window empties the grid", 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        auto* grid = new RestoringGrid(&dialog);
        auto* other = new QLineEdit(&dialog);
        grid->SetColCount(1);
        grid->SetRowHeight(kRowHeight);
        grid->SetRowCount(30);
        grid->setGeometry(0, 0, 200, kRowHeight + 100);
        other->setGeometry(0, 200, 100, 20);
        grid->restored = c.restored;
        grid->empties = c.empties;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        other->setFocus();
        grid->SetTopRow(22);
        ClickCell(*grid, 24, 1);
        EXPECT_TRUE(grid->HasGridFocus());
        EXPECT_EQ(grid->GetSelectedRows(), c.selected ? std::vector<long>{c.selected} : std::vector<long>{});
        if (!c.empties) {
            EXPECT_EQ(grid->GetTopRow(), 22);
        }
    }
}

// The focus is seen wherever it is: a grid with the focus and no selected
// row in sight (no rows, none selected, or the selected row scrolled away)
// frames its row area with a dotted line; a selected row in sight shows
// the focus by its colour, and a grid without the focus has no frame.
TEST_F(GridWndTest, TheFocusIsSeenWhereverItIs)
{
    QDialog dialog;
    StyledGrid* grid = nullptr;
    QLineEdit* other = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowGridAboveEdit(dialog, grid, other));
    QWidget* viewport = grid->View().findChild<QWidget*>("qt_scrollarea_viewport");
    ASSERT_NE(viewport, nullptr);
    const QRgb ink = viewport->palette().color(QPalette::WindowText).rgb();
    // Whether the viewport's left edge is dotted with the ink.
    const auto framed = [&] {
        const QImage image = viewport->grab().toImage();
        int dots = 0;
        for (int y = 2; y < image.height() - 2; ++y) dots += image.pixel(0, y) == ink ? 1 : 0;
        return dots > image.height() / 4;
    };
    const struct {
        const char* name;
        long rows;
        long selected; // 0: none
        long top;
        bool focused;
        bool frame;
    } cases[] = {
        {"an empty grid with the focus", 0, 0, 1, true, true},
        {"rows, none selected", 30, 0, 1, true, true},
        {"the selected row scrolled away", 30, 2, 20, true, true},
        {"the selected row in sight", 30, 2, 1, true, false},
        {"an empty grid without the focus", 0, 0, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        other->setFocus();
        grid->ClearSelection(true);
        grid->SetRowCount(c.rows);
        if (c.selected) grid->SelectRow(c.selected);
        grid->SetTopRow(c.top);
        if (c.focused) grid->View().setFocus();
        QApplication::processEvents();
        ASSERT_EQ(grid->HasGridFocus(), c.focused);
        EXPECT_EQ(framed(), c.frame);
    }
}

// Where the thumb of a horizontal scroll bar is drawn: the one stretch of
// its shaft (between the arrow buttons) painted as a solid box, as [left,
// right) in the bar; nothing when no such stretch or more than one shows.
struct DrawnThumb {
    int shaftLeft = 0, shaftRight = 0;
    std::optional<std::pair<int, int>> thumb;
};

DrawnThumb ThumbOf(QScrollBar& bar)
{
    const QImage image = bar.grab().toImage();
    const int y = image.height() / 2;
    DrawnThumb drawn{bar.height(), bar.width() - bar.height(), std::nullopt};
    std::vector<std::pair<int, int>> boxes;
    for (int x = drawn.shaftLeft; x < drawn.shaftRight;) {
        int end = x + 1;
        while (end < drawn.shaftRight && image.pixel(end, y) == image.pixel(x, y)) ++end;
        if (end - x >= 4) boxes.emplace_back(x, end);
        x = end;
    }
    if (boxes.size() == 1) drawn.thumb = boxes.front();
    return drawn;
}

// The columns wider than the grid scroll by the horizontal bar's arrows, its
// shaft, its thumb and the left and right keys; wherever the columns stand,
// the thumb is drawn at the same place along its shaft (left at the first
// columns, right at the last), and only the thumb reads as a box on the shaft.
TEST_F(GridWndTest, TheHorizontalBarsThumbStandsWhereTheColumnsShown)
{
    QDialog dialog;
    auto* grid = new StyledGrid(&dialog);
    grid->SetColCount(4);
    for (int col = 1; col <= 4; ++col) grid->SetColWidth(col, 150);
    grid->SetRowHeight(kRowHeight);
    grid->UseExternalScrollBar(true);
    grid->SetRowCount(30);
    grid->setGeometry(0, 0, 300, 200);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QScrollBar& bar = *static_cast<QAbstractScrollArea&>(grid->View()).horizontalScrollBar();
    ASSERT_TRUE(bar.isVisible());
    ASSERT_GT(bar.maximum(), 0);
    // How far the columns are scrolled, as a share of how far they can be.
    auto shown = [&] { return double(-grid->CellRect(1, 1).left()) / bar.maximum(); };
    // Pressed on the thumb, moved to `x` along the bar and let go there.
    auto dragThumb = [&](int x) {
        const DrawnThumb drawn = ThumbOf(bar);
        ASSERT_TRUE(drawn.thumb);
        const QPoint from((drawn.thumb->first + drawn.thumb->second) / 2, bar.height() / 2);
        QTest::mousePress(&bar, Qt::LeftButton, {}, from);
        const QPoint to(x, from.y());
        QMouseEvent move(QEvent::MouseMove, QPointF(to), bar.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, to);
    };
    const struct {
        const char* name;
        std::function<void()> act;
        int moves; // +1: to the right, -1: to the left, 0: nowhere
    } steps[] = {
        {"start", [] {}, 0},
        {"right arrow", [&] { QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 4, bar.height() / 2)); }, +1},
        {"right key", [&] { QTest::keyClick(&grid->View(), Qt::Key_Right); }, +1},
        {"shaft right of the thumb", [&] { QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - bar.height() - 2, bar.height() / 2)); }, +1},
        {"left key", [&] { QTest::keyClick(&grid->View(), Qt::Key_Left); }, -1},
        {"thumb dragged to the right end", [&] { dragThumb(bar.width() - 1); }, +1},
        {"left arrow", [&] { QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(4, bar.height() / 2)); }, -1},
        {"thumb dragged to the left end", [&] { dragThumb(0); }, -1},
    };
    double before = shown();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QApplication::processEvents();
        const double now = shown();
        EXPECT_EQ(now > before ? 1 : now < before ? -1 : 0, step.moves) << before << " -> " << now;
        before = now;
        const DrawnThumb drawn = ThumbOf(bar);
        ASSERT_TRUE(drawn.thumb) << "the shaft shows no single thumb";
        const auto [left, right] = *drawn.thumb;
        const int room = (drawn.shaftRight - drawn.shaftLeft) - (right - left);
        ASSERT_GT(room, 0);
        EXPECT_NEAR(double(left - drawn.shaftLeft) / room, now, 0.05) << left << ".." << right;
    }
    EXPECT_EQ(shown(), 0.0);
}

TEST_F(GridWndTest, EnterGoesToTheDialog)
{
    QDialog dialog;
    auto* grid = new StyledGrid(&dialog);
    grid->SetColCount(1);
    grid->SetRowCount(3);
    grid->setGeometry(0, 0, 200, 100);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setGeometry(0, 150, 60, 20);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    grid->setFocus();
    QTest::keyClick(&grid->View(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(GridWndTest, RowsOfARecordSetFillItsBoundBuffer)
{
    platform::db::testing::TempDir dir;
    auto connection = platform::db::Connection::create();
    connection->open(platform::db::testing::makeDatabase(
        dir, "CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT); INSERT INTO T (Name) VALUES ('a'), ('b'), ('c');"));
    auto set = platform::db::Recordset::create();
    set->open("SELECT Id, Name FROM T ORDER BY Id", connection, platform::db::CursorType::Static,
              platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    std::int32_t id = 0;
    std::string name;
    platform::db::RecordBinding binding;
    binding.bind(1, id).bind(2, name, 10);
    set->bind(binding);

    auto grid = MakeGrid(0, 100);
    grid->SetRecordset(set);
    EXPECT_EQ(grid->GetRowCount(), 3);
    ASSERT_TRUE(grid->MoveToRow(3));
    EXPECT_EQ(name, "c");
    EXPECT_FALSE(grid->MoveToRow(4));
    grid->SetRecordset(nullptr);
    EXPECT_EQ(grid->GetRowCount(), 0);
}

TEST_F(GridWndTest, LockedDrawingInvalidatesNothing)
{
    auto grid = MakeGrid(5, 100);
    grid->LockUpdate(true);
    grid->LockUpdate(true);
    grid->LockUpdate(false);
    EXPECT_TRUE(grid->IsLocked());
    grid->LockUpdate(false);
    EXPECT_FALSE(grid->IsLocked());
    EXPECT_FALSE(grid->IsDrawing());
}

} // namespace
