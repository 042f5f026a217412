#pragma once
// A plain child window holding one scroll bar that fills it, so that an
// ordinary parent window (the grid windows) follows the scroll bar through a
// window message: each change of the bar's position sends the parent
// c_MsgScroll with wParam = the host's control id and lParam = the position.
// A host without parent drops the change. UI thread only.
//
// The bar is a plain scroll widget until the library's scroll bar control is
// available to host here.
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/UiTypes.h"

#include <QWidget>

class QScrollBar;

class CWndPelScrollHost : public QWidget {
public:
    // The id the scroll bar has inside its host.
    static constexpr unsigned kScrollBarId = 100;
    // "CWndPelScrollHost_OnScroll", registered when the library loads.
    static const UINT c_MsgScroll;

    CWndPelScrollHost();
    ~CWndPelScrollHost() override;

    // Makes the host a visible child of `parent` at `rectangle` with the control id `id`.
    bool Create(QWidget* parent, const platform::gdi::RECT& rectangle, unsigned id);
    QScrollBar* GetScrollBar() const { return scrollBar_; }
    unsigned GetDlgCtrlID() const { return id_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnScroll(int position);

    QScrollBar* scrollBar_;
    unsigned id_ = 0;
};
