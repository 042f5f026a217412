/*
 * Holds the entries of a drop-down list and shows them in a popup window with its own scroll bar.
 * The entry methods work without a window; DropDown places and shows it and takes the mouse, and
 * CloseUp reverses that. A choice goes through NotifySelection, which sends owner_ a registered
 * message, and closing sends another. The state rests on three indices, with -1 for none:
 * selected_ is the choice, hot_ the row being marked and top_ the first row shown. Whatever
 * changes the entry count, the row height or the maximum height must run RecalcLayout.
 */
#include "controls/combo/CWndList.h"

#include "platform/gdi/DeviceCaps.h"
#include "platform/locale/Locale.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QVariant>
#include <QWindow>

#include <algorithm>

using namespace platform;

namespace {
// A COLORREF keeps blue in the highest of its three colour bytes, so 0x00800000 is a half-strength
// blue.
constexpr COLORREF kNavy = 0x00800000;
constexpr COLORREF kWhite = 0x00FFFFFF;
// Both the sort and the sorted insertion use this order. They must agree, or AddItem would search
// a list that is not ordered by its own rule.
bool Before(const std::string& a, const std::string& b) { return locale::CompareText(a, b) < 0; }
} // namespace

// Registering the same string gives the same number everywhere, so the combo can compare incoming
// messages with this value. The number is fetched once, on first use.
unsigned CWndList::ClosedMessage()
{
    static const unsigned message = ui::RegisterWindowMessage(kClosedMessage);
    return message;
}

unsigned CWndList::ChosenMessage()
{
    static const unsigned message = ui::RegisterWindowMessage(kChosenMessage);
    return message;
}

// The scroll bar is an element inside this window and reports back to it. It stays hidden until
// DropDown knows whether it is needed.
CWndList::CWndList() : CWndContained(nullptr), scroll_(this, this)
{
    setObjectName("PelComboWndList");
    scroll_.SetButtonSize(kScrollWidth);
    scroll_.SetVisible(false);
}

CWndList::~CWndList() = default;

// The owner handle receives both messages, and DropDown uses it to find the control under which
// the list opens.
bool CWndList::Create(QWidget* parent, ui::HWND owner)
{
    owner_ = owner;
    // A popup over `parent` that never takes the activation from it. Its
    // combo owns it: the parent window only places it, and never deletes it.
    CWndContained::Create(nullptr, 0, gdi::RECT{0, 0, 0, 0});
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    if (parent && parent->window()->windowHandle()) {
        // Forces the native window into being, since windowHandle() is null before that.
        winId();
        windowHandle()->setTransientParent(parent->window()->windowHandle());
    }
    setProperty("pelOwner", QVariant::fromValue(owner));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true); // the row under the mouse is marked
    scroll_.SetHorizontal(false);
    scroll_.SetPalette(GetPalette());
    RecalcLayout();
    return true;
}

// SetListFont gets the holder's own handle here, so it skips the copying and only measures the
// rows again.
void CWndList::SetFont(IDispatch* font)
{
    CWndContained::SetFont(font);
    SetListFont(GetFontHolder().GetFontHandle());
}

// Builds a font of its own from the description of the one given instead of keeping the caller's
// handle. A row is as high as an X plus 2, one pixel above and one below the text: 13 gives 15.
// Without a font the height is 0, and RecalcLayout and Draw then stop early.
void CWndList::SetListFont(gdi::HFONT font)
{
    gdi::LOGFONT lf;
    if (font != GetFontHolder().GetFontHandle()) {
        GetFontHolder().ReleaseFont();
        if (font && gdi::GetObject(font, lf)) GetFontHolder().InitializeFont(lf);
    }
    int height = 0;
    if (GetFontHolder().GetFontHandle()) {
        gdi::CDC dc;
        dc.CreateIC(gdi::ScreenDeviceCaps());
        dc.SelectObject(GetFontHolder().GetFontHandle());
        height = dc.GetTextExtent("X").cy + 2;
    }
    SetItemHeight(height);
}

void CWndList::SetItemHeight(int heightPx)
{
    itemHeight_ = heightPx;
    RecalcLayout();
}

