/*
 * Stands between a document and a frame: commands try the view's own handlers and then its
 * document, and both screen painting and printing end in OnDraw. A command event also makes the
 * enclosing frame refresh its bars.
 */
#include "platform/ui/CView.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/WindowMessages.h"

#include <QPainter>
#include <QPointer>

namespace platform::ui {

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView()
{
    // Signs off from the document, which would otherwise keep a pointer to a destroyed view.
    if (document_) document_->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    // The frame is seldom the direct parent: a view in a frame's pane has the pane in between.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
    return nullptr;
}

// A first update has no sender and no hint, and by default just repaints.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, void*) { update(); }

void CView::OnActivateView(bool, CView*, CView*) {}

void CView::OnPrepareDC(gdi::CDC*, print::CPrintInfo*) {}

bool CView::OnPreparePrinting(print::CPrintInfo*) { return true; }

void CView::OnBeginPrinting(gdi::CDC*, print::CPrintInfo*) {}

void CView::OnPrint(gdi::CDC* dc, print::CPrintInfo*) { OnDraw(dc); }

void CView::OnEndPrinting(gdi::CDC*, print::CPrintInfo*) {}

bool CView::OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo)
{
    // A handler may destroy this view: nothing of it is touched after one ran.
    if (DispatchOwn(id, code, ui, handlerInfo)) return true;
    return document_ && document_->OnCmdMsg(id, code, ui, handlerInfo);
}

bool CView::event(QEvent* event)
{
    if (const auto id = CommandOf(*event)) {
        // The frame's items follow the command, as after one the frame routes;
        // the handler may destroy this view.
        const QPointer<CFrameWnd> frame = GetParentFrame();
        SetCommandResult(*event, RunCommand(*id));
        if (frame) frame->UpdateCommandBars();
        return true;
    }
    // The type is compared first because the cast is valid only for that event class.
    if (event->type() == WindowMessageEvent::EventType() &&
        static_cast<WindowMessageEvent*>(event)->Message() == WM_INITIALUPDATE) {
        OnInitialUpdate();
        return true;
    }
    return QWidget::event(event);
}

void CView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC dc;
    gdi::DeviceCaps caps = gdi::ScreenDeviceCaps();
    if (!dc.CreateForPainter(painter, caps)) return;
    // The null print info tells a screen paint from a printed page.
    OnPrepareDC(&dc, nullptr);
    OnDraw(&dc);
}

} // namespace platform::ui
