/*
 * Turns presses, thumb drags and held page areas into a position between two ends, and keeps the
 * thumb's rectangle in step with it. Setters that affect the geometry go through Recalc, which
 * derives the shaft and the scale and then lets PlaceThumb cut the shaft into thumb and page
 * areas. User input changes the position and reports it to the listener, while the setters stay
 * silent. Arrow buttons come back in through OnElementClicked; the page areas repeat on a separate
 * timer.
 */
#include "controls/elements/CPelScrollElement.h"

#include "controls/elements/CPelRepeatTimer.h"

#include <algorithm>
#include <cstdlib>

using namespace platform;

namespace {
// v + 0.5 truncated toward zero.
long Rnd(double v) { return long(v + 0.5); }

// The right and bottom edges are excluded, so a point on the border between the thumb and a page
// area belongs to just one of them.
bool In(const gdi::RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The one page-repeat timer all scroll elements share, apart from the buttons' one.
CPelRepeatTimer& PageTimer()
{
    static CPelRepeatTimer timer;
    return timer;
}
} // namespace

CPelScrollElement::CPelScrollElement(CPelElementListener* owner, QWidget* host)
    : CPelButtonPairElement(owner, host)
{
    DecreaseButton().SetArrowDirection(3);
    IncreaseButton().SetArrowDirection(2);
}

// The timer's callback holds a pointer to this element, so it must not outlive it.
CPelScrollElement::~CPelScrollElement() { StopPageTimer(); }

void CPelScrollElement::SetButtonSize(short size)
{
    m_buttonSize = size;
    Recalc();
    LayoutButtons();
}

void CPelScrollElement::SetHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    DecreaseButton().SetArrowDirection(horizontal ? 0 : 3);
    IncreaseButton().SetArrowDirection(horizontal ? 1 : 2);
    Recalc();
    LayoutButtons();
}

void CPelScrollElement::GetRange(long* bottom, long* top) const
{
    if (bottom) *bottom = m_bottom;
    if (top) *top = m_top;
}

long CPelScrollElement::Clamp(long position) const
{
    // std::clamp needs its limits in order, and either end may be the larger: bottom 100 and top 0
    // still clamp to 0 through 100.
    return std::clamp(position, std::min(m_bottom, m_top), std::max(m_bottom, m_top));
}

void CPelScrollElement::SetRange(long bottom, long top)
{
    m_bottom = bottom;
    m_top = top;
    m_position = Clamp(m_position);
    // Counts positions with both ends included, so 0 to 100 gives 101. Steps larger than that are
    // cut down, and widening the range later does not bring them back.
    const long span = std::labs(bottom - top) + 1;
    m_lineChange = std::min(m_lineChange, span);
    m_pageChange = std::min(m_pageChange, span);
    Recalc();
    Invalidate();
}

bool CPelScrollElement::SetPosition(long position)
{
    if (position != Clamp(position)) return false;
    m_position = position;
    Recalc();
    Invalidate();
    return true;
}

void CPelScrollElement::GetSteps(long* line, long* page) const
{
    if (line) *line = m_lineChange;
    if (page) *page = m_pageChange;
}

void CPelScrollElement::SetSteps(long line, long page)
{
    // Steps are kept as magnitudes; the direction comes from the sign that callers give ScrollBy.
    m_lineChange = std::labs(line);
    m_pageChange = std::labs(page);
    Recalc();
}

void CPelScrollElement::SetRepeat(unsigned initialDelayMs, unsigned intervalMs)
{
    m_pageDelayMs = initialDelayMs;
    m_pageIntervalMs = intervalMs;
    DecreaseButton().SetRepeat(initialDelayMs, intervalMs);
    IncreaseButton().SetRepeat(initialDelayMs, intervalMs);
}

void CPelScrollElement::SetRect(const gdi::RECT& rect)
{
    CPelElement::SetRect(rect);
    Recalc();
    LayoutButtons();
}

void CPelScrollElement::LayoutButtons()
{
    // The increase button sits at the end where the top position lies: on the right when
    // horizontal, above when vertical.
    const gdi::RECT& r = *GetRect();
    if (m_horizontal) {
        IncreaseButton().SetRect({r.right - m_buttonSize, r.top, r.right, r.bottom});
        DecreaseButton().SetRect({r.left, r.top, r.left + m_buttonSize, r.bottom});
    } else {
        IncreaseButton().SetRect({r.left, r.top, r.right, r.top + m_buttonSize});
        DecreaseButton().SetRect({r.left, r.bottom - m_buttonSize, r.right, r.bottom});
    }
}