// Works out how many rows fit, the window height and the scroll range. With a maximum of 100, rows
// of 15 and 10 entries, 6 rows fit; the height is 6 * 15 + 2 = 92 with integral height and 102
// without, and the range is 0 to 4. The 2 is for the border, and an empty list is still one row
// high.
void CWndList::RecalcLayout()
{
    if (itemHeight_ == 0) return;
    const int count = GetCount();
    visibleRows_ = maxListHeight_ / itemHeight_;
    int height = count < visibleRows_ ? count * itemHeight_
                                      : (integralHeight_ ? visibleRows_ * itemHeight_ : maxListHeight_);
    listHeight_ = std::max(height, itemHeight_) + 2;
    scrollNeeded_ = visibleRows_ < count;
    scroll_.SetRange(0, std::max(0, count - visibleRows_));
    scroll_.SetSteps(1, std::max(1, visibleRows_));
}

void CWndList::SetIntegralHeight(bool integral)
{
    integralHeight_ = integral;
    RecalcLayout();
}

void CWndList::SetMaxListHeight(short heightPx)
{
    maxListHeight_ = heightPx;
    RecalcLayout();
}

// Turning sorting on orders the entries at once, because AddItem searches on the assumption that
// they are in order. Turning it off leaves them where they are.
void CWndList::SetSorted(bool sorted)
{
    if (sorted && !sorted_) {
        // Sorting the entries there are; the indices follow their entries.
        std::vector<int> order(entries_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return Before(entries_[std::size_t(a)].text, entries_[std::size_t(b)].text); });
        std::vector<Entry> sortedEntries;
        // Maps old places to new ones. For C, A, B the order is 1, 2, 0, so newIndex becomes 2, 0,
        // 1 and a selection on C moves from 0 to 2.
        std::vector<int> newIndex(entries_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            sortedEntries.push_back(entries_[std::size_t(order[i])]);
            newIndex[std::size_t(order[i])] = int(i);
        }
        entries_ = std::move(sortedEntries);
        for (int* index : {&selected_, &hot_}) if (InRange(*index)) *index = newIndex[std::size_t(*index)];
    }
    sorted_ = sorted;
    update();
}

// Keeps an index on its entry when another is inserted or removed. An insertion at 1 turns 2 into
// 3, a removal at 1 turns 2 into 1, and a removal at 2 itself turns it into -1. An index of -1
// stays as it is.
void CWndList::Shift(int& index, int at, int by)
{
    if (index < 0) return;
    if (by < 0 && index == at)
        index = -1;
    else if (index >= at)
        index += by;
}

int CWndList::AddItem(const std::string& text, long data)
{
    int at = GetCount();
    if (sorted_) {
        // After every entry that does not sort behind it: equal texts keep their order.
        const auto it = std::upper_bound(entries_.begin(), entries_.end(), text,
                                         [](const std::string& t, const Entry& e) { return Before(t, e.text); });
        at = int(it - entries_.begin());
    }
    entries_.insert(entries_.begin() + at, Entry{text, data});
    Shift(selected_, at, 1);
    Shift(hot_, at, 1);
    // An entry added above the first shown row pushes the rows down, so top_ moves along and the
    // view stands still.
    if (top_ > at) ++top_;
    RecalcLayout();
    if (Showing()) EnsureVisible(selected_);
    return at;
}

int CWndList::Clear()
{
    entries_.clear();
    selected_ = hot_ = top_ = -1;
    RecalcLayout();
    update();
    return -1;
}

void CWndList::SelectItem(int index)
{
    if (!InRange(index)) return;
    selected_ = index;
    if (Showing()) EnsureVisible(index);
}

void CWndList::RemoveItem(int index)
{
    if (!InRange(index)) return;
    entries_.erase(entries_.begin() + index);
    Shift(selected_, index, -1);
    Shift(hot_, index, -1);
    // Steps back by one if the removed entry lay above the view or top_ now points past the end.
    // An emptied list ends at -1.
    if (top_ > index || top_ >= GetCount()) top_ = std::max(GetCount() > 0 ? 0 : -1, top_ - 1);
    RecalcLayout();
    if (Showing()) EnsureVisible(selected_);
}

long CWndList::GetItemData(int index) const { return InRange(index) ? entries_[std::size_t(index)].data : -1; }

void CWndList::SetItemData(int index, long data)
{
    if (InRange(index)) entries_[std::size_t(index)].data = data;
}

