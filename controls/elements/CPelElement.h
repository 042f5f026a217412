#pragma once
// A windowless element: a rectangle inside a host window that draws itself
// into the device context its control hands it, takes the mouse messages the
// control forwards (host client coordinates) and reports to its listener.
// Capture, caret and invalidation go through the host's handle.
#include "controls/elements/CPelElementBase.h"
#include "platform/ui/UiTypes.h"

#include <QPointer>
#include <QWidget>

// Key-state bits of the mouse and key handlers' `flags`.
inline constexpr unsigned MK_LBUTTON = 0x1;
inline constexpr unsigned MK_SHIFT = 0x4;
inline constexpr unsigned MK_CONTROL = 0x8;
inline constexpr unsigned MK_ALT = 0x20;

class CPelElement : public CPelElementBase {
public:
    CPelElement(CPelElementListener* listener, QWidget* host) : CPelElementBase(listener), m_host(host) {}

    void SetEnabled(bool enabled) override { m_enabled = enabled; }

    virtual void Draw(platform::gdi::CDC& dc) = 0;
    virtual bool HasFocus() const { return m_focus; }
    virtual void OnKillFocus() { m_focus = false; }
    virtual void OnSetFocus() { m_focus = true; }
    virtual bool IsCaptured() const { return m_captured; }
    // Releases the capture; with `restore` the window that held it before
    // gets it back. With `force` only the element's own state is cleared
    // (the capture was already taken away).
    virtual void ReleaseCapture(bool restore, bool force);
    // Takes the capture for the host, remembering the previous holder; a
    // second call while captured changes nothing.
    virtual void SetCapture();
    virtual bool IsEnabled() const { return m_enabled; }
    virtual const platform::gdi::RECT* GetRect() const { return &m_rect; }
    virtual void SetRect(const platform::gdi::RECT& rect) { m_rect = rect; }
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible) { m_visible = visible; }
    // Repaints the element's rectangle in the host, when the host exists.
    virtual void Invalidate();
    virtual void OnLButtonDown(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonDblClk(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnMouseMove(unsigned /*flags*/, int /*x*/, int /*y*/) {}

    QWidget* GetHost() const { return m_host; }
    // For owners whose window comes after the element (composites pass it to their parts).
    virtual void SetHost(QWidget* host) { m_host = host; }
    platform::ui::HWND HostHandle() const;
    platform::ui::HWND PreviousCapture() const { return m_previousCapture; }
    bool Contains(int x, int y) const
    {
        return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
    }

private:
    QPointer<QWidget> m_host; // not owned
    bool m_captured = false;
    platform::ui::HWND m_previousCapture = 0;
    bool m_enabled = true;
    platform::gdi::RECT m_rect{};
    bool m_visible = false;
    bool m_focus = false;
};