void CPelScrollElement::Recalc()
{
    const gdi::RECT& r = *GetRect();
    m_shaft = m_horizontal ? gdi::RECT{r.left + m_buttonSize, r.top, r.right - m_buttonSize, r.bottom}
                           : gdi::RECT{r.left, r.top + m_buttonSize, r.right, r.bottom - m_buttonSize};
    const int length = m_horizontal ? m_shaft.right - m_shaft.left : m_shaft.bottom - m_shaft.top;
    // For 0 to 100 the range is 101 and the thumb takes 25 units (25.25 rounded). A 250-pixel
    // shaft divided by 125 then gives 2 pixels per unit: 50 for the thumb and 200 for its travel
    // over 100 steps.
    const long range = std::labs(m_top - m_bottom) + 1;
    const long thumbUnits = Rnd(double(range) * 0.25);
    // A single position makes range 1 and thumbUnits 0, so the usual divisor would be zero.
    m_pixelsPerUnit = thumbUnits + range == 1 ? length / 1.0 : double(length) / double(thumbUnits + range - 1);
    PlaceThumb();
}

void CPelScrollElement::PlaceThumb()
{
    const long range = std::labs(m_top - m_bottom) + 1;
    const long units = std::max(1L, std::min(range, Rnd(double(range) * 0.25)));
    const int minimum = 2 * EdgeWidth() + 4;
    // The minimum keeps the thumb large enough to grab on long ranges. It can then exceed its
    // proportional share, which is why the offsets below are clamped to the room that is left.
    const int thumbLength = std::max(int(Rnd(double(units) * m_pixelsPerUnit)), minimum);
    m_thumb = m_shaft;
    // With equal ends the thumb keeps the whole shaft, which leaves both page areas empty.
    if (m_bottom != m_top) {
        if (m_horizontal) {
            const int room = std::max(0, int(m_shaft.right - m_shaft.left) - thumbLength);
            const int at = std::clamp(int(Rnd(double(std::labs(m_position - m_bottom)) * m_pixelsPerUnit)), 0, room);
            m_thumb.left = m_shaft.left + at;
            m_thumb.right = m_thumb.left + thumbLength;
        } else {
            const int room = std::max(0, int(m_shaft.bottom - m_shaft.top) - thumbLength);
            int at;
            // The exact ends are placed directly, since rounding could leave the thumb a pixel
            // short. Between them the distance is measured from the top: at 2 pixels per unit on 0
            // to 100, position 30 lies 140 pixels down.
            if (m_position == m_bottom)
                at = room;
            else if (m_position == m_top)
                at = 0;
            else
                at = std::clamp(int(Rnd(double(m_bottom < m_top ? m_top - m_position : m_position - m_top) *
                                        m_pixelsPerUnit)),
                                0, room);
            m_thumb.top = m_shaft.top + at;
            m_thumb.bottom = m_thumb.top + thumbLength;
        }
    }
    if (m_horizontal) {
        m_pageTop = {m_thumb.right, m_shaft.top, m_shaft.right, m_shaft.bottom};
        m_pageBottom = {m_shaft.left, m_shaft.top, m_thumb.left, m_shaft.bottom};
    } else {
        m_pageTop = {m_shaft.left, m_shaft.top, m_shaft.right, m_thumb.top};
        m_pageBottom = {m_shaft.left, m_thumb.bottom, m_shaft.right, m_shaft.bottom};
    }
    Invalidate();
}

void CPelScrollElement::Report()
{
    if (GetListener()) GetListener()->OnElementScrolled(this, m_position);
}

void CPelScrollElement::ScrollBy(long step)
{
    // The sign picks an end, not a numeric direction. With bottom 100 and top 0, a step of 5 from
    // 50 heads for 0 and gives 45.
    const long end = step > 0 ? m_top : m_bottom;
    // No notice is sent once the end is reached, however long a button or page area is held.
    if (m_position == end) return;
    const long distance = std::labs(step);
    if (end > m_position)
        m_position = std::min(end, m_position + distance);
    else
        m_position = std::max(end, m_position - distance);
    PlaceThumb();
    Report();
}

void CPelScrollElement::OnElementClicked(CPelElement* button)
{
    ScrollBy(button == &IncreaseButton() ? m_lineChange : -m_lineChange);
}

void CPelScrollElement::ReleaseCapture(bool restore, bool force)
{
    CPelElement::ReleaseCapture(restore, force);
    if (force) ForceReleaseButtons();
    Invalidate();
}

