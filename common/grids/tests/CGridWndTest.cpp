// The program's grid base offscreen: selection colours on grabbed images,
// notifications to the parent, the context menu, the scroll host and keys.
#include "common/grids/CGridWnd.h"

#include "app/shell/tests/SchemeRgb.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CWndPelScrollHost.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/NotifyRecorder.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"
#include "app/shell/tests/ControlsRegisteredFirst.h"
#include "app/shell/tests/WidgetApplicationFirst.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::ui::NotifyHeader;

// A parent that records notifications and the commands posted to it.
class Parent : public platform::ui::NotifyRecorder {
public:
    std::vector<platform::ui::WPARAM> commands;

protected:
    // Window messages end here whatever their number, but only the grid's command message is
    // recorded, by its WPARAM. Other events go on to the recorder.
    bool event(QEvent* e) override
    {
        if (e->type() == platform::ui::WindowMessageEvent::EventType()) {
            auto* message = static_cast<platform::ui::WindowMessageEvent*>(e);
            if (message->Message() == CGridWnd::kCommandMessage) commands.push_back(message->WParam());
            return true;
        }
        return NotifyRecorder::event(e);
    }
};

// A grid whose context menu answers a fixed command instead of opening.
class TestGrid : public CGridWnd {
public:
    using CGridWnd::CGridWnd;
    unsigned answer = 0;
    int menusOpened = 0;

protected:
    // Stands in for the user's choice: `answer` is returned as the chosen command, and the count
    // tells whether a menu would have opened at all. No real menu runs, so the test does not wait
    // for input.
    unsigned TrackContextMenu(QMenu&, const QPoint&) override
    {
        ++menusOpened;
        return answer;
    }
};

class CGridWndTest : public ::testing::Test, protected WidgetApplicationFirst, protected ControlsRegisteredFirst {
protected:
    void SetUp() override
    {
        parent.resize(400, 400);
        // The parent widget owns the grid and the line edit and deletes them with itself; the raw
        // pointers in the fixture only refer to them.
        grid = new TestGrid(&parent);
        grid->SetDlgCtrlID(1234);
        grid->SetupGrid();
        grid->SetColCount(2);
        grid->SetRowHeight(20);
        grid->SetRowCount(30);
        grid->setGeometry(0, 0, 200, 20 + 110);
        // A second place for the focus, lying below the grid, which ends at y = 130.
        other = new QLineEdit(&parent);
        other->setGeometry(0, 300, 100, 20);
        parent.show();
        parent.activateWindow();
        // Keyboard focus in Qt depends on an active window, so the focus tests could not work
        // before this. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    }

    // Grabs the grid anew on each call, so the colour reflects the focus and selection of that
    // moment. The pixel lies just inside the cell's left edge, on its background.
    QRgb Interior(long row)
    {
        const QRect cell = grid->CellRect(row, 1);
        return grid->grab().toImage().pixel(cell.left() + 1, cell.center().y());
    }
    void Click(long row, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        platform::grid::grid_testing::ClickCell(*grid, row, 1, button, modifiers);
    }
    // The codes of the notifications recorded since the last Clear(), oldest first; on the way it
    // checks that each carries the grid's control id from SetUp. Reading them does not clear the
    // record.
    std::vector<unsigned> Codes() const
    {
        std::vector<unsigned> codes;
        for (const NotifyHeader& h : parent.Notifications()) {
            EXPECT_EQ(h.idFrom, 1234u);
            codes.push_back(h.code);
        }
        return codes;
    }

    Parent parent;
    TestGrid* grid = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(CGridWndTest, SelectedRowsShowTheFocusColours)
{
    grid->SelectRow(2);
    grid->setFocus();
    EXPECT_EQ(Interior(2), SchemeRgb(COrvScheme::CLR_GRID_SELECT_ACTIVE));
    EXPECT_EQ(Interior(3), qRgb(255, 255, 255));
    other->setFocus();
    EXPECT_EQ(Interior(2), SchemeRgb(COrvScheme::CLR_GRID_SELECT_INACTIVE));
    // Row 0 is the column header; data rows start at 1.
    const QRect header = grid->CellRect(0, 1);
    EXPECT_EQ(grid->grab().toImage().pixel(header.left() + 1, header.center().y()),
              SchemeRgb(COrvScheme::CLR_GRID_COLUMN_HEADER));
    // Focus changes reach the parent.
    EXPECT_EQ(Codes(), (std::vector<unsigned>{platform::ui::NM_SETFOCUS, platform::ui::NM_KILLFOCUS}));
}

TEST_F(CGridWndTest, ClicksSelectNotifyAndCtrlClickRemovesARow)
{
    // In this mode Ctrl adds or removes single rows: the clicks take the selection from 2 to 2 and
    // 4, then to 4 alone. The click on row 0, the header, then leaves it alone.
    grid->SetSelectionMode(2);
    Click(2);
    Click(4, Qt::ControlModifier);
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{4});
    Click(0);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{4});
    // Drops the notifications of the earlier clicks, so that the codes read below come from the
    // double click alone.
    parent.Clear();
    platform::grid::grid_testing::ClickCell(*grid, 5, 1, Qt::LeftButton, {}, true);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{5});
    // Looks at the last code only, as the clicking itself may send other notifications before it.
    EXPECT_EQ(Codes().back(), CGridWnd::kNotifyDblClick);
}

