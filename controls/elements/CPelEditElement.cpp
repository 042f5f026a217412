#include "controls/elements/CPelEditElement.h"

#include "controls/elements/Utf8Chars.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/ui/Caret.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"

#include <algorithm>
#include <cstdlib>

using namespace platform;
using pel::DecodeUtf8;
using pel::EncodeUtf8;

namespace {
constexpr COLORREF kPaletteRelative = 0x02000000;
constexpr COLORREF kNavy = 0x00800000;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kGrey = 0x00808080;
constexpr COLORREF kLightGrey = 0x00C0C0C0;
// The cursor the pointer showed before an edit element showed the I-beam (one for all).
ui::CursorShape g_savedCursor = ui::CursorShape::Arrow;

// Measures text on a screen context with a font (none: the context's own).
class Measure {
public:
    explicit Measure(gdi::HFONT font)
    {
        dc_.CreateIC(gdi::ScreenDeviceCaps());
        if (font) dc_.SelectObject(font);
    }
    gdi::CSize Extent(std::u32string_view text) { return dc_.GetTextExtent(EncodeUtf8(text)); }

private:
    gdi::CDC dc_;
};
} // namespace

CPelEditElement::CPelEditElement(CPelElementListener* listener, QWidget* host) : CPelElement(listener, host)
{
    SetBackColor(kWhite);
    SetForeColor(0);
}

CPelEditElement::~CPelEditElement() = default;

std::string CPelEditElement::GetText() const { return EncodeUtf8(m_text); }

int CPelEditElement::TextWidth(std::u32string_view text)
{
    return text.empty() ? 0 : Measure(GetFontHolder().GetFontHandle()).Extent(text).cx;
}

int CPelEditElement::TextHeight() { return Measure(GetFontHolder().GetFontHandle()).Extent(U"X").cy; }

void CPelEditElement::Store(std::u32string text)
{
    m_text = std::move(text);
    RecalcLayout();
    Invalidate();
}

void CPelEditElement::Changed()
{
    if (GetListener()) GetListener()->OnElementChanged(this);
}

void CPelEditElement::SetText(std::string_view text)
{
    std::u32string chars = DecodeUtf8(text);
    if (chars == m_text) return;
    Store(std::move(chars));
    if (m_selectOnSetText) {
        SetSel(0, -1, false);
    } else {
        m_scroll = 0;
        m_selStart = std::min(m_selStart, Length());
        m_selEnd = std::min(m_selEnd, Length());
        m_caret = std::min(m_caret, Length());
        RestoreSel(false);
    }
    Changed();
}

void CPelEditElement::SetEditable(bool editable)
{
    m_editable = editable;
    if (HasFocus()) {
        ui::DestroyCaret();
        Invalidate();
    }
}

void CPelEditElement::SetAlignment(int alignment)
{
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    Invalidate();
}

void CPelEditElement::GetSel(int* start, int* end) const
{
    if (start) *start = m_selStart;
    if (end) *end = m_selEnd;
}

void CPelEditElement::SetSel(int anchor, int caret, bool noScroll)
{
    const int length = Length();
    if (!m_editable || anchor < 0 || anchor > length || caret < -1 || caret > length) return;
    if (caret == -1) {
        m_selStart = anchor;
        m_selEnd = length;
        m_caret = length;
    } else {
        m_selStart = std::min(anchor, caret);
        m_selEnd = std::max(anchor, caret);
        m_caret = caret;
    }
    if (!HasFocus()) return;
    Invalidate();
    ui::SetCaretPos(CaretX(m_caret), m_textTop);
    if (!noScroll) ScrollCaretIntoView();
}

void CPelEditElement::RestoreSel(bool noScroll)
{
    if (m_caret == m_selStart)
        SetSel(m_selEnd, m_selStart, noScroll);
    else
        SetSel(m_selStart, m_selEnd, noScroll);
}

gdi::RECT CPelEditElement::TextArea() const
{
    const gdi::RECT& r = *GetRect();
    return {r.left + kMarginX, r.top + kMarginY, r.right - kMarginX, r.bottom - kMarginY};
}

void CPelEditElement::ScrollCaretIntoView()
{
    const gdi::RECT area = TextArea();
    const int x = CaretX(m_caret);
    int shift = 0;
    if (x < area.left)
        shift = area.left - x;
    else if (x > area.right)
        shift = area.right - x;
    if (shift == 0) return;
    m_scroll += shift;
    RestoreSel(true);
}

