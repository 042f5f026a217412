#pragma once
// The library's single-line text editor without a window: text, selection
// and caret, drawn with the selection highlighted, scrolled so the caret
// stays visible, fed with characters, editing keys and mouse selection by
// its control. Ctrl+A selects everything; it copies and cuts but does not
// paste. Text is UTF-8; positions count characters.
#include "controls/elements/CPelElement.h"

#include <string>
#include <string_view>

class CPelEditElement : public CPelElement {
public:
    // Pixels between the element's rectangle and its text area.
    static constexpr int kMarginX = 2;
    static constexpr int kMarginY = 2;
    // Virtual keys the element handles.
    static constexpr unsigned VK_BACK = 8;
    static constexpr unsigned VK_END = 35;
    static constexpr unsigned VK_HOME = 36;
    static constexpr unsigned VK_LEFT = 37;
    static constexpr unsigned VK_RIGHT = 39;
    static constexpr unsigned VK_DELETE = 46;

    CPelEditElement(CPelElementListener* listener, QWidget* host);
    ~CPelEditElement() override;

    virtual std::string GetText() const;
    virtual void SetText(std::string_view text);
    virtual void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }
    virtual void SetSelectOnSetText(bool select) { m_selectOnSetText = select; }
    virtual void SetSelectOnFocus(bool select) { m_selectOnFocus = select; }
    virtual void SetAlignment(int alignment);
    virtual int GetCaretPos() const { return m_caret; }
    virtual void GetSel(int* start, int* end) const;
    // Selects from `anchor` to `caret` (-1: to the end) with the caret at the
    // second; ignored when not editable or out of range.
    virtual void SetSel(int anchor, int caret, bool noScroll = false);
    // A typed character; `flags` carries MK_CONTROL and MK_ALT.
    virtual void OnChar(char32_t ch, unsigned repeat, unsigned flags);
    // A character the input method committed.
    virtual void OnImeChar(char32_t ch, unsigned flags);
    // Editing keys; `flags` carries MK_SHIFT.
    virtual void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags);
    virtual void OnKeyUp(unsigned, unsigned, unsigned) {}
    virtual void RecalcLayout();
    // The position nearest to host x coordinate `x`.
    virtual int CharFromPoint(int x);
    // The position nearest to `x` pixels from the start of the text.
    virtual int CharFromX(int x);
    virtual void Copy();
    virtual bool Cut();
    virtual bool DeleteSelection();
    virtual void DrawText(platform::gdi::CDC& dc);
    virtual void OnNavigationKey(unsigned vk, bool shift);
    // Host x of the caret at `position`.
    virtual int CaretX(int position);
    virtual void RestoreSel(bool noScroll);
    virtual void ScrollCaretIntoView();

    void SetFont(IDispatch* font) override;
    void SetRect(const platform::gdi::RECT& rect) override;
    void Draw(platform::gdi::CDC& dc) override;
    void OnKillFocus() override;
    void OnSetFocus() override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonDblClk(unsigned, int, int) override { SetSel(0, -1, false); }
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    int GetScrollOffset() const { return m_scroll; }
    platform::gdi::RECT TextArea() const;

protected:
    // The text as characters, for the masked element.
    const std::u32string& Chars() const { return m_text; }
    // Stores new text without notifying; the layout follows.
    void Store(std::u32string text);
    void Changed();
    int Length() const { return int(m_text.size()); }
    int Anchor() const { return m_caret == m_selStart ? m_selEnd : m_selStart; }
    int TextWidth(std::u32string_view text);
    int TextHeight();

private:
    void InsertChar(char32_t ch);

    std::u32string m_text;
    int m_alignment = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_caret = 0;
    int m_textLeft = 0, m_textTop = 0, m_textRight = 0, m_textBottom = 0;
    int m_scroll = 0;
    bool m_suppressChar = false;
    bool m_selectOnFocus = false;
    bool m_editable = true;
    bool m_selectOnSetText = false;
    bool m_mouseSelecting = false;
    // The pointer is over the element and shows the I-beam.
    bool m_hovering = false;
};