std::string CWndList::GetSelectedText() const { return InRange(selected_) ? entries_[std::size_t(selected_)].text : ""; }

// The keyboard steps all meet here. The index is clamped, so nothing wraps round: PageDown from 8
// with 6 visible rows and 10 entries stops at 9. With nothing selected, a step selects entry 0
// wherever it was heading. Notifying and repainting are left to the callers.
void CWndList::Move(int index)
{
    if (entries_.empty()) {
        selected_ = -1;
        return;
    }
    selected_ = selected_ < 0 ? 0 : std::clamp(index, 0, GetCount() - 1);
}

void CWndList::SelectNext() { Move(selected_ + 1); }
void CWndList::SelectPrevious() { Move(selected_ - 1); }
void CWndList::PageDown() { Move(selected_ + visibleRows_); }
void CWndList::PageUp() { Move(selected_ - visibleRows_); }
void CWndList::SelectFirst() { Move(0); }
void CWndList::SelectLast() { Move(GetCount() - 1); }

// Scrolls no further than needed to show the entry. With 6 visible rows, 10 entries and top_ at 0,
// index 7 moves top_ to 2, so rows 2 to 7 show. An index that is no entry returns the view to the
// start.
void CWndList::EnsureVisible(int index)
{
    const int count = GetCount();
    if (!InRange(index)) {
        top_ = count > 0 ? 0 : -1;
    } else {
        if (top_ < 0) top_ = 0;
        if (index < top_) top_ = index;
        if (index >= top_ + visibleRows_) top_ = std::min(index - visibleRows_ + 1, std::max(0, count - visibleRows_));
    }
    // The bar counts from the other end: its position is the number of entries below the view, so
    // top_ 0 with 10 entries and 6 rows is position 4.
    scroll_.SetPosition(std::max(0, count - visibleRows_ - std::max(top_, 0)));
    update();
}

// The selection is stored before the message goes out, because the owner handles it before
// SendMessage returns and may ask for the selection meanwhile.
void CWndList::NotifySelection(int index)
{
    selected_ = index;
    ui::SendMessage(owner_, ChosenMessage(), ui::WPARAM(index), 0);
}

// The window is hidden before the message is sent, so the owner already finds the list closed when
// it handles it.
void CWndList::CloseUp()
{
    ReleaseCapture(true);
    hide();
    ui::SendMessage(owner_, ClosedMessage(), 0, 0);
}

// Opens the list directly below its owner and as wide as the owner, with the height RecalcLayout
// worked out. Marking starts at the current selection, which is scrolled into view.
void CWndList::DropDown()
{
    QWidget* owner = ui::WindowFromHandle(owner_);
    if (owner) {
        // The list belongs to the window its combo shows in now (a page
        // laid into a sheet after the combo was made): a modal dialog lets
        // the mouse reach only its own windows.
        winId();
        if (QWindow* shownIn = owner->window()->windowHandle()) windowHandle()->setTransientParent(shownIn);
        const QPoint below = owner->mapToGlobal(QPoint(0, owner->height()));
        setGeometry(below.x(), below.y(), owner->width(), listHeight_);
    }
    hot_ = selected_;
    EnsureVisible(selected_);
    // Until the mouse or a key marks a row, the current one shows only a focus frame.
    highlight_ = false;
    ignoreNextRelease_ = true;
    scroll_.SetVisible(scrollNeeded_);
    show();
    raise();
    // With the mouse captured, presses outside the list arrive here too and can close it.
    SetCapture();
}

void CWndList::OnKeyDown(unsigned vk)
{
    constexpr unsigned VK_RETURN = 13, VK_ESCAPE = 27, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
                       VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;
    if (vk == VK_ESCAPE) {
        CloseUp();
        return;
    }
    // Keys go on from the row the mouse marked last: with hot_ at 5 and selected_ at 2, Down leads
    // to 6.
    if (hot_ != selected_ && InRange(hot_)) selected_ = hot_;
    const int before = selected_;
    switch (vk) {
    case VK_RETURN:
        if (InRange(hot_)) NotifySelection(hot_);
        CloseUp();
        return;
    case VK_PRIOR: PageUp(); break;
    case VK_NEXT: PageDown(); break;
    case VK_END: SelectLast(); break;
    case VK_HOME: SelectFirst(); break;
    case VK_LEFT:
    case VK_UP: SelectPrevious(); break;
    case VK_RIGHT:
    case VK_DOWN: SelectNext(); break;
    default: return;
    }
    if (selected_ == before) return;
    NotifySelection(selected_);
    hot_ = selected_;
    highlight_ = true;
    EnsureVisible(selected_);
}