TEST_F(CGridWndTest, RightClickSelectsAnUnselectedRowAndPostsTheCommand)
{
    auto menu = std::make_unique<platform::ui::OwnerDrawMenu>();
    menu->AddSubMenu("Grid")->addAction("Edit");
    grid->SetContextMenu(std::move(menu), nullptr);
    ASSERT_NE(grid->GetContextSubMenu(), nullptr);
    grid->SetSelectionMode(2);
    // The command TrackContextMenu will report as chosen; it should come back unchanged as the
    // WPARAM of the message to the parent.
    grid->answer = 0x8001;
    Click(2);
    Click(3, Qt::ControlModifier);

    Click(3, {}, Qt::RightButton); // one of the selected rows: the selection stays
    EXPECT_EQ(grid->GetSelectedRows(), (std::vector<long>{2, 3}));
    Click(5, {}, Qt::RightButton); // an unselected row: only it
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{5});
    // The command is posted, not sent, so it reaches the parent only when events are processed.
    // Two right clicks give two commands.
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.commands, (std::vector<platform::ui::WPARAM>{0x8001, 0x8001}));
    EXPECT_EQ(grid->menusOpened, 2);

    // Without a menu a right click opens nothing, so the count stays at 2.
    grid->SetContextMenu(nullptr, nullptr);
    Click(4, {}, Qt::RightButton);
    EXPECT_EQ(grid->menusOpened, 2);
    EXPECT_EQ(grid->GetContextSubMenu(), nullptr);
}

TEST_F(CGridWndTest, TheScrollHostFollowsTheGridAndScrollsIt)
{
    CWndPelScrollHost* host = grid->GetScrollHost();
    ASSERT_NE(host, nullptr);
    // The host takes a strip of kScrollHostWidth at the right edge over the grid's full height of
    // 130, beside the header too.
    EXPECT_EQ(host->geometry(), QRect(200 - CGridWnd::kScrollHostWidth, 0, CGridWnd::kScrollHostWidth, 130));
    CPelScroll* bar = host->GetScrollBar();
    EXPECT_EQ(bar->GetScrollType(), CGridWnd::kVerticalScroll);

    // The host reports the bar's moves to the grid by its id and the position.
    const auto moved = [&](long position) {
        // SendMessage returns after the grid has handled the message, so the top row can be
        // checked straight after it.
        platform::ui::SendMessage(platform::ui::WindowHandle(grid), CWndPelScrollHost::c_MsgScroll,
                                  CGridWnd::kScrollHostId, static_cast<platform::ui::LPARAM>(position));
    };
    // The bottom position is the last top row that still fills the page. Without frozen rows 110 /
    // 20 gives 5 whole rows and 30 - 5 + 1 = 26. Two frozen rows take 40 pixels, the remaining 70
    // hold 3 whole rows, and 30 - 3 + 1 = 28.
    struct Case {
        long frozen;
        long top, bottom, page;
    } cases[] = {
        // 5 whole rows (and part of a sixth) fit below the header.
        {0, 1, 26, 5},
        // Two frozen rows leave room for 3 whole rows that scroll, from row 3.
        {2, 3, 28, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frozen);
        grid->SetFrozenRows(c.frozen);
        // Undoes the scrolling of the case before. With two frozen rows, row 1 cannot be the top
        // of the scrolling part, so the grid settles on row 3, the first that scrolls.
        grid->SetTopRow(1);
        EXPECT_EQ(bar->GetTopPosition(), c.top);
        EXPECT_EQ(bar->GetBottomPosition(), c.bottom);
        EXPECT_EQ(bar->GetScrollLineChange(), 1);
        EXPECT_EQ(bar->GetScrollPageChange(), c.page);
        EXPECT_EQ(bar->GetScrollPosition(), c.top);
        EXPECT_EQ(grid->GetTopRow(), c.top);
        moved(10);
        EXPECT_EQ(grid->GetTopRow(), 10);
        moved(4);
        EXPECT_EQ(grid->GetTopRow(), 4);
        // The other direction: the grid scrolls itself from row 4 to 6 and the bar has to follow.
        grid->ScrollRows(2);
        EXPECT_EQ(bar->GetScrollPosition(), 6);
    }

    // With the host gone, its strip returns to the cells: the grid area is the full 200 wide
    // again.
    grid->EnableScrollHost(false);
    EXPECT_EQ(grid->GetScrollHost(), nullptr);
    EXPECT_EQ(grid->GetGridArea().width(), 200);
}