void CPelEditElement::RecalcLayout()
{
    const int width = TextWidth(m_text);
    const int height = TextHeight();
    const gdi::RECT area = TextArea();
    m_textTop = area.top + (area.bottom - area.top - height) / 2;
    m_textBottom = m_textTop + height;
    if (m_alignment == 1)
        m_textLeft = area.right - width;
    else if (m_alignment == 2)
        m_textLeft = area.left + (area.right - area.left - width) / 2;
    else
        m_textLeft = area.left;
    m_textRight = m_textLeft + width;
}

int CPelEditElement::CaretX(int position)
{
    if (position <= 0) return m_textLeft + m_scroll;
    if (position >= Length()) return m_textRight + m_scroll;
    return m_textLeft + m_scroll + TextWidth(std::u32string_view(m_text).substr(0, std::size_t(position)));
}

int CPelEditElement::CharFromPoint(int x) { return CharFromX(x - m_scroll - m_textLeft); }

int CPelEditElement::CharFromX(int x)
{
    if (x < 1 || m_text.empty()) return 0;
    int previous = 0;
    for (int i = 1; i <= Length(); ++i) {
        // The left edge of the character after position i.
        const int edge = TextWidth(std::u32string_view(m_text).substr(0, std::size_t(i)));
        if (edge > x) return x - previous < edge - x ? i - 1 : i;
        previous = edge;
    }
    return Length();
}

void CPelEditElement::Copy()
{
    // Without a selection the clipboard keeps what it held.
    if (m_selStart >= m_selEnd) return;
    ui::SetClipboardText(
        EncodeUtf8(std::u32string_view(m_text).substr(std::size_t(m_selStart), std::size_t(m_selEnd - m_selStart))));
}

bool CPelEditElement::Cut()
{
    Copy();
    return DeleteSelection();
}

bool CPelEditElement::DeleteSelection()
{
    if (m_selStart >= m_selEnd) return false;
    const int start = m_selStart;
    std::u32string text = m_text;
    text.erase(std::size_t(start), std::size_t(m_selEnd - start));
    m_selStart = m_selEnd = m_caret = start;
    Store(std::move(text));
    SetSel(start, start, false);
    return true;
}

void CPelEditElement::InsertChar(char32_t ch)
{
    DeleteSelection();
    std::u32string text = m_text;
    text.insert(std::size_t(m_caret), 1, ch);
    const int caret = m_caret + 1;
    Store(std::move(text));
    SetSel(caret, caret, false);
    Changed();
}

void CPelEditElement::OnChar(char32_t ch, unsigned, unsigned flags)
{
    if (!m_editable) return;
    if (m_suppressChar) {
        m_suppressChar = false;
        return;
    }
    if ((flags & MK_CONTROL) && !(flags & MK_ALT)) {
        if (ch == 1)
            SetSel(0, -1, false); // Ctrl+A selects the whole text
        else if (ch == 3)
            Copy();
        else if (ch == 24 && Cut())
            Changed();
        return;
    }
    if (ch < 0x20 || ch == 0x7F) return; // control characters insert nothing
    InsertChar(ch);
}

void CPelEditElement::OnImeChar(char32_t ch, unsigned)
{
    if (!m_editable) return;
    InsertChar(ch);
}

void CPelEditElement::OnKeyDown(unsigned vk, unsigned, unsigned flags)
{
    if (!m_editable) return;
    switch (vk) {
    case VK_BACK: {
        m_suppressChar = true;
        if (DeleteSelection()) {
            Changed();
        } else if (m_caret > 0) {
            std::u32string text = m_text;
            const int caret = m_caret - 1;
            text.erase(std::size_t(caret), 1);
            m_selStart = m_selEnd = m_caret = caret;
            Store(std::move(text));
            SetSel(caret, caret, false);
            Changed();
        }
        break;
    }
    case VK_DELETE:
        if (DeleteSelection()) {
            Changed();
        } else if (m_caret < Length()) {
            std::u32string text = m_text;
            text.erase(std::size_t(m_caret), 1);
            Store(std::move(text));
            SetSel(m_caret, m_caret, false);
            Changed();
        }
        break;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT: OnNavigationKey(vk, (flags & MK_SHIFT) != 0); break;
    default: break;
    }
}

void CPelEditElement::OnNavigationKey(unsigned vk, bool shift)
{
    const bool selection = m_selStart != m_selEnd;
    const int anchor = Anchor();
    const bool forward = vk == VK_END || vk == VK_RIGHT;
    const int edge = forward ? Length() : 0;
    if (m_caret == edge) {
        if (selection && !shift) SetSel(edge, edge, false);
        return;
    }
    int target = edge;
    if (vk == VK_LEFT) target = m_caret - 1;
    if (vk == VK_RIGHT) target = m_caret + 1;
    if (shift)
        SetSel(anchor, target, false);
    else if (vk == VK_HOME || vk == VK_END || !selection)
        SetSel(target, target, false);
    else
        SetSel(m_caret, m_caret, false); // the selection collapses where the caret is
}

