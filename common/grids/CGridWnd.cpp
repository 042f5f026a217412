#include "common/grids/CGridWnd.h"

#include "VelUtilities/COrvMenuPlugIn.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CWndPelScrollHost.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/IdlePass.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>


using platform::grid::CellStyle;
using platform::grid::SelectionMode;

namespace {

// Scheme colours are drawn palette-relative: the same RGB value on a true-colour surface.
COLORREF Scheme(COrvScheme::E_COLOR color) { return COrvScheme::GetPalRGBColor(color); }

} // namespace

CGridWnd::CGridWnd(QWidget* parent) : GridWnd(parent) {}

CGridWnd::~CGridWnd() = default;

void CGridWnd::SetupGrid()
{
    LockUpdate(true);
    SetSelectionMode(1);
    platform::gdi::LOGFONT font;
    COrvScheme::CreateLogFont(font, nullptr, COrvScheme::FNT_GRID, 0, 400, false, false, false, 0, 0, 0);
    SetStandardFont(font);
    EnableScrollHost(true);
    SetColor(ROW_HEADER, Scheme(COrvScheme::CLR_SHEET_BACK));
    SetColor(COL_HEADER, Scheme(COrvScheme::CLR_GRID_COLUMN_HEADER));
    SetColor(GRID_LINES, Scheme(COrvScheme::CLR_GRID_LINES_LIGHT));
    SetColor(SCROLL_BAR_BACK, Scheme(COrvScheme::CLR_SHEET_BACK));
    LockUpdate(false);
    Redraw();
}

void CGridWnd::ClearSelection(bool redraw) { GridWnd::ClearSelection(redraw); }

long CGridWnd::GetRowsPerPage(bool wholeOnly) { return RowsPerPage(wholeOnly); }

long CGridWnd::GetLastTopRow() { return LastTopRow(); }

long CGridWnd::FillPage() { return GridWnd::FillPage(); }

void CGridWnd::SelectRow(long row)
{
    ClearSelection(true);
    GridWnd::SelectRow(row);
    SetCurrentCell(row, std::max(1, GetCurrentCol()));
    ScrollRowIntoView(row);
}

void CGridWnd::RedrawSelectedRows()
{
    const auto& rows = GetSelectedRows();
    if (rows.empty()) return;
    const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
    InvalidateRows(*low, *high);
}

void CGridWnd::StretchLastColumn()
{
    if (!stretchLastColumn_ || GetColCount() == 0) return;
    // The header column lies outside the width the columns fit in.
    int others = 0;
    for (int col = 1; col < GetColCount(); ++col) others += GetColWidth(col);
    SetColWidth(GetColCount(), std::max({0, ColumnsFitWidth() - others, HeaderTextWidth(GetColCount())}));
}

int CGridWnd::HeaderTextWidth(int col)
{
    constexpr int kRoom = 8;
    platform::grid::CellStyle style;
    GetStyleRowCol(0, col, style);
    if (style.value.empty()) return 0;
    platform::gdi::CDC screen;
    if (!screen.CreateIC(platform::gdi::ScreenDeviceCaps())) return 0;
    const platform::gdi::HFONT before = screen.SelectObject(style.font ? style.font : GetStandardFont());
    int width = 0;
    // A title of several lines needs its widest.
    std::size_t start = 0;
    while (start <= style.value.size()) {
        const std::size_t end = std::min(style.value.find('\n', start), style.value.size());
        width = std::max(width, static_cast<int>(screen.GetTextExtent(std::string_view(style.value).substr(start, end - start)).cx));
        start = end + 1;
    }
    screen.SelectObject(before);
    return width + kRoom;
}

