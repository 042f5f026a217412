#pragma once
// The combo box's drop-down list: a popup contained window holding the
// entries (text and a 32-bit value) in insertion order or sorted without
// regard to case, with a scroll element when they do not fit. While shown it
// holds the mouse capture; the combo keeps the keyboard focus and passes
// keys on. It tells its owner window of a chosen entry and of its closing
// through two registered messages. Indices follow their entries when
// entries come and go, so none ever names another entry or one past the end.
#include "controls/CWndContained.h"
#include "controls/elements/CPelScrollElement.h"
#include "platform/ui/UiTypes.h"

#include <string>
#include <vector>

class CWndList : public CWndContained, public CPelElementListener {
public:
    // Message names, registered by name.
    static constexpr const char* kClosedMessage = "{7D9C83E0-786F-11d4-A207-00E0291C5B71}";
    static constexpr const char* kChosenMessage = "{980C0E70-7884-11d4-A207-00E0291C5B71}";
    static constexpr int kScrollWidth = 16;
    static unsigned ClosedMessage();
    static unsigned ChosenMessage();

    CWndList();
    ~CWndList() override;

    // Makes the window a hidden popup over `parent` that reports to `owner`.
    virtual bool Create(QWidget* parent, platform::ui::HWND owner);
    // Gives the capture back, hides and tells the owner.
    virtual void CloseUp();
    // Shows the list under the owner's window, without activation, with the capture.
    virtual void DropDown();
    virtual void SetIntegralHeight(bool integral);
    virtual void SetMaxListHeight(short heightPx);
    // Sorting compares without regard to case by the system's one collation, whatever the locale.
    virtual void SetLocale(unsigned lcid) { locale_ = lcid; }
    // Switching sorting on sorts the entries there are (equal texts keep their order).
    virtual void SetSorted(bool sorted);
    virtual void SetScrollBackColor(COLORREF color) { scroll_.SetBackColor(color); }
    virtual void SetScrollForeColor(COLORREF color) { scroll_.SetForeColor(color); }
    virtual void SetScrollShaftColor(COLORREF color) { scroll_.SetShaftColor(color); }
    virtual int AddItem(const std::string& text, long data);
    virtual int Clear();
    virtual void SelectItem(int index);
    virtual void RemoveItem(int index);
    virtual long GetItemData(int index) const;
    virtual void SetItemData(int index, long data);
    virtual int GetCount() const { return int(entries_.size()); }
    virtual int GetSelectedIndex() const { return selected_; }
    virtual std::string GetSelectedText() const;
    virtual void SelectNext();
    virtual void SelectPrevious();
    virtual void PageDown();
    virtual void PageUp();
    virtual void SelectFirst();
    virtual void SelectLast();
    virtual void EnsureVisible(int index);
    // Selects the entry and tells the owner it was chosen.
    virtual void NotifySelection(int index);
    // A key the combo passed on while the list shows.
    virtual void OnKeyDown(unsigned vk);

    void SetFont(IDispatch* font) override;
    // The font rows are drawn in (none: rows of no height, so no layout).
    void SetListFont(platform::gdi::HFONT font);
    // Rows of the height given, whatever the font.
    void SetItemHeight(int heightPx);
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& client) override;
    void OnElementScrolled(CPelElement*, long position) override;

    int ListHeight() const { return listHeight_; }
    int VisibleRows() const { return visibleRows_; }
    bool ScrollBarNeeded() const { return scrollNeeded_; }
    int Hot() const { return hot_; }
    int Top() const { return top_; }
    const std::string& TextAt(int index) const { return entries_.at(std::size_t(index)).text; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Entry {
        std::string text;
        long data;
    };
    bool InRange(int index) const { return index >= 0 && index < GetCount(); }
    bool Showing() const { return isVisible(); }
    void RecalcLayout();
    void Move(int index);
    // Moves an index past the insertion or removal of the entry at `at`.
    static void Shift(int& index, int at, int by);

    platform::ui::HWND owner_ = 0;
    CPelScrollElement scroll_;
    bool ignoreNextRelease_ = false;
    std::vector<Entry> entries_;
    bool sorted_ = false;
    unsigned locale_ = 1024;
    int selected_ = -1;
    int hot_ = -1;
    int top_ = -1;
    bool highlight_ = false;
    bool integralHeight_ = true;
    short maxListHeight_ = 100;
    int itemHeight_ = 0;
    int listHeight_ = 0;
    bool scrollNeeded_ = false;
    int visibleRows_ = 0;
};
