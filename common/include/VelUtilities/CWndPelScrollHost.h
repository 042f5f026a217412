#pragma once
// A plain child window holding one scroll bar control (the library's
// PelScroll, control id 100) that fills it, so that an ordinary parent window
// (the grid windows) follows the bar through a window message: each Scroll
// event of the bar sends the parent c_MsgScroll with wParam = the host's
// control id and lParam = the new position. A host without parent drops the
// event. UI thread only.
#include "VelUtilities/CPelScroll.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/ui/UiTypes.h"

#include <QWidget>

#include <memory>

class CWndPelScrollHost : public QWidget {
public:
    // The id the scroll bar has inside its host.
    static constexpr unsigned kScrollBarId = 100;
    // "CWndPelScrollHost_OnScroll", registered when the library loads.
    static const UINT c_MsgScroll;

    CWndPelScrollHost();
    ~CWndPelScrollHost() override;

    // Makes the host a visible child of `parent` at `rectangle` with the
    // control id `id`, the scroll bar filling it. False when the scroll bar
    // cannot be created; the host then stays without parent.
    bool Create(QWidget* parent, const platform::gdi::RECT& rectangle, unsigned id);
    // The hosted bar's wrapper (range, position, colours).
    CPelScroll* GetScrollBar() const { return scrollBar_.get(); }
    unsigned GetDlgCtrlID() const { return id_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnScroll(LONG position);

    std::unique_ptr<CPelScroll> scrollBar_;
    unsigned id_ = 0;
};
