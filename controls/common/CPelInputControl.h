#pragma once
// A control of the library that handles its window's mouse, keys, focus,
// capture changes, size and registered messages itself. The handlers run
// before the base control's stock events; one that answers true keeps the
// event from them (the push button fires only Click, say).
#include "controls/CPelOleControl.h"
#include "controls/elements/CPelElement.h"

class QKeyEvent;

#include <memory>
#include <string>

class CPelInputControl : public CPelOleControl {
public:
    // Virtual keys the controls handle.
    static constexpr unsigned VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
                              VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;

    ~CPelInputControl() override;

    // Handlers in client coordinates; flags are MK_ bits.
    virtual bool OnLButtonDown(unsigned, int, int) { return false; }
    // A double click presses again, unless a control says otherwise.
    virtual bool OnLButtonDblClk(unsigned flags, int x, int y) { return OnLButtonDown(flags, x, y); }
    virtual bool OnLButtonUp(unsigned, int, int) { return false; }
    virtual bool OnMouseMove(unsigned, int, int) { return false; }
    virtual bool OnOtherButton() { return false; }
    virtual bool OnKeyDown(unsigned /*vk*/, unsigned /*flags*/) { return false; }
    virtual bool OnKeyUp(unsigned /*vk*/, unsigned /*flags*/) { return false; }
    // A typed character after its key-down (control letters as codes 1 to 26
    // with MK_CONTROL in `flags`); true when handled.
    virtual bool OnChar(char32_t /*ch*/, unsigned /*flags*/) { return false; }
    // A character the input method committed (the widget asks for input
    // methods when the control handles them).
    virtual bool OnImeChar(char32_t /*ch*/) { return false; }
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // Another window took the capture, or it was released.
    virtual void OnCaptureChanged() {}
    virtual void OnSize(int /*cx*/, int /*cy*/) {}
    // A registered window message; true when handled (with `result`).
    virtual bool OnWindowMessage(unsigned /*message*/, platform::ui::WPARAM, platform::ui::LPARAM,
                                 platform::ui::LRESULT& /*result*/)
    {
        return false;
    }

    // The library's control whose window is `window`, null for any other window.
    static CPelInputControl* FromWindow(const QWidget* window);
    // The first characters of the window's class name ("PelRadioCtrl"), empty for other windows.
    static std::string WindowClassOf(const QWidget* window);

    // Whether the control's window holds the keyboard focus.
    bool HasFocus() const { return focused_; }
    // How the focus came last (a click gives it before the press arrives).
    Qt::FocusReason LastFocusReason() const { return focusReason_; }
    platform::ui::HWND Hwnd() const;

protected:
    explicit CPelInputControl(REFIID events);
    // Sets a property once its sinks allow the edit, then tells them of the
    // change; false when they vetoed it.
    template <class T>
    bool Change(DISPID id, T& member, T value)
    {
        if (!BoundPropertyRequestEdit(id)) return false;
        member = value;
        BoundPropertyChanged(id);
        return true;
    }
    void OnCreate() override;

private:
    class Filter;

    std::unique_ptr<Filter> filter_;
    bool focused_ = false;
    Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
};

// The virtual-key code of a Qt key; 0 for keys the controls do not use.
unsigned VirtualKeyOf(int qtKey);
// The MK_ bits of a key event's Shift, Ctrl and Alt.
unsigned KeyFlagsOf(const QKeyEvent* e);
// The characters a key press types: a letter with Ctrl is its control code
// (Ctrl+A is 1), as typed text has it on every platform.
std::u32string TypedCharsOf(const QKeyEvent* e);