TEST_F(CGridWndTest, ThePaletteReachesTheScrollBarAndTheAmbientsOfHostedControls)
{
    platform::gdi::LOGPALETTE entries;
    entries.palPalEntry = {{1, 2, 3, 0}};
    platform::gdi::CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(entries));
    grid->SetPalette(palette);
    EXPECT_EQ(grid->GetPalette(), static_cast<platform::gdi::HPALETTE>(palette));
    // The palette handle as a plain number, the form in which both the scroll bar and the VT_I4
    // ambient property give it out.
    const auto number = static_cast<LONG>(platform::ui::HandleNumber(palette));
    EXPECT_EQ(grid->GetScrollHost()->GetScrollBar()->GetPalette(), number);

    struct Case {
        DISPID id;
        bool known;
        VARTYPE type;
        LONG value; // for VT_I4
    } cases[] = {
        {platform::ui::DISPID_AMBIENT_PALETTE, true, VT_I4, number},
        {platform::ui::DISPID_AMBIENT_LOCALEID, true, VT_I4, 0},
        {platform::ui::DISPID_AMBIENT_FONT, true, VT_DISPATCH, 0},
        {platform::ui::DISPID_AMBIENT_BACKCOLOR, false, VT_EMPTY, 0},
    };
    for (const Case& c : cases) {
        // A new Variant for each case starts as VT_EMPTY, so the unknown property shows that the
        // grid leaves the output untouched when it answers false.
        platform::com::Variant value;
        EXPECT_EQ(grid->AmbientProperty(c.id, &value), c.known) << c.id;
        EXPECT_EQ(value.vt, c.type) << c.id;
        if (c.type == VT_I4) {
            EXPECT_EQ(value.lVal, c.value) << c.id;
        }
    }
    // The grid is the ambient source its hosted controls find first.
    QWidget* site = grid->GetScrollHost();
    while (site && !dynamic_cast<platform::ui::AmbientSource*>(site)) site = site->parentWidget();
    // The walk starts at the scroll host and climbs through the parents to the first ambient
    // source, which has to be the grid itself rather than a window above it.
    EXPECT_EQ(site, grid);
}

TEST_F(CGridWndTest, ArrowsStayInTheGridTabLeavesIt)
{
    grid->setFocus();
    grid->SelectRow(1);
    // Keys go to the grid's inner view, so the test asks HasGridFocus() about the grid as a whole.
    QTest::keyClick(&grid->View(), Qt::Key_Down);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<long>{2});
    EXPECT_TRUE(grid->HasGridFocus());
    QTest::keyClick(&grid->View(), Qt::Key_Tab);
    // Qt's tab order follows creation by default, and the line edit was made after the grid, so
    // Tab leads there.
    EXPECT_TRUE(other->hasFocus());
}

} // namespace
