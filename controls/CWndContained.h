#pragma once
// A real child window that looks and behaves like the library's elements:
// it carries the element state, paints flicker-free through an off-screen
// bitmap, repaints when enabled or disabled, and takes the mouse capture
// remembering who held it, so it can give it back (the combo box's
// drop-down list hangs below its control and captures the mouse).
#include "controls/elements/CPelElementBase.h"
#include "platform/ui/MouseCapture.h"

#include <QWidget>

class CWndContained : public QWidget, public CPelElementBase {
public:
    explicit CWndContained(CPelElementListener* listener = nullptr);

    // Makes the window a hidden child of `parent` at `bounds` with the control id `id`.
    virtual bool Create(QWidget* parent, unsigned id, const platform::gdi::RECT& bounds);
    // Paints the whole client area.
    virtual void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& client) = 0;
    // The element state first, then the window.
    virtual void EnableWindow(bool enable);
    // Takes the capture; a second call while holding it keeps the first remembered holder.
    virtual void SetCapture();
    // Releases the capture; with `restore` a remembered holder that still lives gets it back.
    virtual void ReleaseCapture(bool restore);

    unsigned GetDlgCtrlID() const { return id_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    unsigned id_ = 0;
    platform::ui::CaptureKeeper capture_;
};