void CGridWnd::SetColor(int item, COLORREF color)
{
    color |= 0x02000000u;
    switch (item) {
    case GRID_LINES: SetGridLineColor(color); break;
    case ROW_HEADER: rowHeader_ = color; break;
    case COL_HEADER: colHeader_ = color; break;
    case SCROLL_BAR_BACK:
        if (!scrollHost_) return;
        scrollBack_ = color;
        {
            const QColor back(platform::gdi::GetRValue(color), platform::gdi::GetGValue(color),
                              platform::gdi::GetBValue(color));
            QPalette palette = scrollHost_->GetScrollBar()->palette();
            palette.setColor(QPalette::Window, back);
            scrollHost_->GetScrollBar()->setPalette(palette);
            // The grid's own horizontal bar shows its shaft in the same colour.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(&View())) {
                QPalette horizontal = area->horizontalScrollBar()->palette();
                horizontal.setColor(QPalette::Window, back);
                area->horizontalScrollBar()->setPalette(horizontal);
            }
        }
        break;
    default: return;
    }
    Redraw();
}

COLORREF CGridWnd::GetColor(int item) const
{
    switch (item) {
    case GRID_LINES: return GetGridLineColor();
    case ROW_HEADER: return rowHeader_;
    case COL_HEADER: return colHeader_;
    case SCROLL_BAR_BACK: return scrollBack_;
    default: return 0;
    }
}

void CGridWnd::SetSelectionMode(int mode)
{
    GridWnd::SetSelectionMode(static_cast<SelectionMode>(std::clamp(mode, 0, 2)));
}

void CGridWnd::SetPalette(platform::gdi::HPALETTE palette)
{
    uiHelper_.SetPalette(palette);
    if (scrollHost_) scrollHost_->GetScrollBar()->SetPalette(static_cast<LONG>(platform::ui::HandleNumber(palette)));
    if (menuPlugIn_) menuPlugIn_->SetPalette(palette);
    GridWnd::SetPalette(palette);
}

void CGridWnd::SetContextMenu(std::unique_ptr<platform::ui::OwnerDrawMenu> menu,
                              const platform::locale::SatelliteBundle* module)
{
    contextMenu_.reset();
    menuPlugIn_.reset();
    if (!menu) return;
    contextMenu_ = std::move(menu);
    menuPlugIn_ = std::make_unique<COrvMenuPlugIn>(module, GetPalette());
    menuPlugIn_->Attach(*contextMenu_);
}

QMenu* CGridWnd::GetContextSubMenu() const
{
    if (!contextMenu_) return nullptr;
    for (QAction* action : contextMenu_->actions())
        if (action->menu()) return action->menu();
    return nullptr;
}

void CGridWnd::EnableScrollHost(bool on)
{
    if (on && !scrollHost_) {
        scrollHost_ = std::make_unique<CWndPelScrollHost>();
        if (scrollHost_->Create(this, platform::gdi::RECT{0, 0, kScrollHostWidth, 0}, kScrollHostId)) {
            CPelScroll* bar = scrollHost_->GetScrollBar();
            bar->SetScrollType(kVerticalScroll);
            // The grid follows the bar when the thumb is let go, not while it is dragged.
            bar->SetTrackThumb(false);
            // The bar is no tab stop: Tab leaves the grid for the dialog's next control.
            scrollHost_->setFocusPolicy(Qt::NoFocus);
            for (QWidget* child : scrollHost_->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
            UseExternalScrollBar(true);
        } else {
            // Without the scroll bar control the grid keeps its own bar.
            scrollHost_.reset();
        }
    } else if (!on && scrollHost_) {
        scrollHost_.reset();
        UseExternalScrollBar(false);
    }
    LayoutGridArea();
    Redraw();
}

void CGridWnd::GetStyleRowCol(long row, int col, CellStyle& style)
{
    GridWnd::GetStyleRowCol(row, col, style);
    style.readOnly = true;
    if (row == 0) {
        style.interior = colHeader_;
        return;
    }
    if (col == 0) {
        style.interior = rowHeader_;
        return;
    }
    style.ellipsis = true;
    style.interior = platform::gdi::GetSysColor(platform::gdi::COLOR_WINDOW);
    style.textColor = platform::gdi::GetSysColor(platform::gdi::COLOR_WINDOWTEXT);
    if (IsRowSelected(row)) {
        style.interior = Scheme(HasGridFocus() ? COrvScheme::CLR_GRID_SELECT_ACTIVE : COrvScheme::CLR_GRID_SELECT_INACTIVE);
        style.textColor = Scheme(COrvScheme::CLR_GRID_SELECT_TEXT);
    }
}

bool CGridWnd::MaySelectionStart(long row, int col) { return row != 0 && GridWnd::MaySelectionStart(row, col); }

bool CGridWnd::OnLButtonHitRowCol(long row, int col, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier) || !IsRowSelected(row)) return false;
    DeselectRow(row);
    OnSelectionChanged();
    return true;
}