// Reverses the formula in EnsureVisible: with 10 entries and 6 rows, position 4 gives top_ 0 and
// position 0 gives top_ 4. Change the two together.
void CWndList::OnElementScrolled(CPelElement*, long position)
{
    top_ = std::max(0, GetCount() - visibleRows_ - int(position));
    update();
}

// Keeps the scroll bar at the right edge, just inside the one-pixel border.
void CWndList::resizeEvent(QResizeEvent* e)
{
    CWndContained::resizeEvent(e);
    scroll_.SetRect({e->size().width() - kScrollWidth - 1, 1, e->size().width() - 1, e->size().height() - 1});
}

void CWndList::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (scroll_.IsVisible() && (scroll_.IsCaptured() || scroll_.Contains(p.x(), p.y()))) {
        scroll_.OnLButtonDown(MK_LBUTTON, p.x(), p.y());
        return;
    }
    if (!rect().contains(p)) CloseUp(); // inside, the choice is made at the release
}

void CWndList::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (scroll_.IsVisible() && (scroll_.IsCaptured() || scroll_.Contains(p.x(), p.y()))) {
        scroll_.OnMouseMove(MK_LBUTTON, p.x(), p.y());
        return;
    }
    if (rect().contains(p) && itemHeight_ > 0) {
        // The border below the last row is no entry.
        const int row = std::max(top_, 0) + (p.y() - 1) / itemHeight_;
        // With top_ 2 and rows of 15, y 31 falls in row 4. The test for y keeps out the top
        // border, where -1 / 15 rounds to 0 and would count as the first row. Where there is no
        // entry, the marked row stays.
        const int hot = p.y() >= 1 && InRange(row) ? row : hot_;
        if (!highlight_ || hot != hot_) {
            highlight_ = true;
            hot_ = hot;
            update();
        }
    } else if ((e->buttons() & Qt::LeftButton) && highlight_) {
        // Dragging outside removes only the highlight; hot_ keeps its row.
        highlight_ = false;
        update();
    }
}

void CWndList::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (scroll_.IsVisible() && (scroll_.IsCaptured() || scroll_.Contains(p.x(), p.y()))) {
        scroll_.OnLButtonUp(0, p.x(), p.y());
        return;
    }
    if (rect().contains(p)) {
        if (InRange(hot_)) NotifySelection(hot_);
        CloseUp();
        return;
    }
    // The first release outside ends the press that dropped the list.
    if (ignoreNextRelease_) {
        ignoreNextRelease_ = false;
        return;
    }
    CloseUp();
}

// The first fill remains visible as a one-pixel black border, because everything after it is drawn
// inside the smaller area.
void CWndList::Draw(gdi::CDC& dc, const gdi::CRect& client)
{
    dc.FillSolidRect(client, 0);
    gdi::CRect area = client;
    area.DeflateRect(1, 1);
    if (scroll_.IsVisible()) {
        scroll_.Draw(dc);
        area.right -= kScrollWidth;
    }
    dc.FillSolidRect(area, GetBackColor() | 0x02000000);
    if (itemHeight_ == 0) return;
    const int saved = dc.SaveDC();
    // Without integral height the last row may be cut off; the clipping keeps it from running over
    // the border.
    dc.IntersectClipRect(area);
    for (int i = std::max(top_, 0), y = area.top; i < GetCount() && y < area.bottom; ++i, y += itemHeight_) {
        gdi::CRect row(area.left, y, area.right, y + itemHeight_);
        COLORREF color = GetForeColor();
        if (i == hot_ && highlight_) {
            dc.FillSolidRect(row, kNavy | 0x02000000);
            color = kWhite;
        }
        if (i == hot_) dc.DrawFocusRect(row);
        gdi::CRect text = row;
        text.DeflateRect(1, 1);
        DrawText(dc, text, entries_[std::size_t(i)].text, 1, true, color, &GetFontHolder());
    }
    dc.RestoreDC(saved);
}