void CPelScrollElement::OnPress(unsigned flags, int x, int y)
{
    m_lastPoint = {x, y};
    if (In(m_thumb, x, y)) {
        SetCapture();
        m_tracking = kThumb;
        // Remembers where inside the thumb it was grabbed, so the first move does not make its
        // edge jump to the pointer.
        m_dragOffset = {x - m_thumb.left, y - m_thumb.top};
        m_dragStart = m_position;
        Invalidate();
    } else if (In(m_pageTop, x, y)) {
        SetCapture();
        m_tracking = kPageTop;
        // Scrolls once at the press; the timer supplies only the repeats.
        ScrollBy(m_pageChange);
        StartPageTimer(m_pageDelayMs);
    } else if (In(m_pageBottom, x, y)) {
        SetCapture();
        m_tracking = kPageBottom;
        ScrollBy(-m_pageChange);
        StartPageTimer(m_pageDelayMs);
    } else {
        // Neither the thumb nor a page area was hit, so the press goes to a button. The decrease
        // button is the left one when horizontal and the lower one when vertical.
        const bool decrease = m_horizontal ? x < m_shaft.right : y >= m_shaft.bottom;
        (decrease ? DecreaseButton() : IncreaseButton()).OnLButtonDown(flags, x, y);
    }
}

void CPelScrollElement::StartPageTimer(unsigned periodMs) { PageTimer().Start(this, periodMs, [this] { PageTick(); }); }

void CPelScrollElement::StopPageTimer() { PageTimer().Stop(this); }

void CPelScrollElement::PageTick()
{
    // Replaces the initial delay by the shorter repeat period, and comes before the scroll so that
    // a stop made during the notice is not undone.
    StartPageTimer(m_pageIntervalMs);
    // The page areas move with the thumb: holding one scrolls until the thumb reaches the pointer.
    if (m_tracking == kPageTop && In(m_pageTop, m_lastPoint.x, m_lastPoint.y))
        ScrollBy(m_pageChange);
    else if (m_tracking == kPageBottom && In(m_pageBottom, m_lastPoint.x, m_lastPoint.y))
        ScrollBy(-m_pageChange);
}

bool CPelScrollElement::InSlop(int x, int y) const
{
    // The slop applies on all four sides: a shaft from 16 to 266 accepts coordinates from -24
    // through 305.
    return x >= m_shaft.left - kDragSlop && x < m_shaft.right + kDragSlop && y >= m_shaft.top - kDragSlop &&
           y < m_shaft.bottom + kDragSlop;
}

void CPelScrollElement::OnMouseMove(unsigned flags, int x, int y)
{
    // Recorded before the early returns, because PageTick tests this point against the page areas.
    m_lastPoint = {x, y};
    if (CPelRepeatButtonElement* button = CapturedButton()) {
        button->OnMouseMove(flags, x, y);
        return;
    }
    if (m_tracking != kThumb) return;
    if (!InSlop(x, y)) {
        // Straying too far restores the position from the start of the drag; the drag goes on, and
        // coming back picks the pointer up again.
        m_position = m_dragStart;
    } else {
        const double along = m_horizontal ? double(x - m_shaft.left - m_dragOffset.x)
                                          : double(y - m_shaft.top - m_dragOffset.y);
        // Reverses PlaceThumb's scaling. On a vertical 0 to 100 range at 2 pixels per unit, a
        // thumb edge 140 pixels below the shaft's top gives offset 70 and position 30.
        const long offset = Rnd(along / m_pixelsPerUnit);
        const bool rising = m_bottom < m_top;
        const long position = m_horizontal ? (rising ? m_bottom + offset : m_bottom - offset)
                                           : (rising ? m_top - offset : m_top + offset);
        m_position = Clamp(position);
    }
    PlaceThumb();
    if (m_trackThumb) Report();
}

void CPelScrollElement::OnLButtonUp(unsigned flags, int x, int y)
{
    if (CPelRepeatButtonElement* button = CapturedButton()) {
        button->OnLButtonUp(flags, x, y);
        return;
    }
    if (!CPelElement::IsCaptured()) return;
    if (m_tracking == kPageTop || m_tracking == kPageBottom) StopPageTimer();
    // With live tracking off, the moves changed the position silently, so the one report is sent
    // here. A release outside the slop puts the old position back without a notice.
    if (m_tracking == kThumb && !m_trackThumb) {
        if (InSlop(x, y)) {
            Report();
        } else {
            m_position = m_dragStart;
            PlaceThumb();
        }
    }
    CPelElement::ReleaseCapture(true, false);
    m_tracking = kIdle;
    Invalidate();
}

void CPelScrollElement::Draw(gdi::CDC& dc)
{
    if (!IsVisible()) return;
    dc.FillSolidRect(m_shaft, m_shaftColor | 0x02000000);
    // Painted over the shaft, so the shaft has to be filled first.
    if (m_tracking == kPageTop) dc.FillSolidRect(m_pageTop, 0x02000000);
    if (m_tracking == kPageBottom) dc.FillSolidRect(m_pageBottom, 0x02000000);
    DrawButtonFace(dc, gdi::CRect(m_thumb), 0, GetBackColor());
    DecreaseButton().Draw(dc);
    IncreaseButton().Draw(dc);
}