void CGridWnd::OnRButtonClickedRowCol(long row, int col, const QPoint& globalPos)
{
    QMenu* menu = GetContextSubMenu();
    if (row <= 0 || !menu) return;
    if (!IsRowSelected(row)) {
        ClearSelection(true);
        GridWnd::SelectRow(row);
        OnSelectionChanged();
    }
    // The window's items follow the new selection before the menu shows them.
    platform::ui::RunIdlePass(this);
    if (const unsigned command = TrackContextMenu(*menu, globalPos); command != 0 && parentWidget())
        platform::ui::PostMessage(platform::ui::WindowHandle(parentWidget()), kCommandMessage, command, 0);
}

unsigned CGridWnd::TrackContextMenu(QMenu& menu, const QPoint& globalPos)
{
    QAction* chosen = menu.exec(globalPos);
    return chosen ? platform::ui::CommandId(chosen) : 0;
}

void CGridWnd::OnLButtonDblClkRowCol(long row, int col)
{
    if (row <= 0) return;
    ClearSelection(true);
    GridWnd::SelectRow(row);
    platform::ui::NotifyParent(this, id_, kNotifyDblClick);
}

void CGridWnd::OnSelectionChanged() { platform::ui::NotifyParent(this, id_, kNotifySelChanged); }

void CGridWnd::OnGridFocus(bool gained)
{
    // The selected rows' colour follows the focus.
    RedrawSelectedRows();
    platform::ui::NotifyParent(this, id_, gained ? platform::ui::NM_SETFOCUS : platform::ui::NM_KILLFOCUS);
}

void CGridWnd::OnScrollChanged()
{
    if (inScrollUpdate_) return;
    inScrollUpdate_ = true;
    // The grid's own vertical bar comes and goes with the rows: the last column follows.
    StretchLastColumn();
    GridWnd::FillPage();
    UpdateScrollBar();
    inScrollUpdate_ = false;
    Redraw();
}

void CGridWnd::UpdateScrollBar()
{
    if (!scrollHost_) return;
    const QRect area = GetGridArea();
    scrollHost_->setGeometry(area.right() + 1, area.top(), kScrollHostWidth, area.height());
    scrollHost_->show();
    CPelScroll* bar = scrollHost_->GetScrollBar();
    // The bar runs from the first row that scrolls, below the frozen rows.
    // The position is remembered first, so the bar's answer to it scrolls nothing.
    lastScrollPos_ = GetTopRow();
    bar->SetTopPosition(FirstScrollRow());
    bar->SetBottomPosition(std::max(1L, GetLastTopRow()));
    bar->SetScrollLineChange(1);
    bar->SetScrollPageChange(std::max(1L, GetRowsPerPage(true)));
    bar->SetScrollPosition(lastScrollPos_);
    scrollHost_->update();
}

void CGridWnd::OnScrollHostMoved(long position)
{
    if (position != lastScrollPos_) ScrollRows(position - lastScrollPos_);
    lastScrollPos_ = position;
}

void CGridWnd::LayoutGridArea()
{
    QRect area = rect();
    if (scrollHost_) area.setWidth(std::max(0, area.width() - kScrollHostWidth));
    SetGridArea(area);
    StretchLastColumn();
    UpdateScrollBar();
}

void CGridWnd::resizeEvent(QResizeEvent* event)
{
    GridWnd::resizeEvent(event);
    LayoutGridArea();
}

bool CGridWnd::event(QEvent* event)
{
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CWndPelScrollHost::c_MsgScroll && message->WParam() == kScrollHostId) {
            OnScrollHostMoved(static_cast<long>(message->LParam()));
            return true;
        }
    }
    return GridWnd::event(event);
}