void CPelEditElement::SetFont(IDispatch* font)
{
    CPelElement::SetFont(font);
    RecalcLayout();
}

void CPelEditElement::SetRect(const gdi::RECT& rect)
{
    CPelElement::SetRect(rect);
    RecalcLayout();
}

void CPelEditElement::OnSetFocus()
{
    CPelElement::OnSetFocus();
    m_mouseSelecting = false;
    if (!m_editable) {
        Invalidate();
        return;
    }
    ui::CreateCaret(HostHandle(), 0, m_textBottom - m_textTop);
    if (m_selectOnFocus)
        SetSel(0, -1, false);
    else
        RestoreSel(false);
    ui::ShowCaret(HostHandle());
}

void CPelEditElement::OnKillFocus()
{
    m_mouseSelecting = false;
    CPelElement::OnKillFocus();
    if (m_editable && ui::CaretOwner() == HostHandle()) ui::DestroyCaret();
    m_scroll = 0;
    Invalidate();
}

void CPelEditElement::OnLButtonDown(unsigned, int x, int)
{
    m_mouseSelecting = true;
    // The mouse belongs to the element only while the button is held, so a
    // drag past the edge goes on selecting; the release gives it back.
    SetCapture();
    const int position = CharFromPoint(x);
    SetSel(position, position, true);
}

void CPelEditElement::OnLButtonUp(unsigned flags, int x, int y)
{
    m_mouseSelecting = false;
    ReleaseCapture(true, false);
    OnMouseMove(flags, x, y);
}

void CPelEditElement::OnMouseMove(unsigned, int x, int y)
{
    // The I-beam shows while the pointer is over the element; hovering
    // never takes the mouse, or the next click anywhere would come here.
    if (Contains(x, y) && !m_hovering) {
        m_hovering = true;
        g_savedCursor = ui::SetWindowCursor(HostHandle(), ui::CursorShape::IBeam);
    } else if (!Contains(x, y) && m_hovering && !m_mouseSelecting) {
        m_hovering = false;
        ui::SetWindowCursor(HostHandle(), g_savedCursor);
    }
    if (IsCaptured() && m_mouseSelecting) {
        const int position = CharFromPoint(x);
        if (position != m_caret) SetSel(Anchor(), position, false);
    }
}

void CPelEditElement::Draw(gdi::CDC& dc)
{
    if (!IsVisible()) return;
    const gdi::RECT& rect = *GetRect();
    dc.FillSolidRect(rect, (IsEnabled() ? GetBackColor() : kLightGrey) | kPaletteRelative);
    const gdi::RECT area = TextArea();
    if (HasFocus() && !m_editable) dc.FillSolidRect(area, kNavy | kPaletteRelative);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(area);
    DrawText(dc);
    dc.RestoreDC(saved);
}

void CPelEditElement::DrawText(gdi::CDC& dc)
{
    gdi::HFONT previousFont = nullptr;
    if (GetFontHolder().GetFontHandle()) previousFont = dc.SelectObject(GetFontHolder().GetFontHandle());
    const unsigned format = gdi::DT_SINGLELINE | gdi::DT_NOPREFIX;
    gdi::RECT text{m_textLeft + m_scroll, m_textTop, m_textRight + m_scroll, m_textBottom};
    auto piece = [&](std::u32string_view chars, COLORREF color, bool opaque) {
        if (chars.empty()) return;
        const std::string utf8 = EncodeUtf8(chars);
        gdi::RECT r{text.left, text.top, text.left + dc.GetTextExtent(utf8).cx, text.bottom};
        dc.SetTextColor(color | kPaletteRelative);
        dc.SetBkMode(opaque ? gdi::OPAQUE : gdi::TRANSPARENT);
        if (opaque) dc.SetBkColor(kNavy | kPaletteRelative);
        dc.DrawText(utf8, r, format);
        text.left = r.right;
    };
    const std::u32string_view all(m_text);
    if (!IsEnabled()) {
        piece(all, kGrey, false);
    } else if (HasFocus() && !m_editable) {
        piece(all, kWhite, false);
    } else if (HasFocus() && m_selStart < m_selEnd) {
        piece(all.substr(0, std::size_t(m_selStart)), GetForeColor(), false);
        piece(all.substr(std::size_t(m_selStart), std::size_t(m_selEnd - m_selStart)), kWhite, true);
        piece(all.substr(std::size_t(m_selEnd)), GetForeColor(), false);
        dc.SetBkMode(gdi::TRANSPARENT);
    } else {
        piece(all, GetForeColor(), false);
    }
    if (previousFont) dc.SelectObject(previousFont);
}
