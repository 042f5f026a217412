/*
 * Keeps a stack of views in a frame window, one of them active at a time, and offers commands to
 * that view first, then to the frame, then to the application. Activating a view brings its page
 * to the front, tells the old and new views and rebuilds the caption from the new view's document.
 * After a command event the registered bars refresh their items, while menus refresh theirs as
 * they open.
 */
#include "platform/ui/CFrameWnd.h"

#include "platform/ui/CDocument.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/CommandUpdate.h"

#include <QMenu>
#include <QStackedWidget>

namespace platform::ui {

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent), pane_(new QStackedWidget(this)), empty_(new QWidget)
{
    pane_->addWidget(empty_);
    setCentralWidget(pane_);
}

CFrameWnd::~CFrameWnd()
{
    // The views go while the frame is still whole: their documents may ask it
    // for its caption as they leave.
    activeView_ = nullptr;
    delete pane_;
}

CView* CFrameWnd::CreateView(std::unique_ptr<CView> view, CDocument* document)
{
    if (!view) return nullptr;
    CView* created = view.release();
    pane_->addWidget(created); // the pane owns it from here
    if (document) document->AddView(created);
    return created;
}

void CFrameWnd::ActivateView(CView* view)
{
    if (view == activeView_) return;
    // indexOf gives -1 for a view not yet in the pane, and the pane can only bring up a page it
    // holds.
    if (view && pane_->indexOf(view) < 0) pane_->addWidget(view);
    pane_->setCurrentWidget(view ? static_cast<QWidget*>(view) : empty_);
    SetActiveView(view);
    OnUpdateFrameTitle();
}

void CFrameWnd::DestroyView(CView* view)
{
    if (!view) return;
    // Deactivating first lets the view hear of it while it is still whole, and takes its document
    // out of the caption.
    if (view == activeView_) ActivateView(nullptr);
    delete view;
}

void CFrameWnd::SetActiveView(CView* view, bool notify)
{
    // The callbacks may destroy either view; the guarded pointers then turn null and the next call
    // is skipped.
    QPointer<CView> previous = activeView_;
    if (previous == view) return;
    activeView_ = view;
    if (!notify) return;
    QPointer<CView> next = view;
    if (previous) previous->OnActivateView(false, view, previous);
    if (next) next->OnActivateView(true, next, previous);
}

CDocument* CFrameWnd::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

void CFrameWnd::SetAppTitle(const std::string& title)
{
    appTitle_ = title;
    OnUpdateFrameTitle();
}

void CFrameWnd::OnUpdateFrameTitle()
{
    std::string caption = appTitle_;
    if (CDocument* document = GetActiveDocument()) {
        const std::string& title = document->GetTitle();
        // With "Notes" and "Editor" the caption is "Notes - Editor"; an untitled document leaves
        // just "Editor".
        if (!title.empty()) caption = appTitle_.empty() ? title : title + " - " + appTitle_;
    }
    setWindowTitle(QString::fromStdString(caption));
}

void CFrameWnd::AddCommandBar(QWidget* bar)
{
    if (!bar || bars_.contains(bar)) return;
    bars_.append(bar);
    if (auto* menu = qobject_cast<QMenu*>(bar)) {
        WatchMenu(menu);
        return;
    }
    for (QAction* action : bar->actions())
        if (QMenu* menu = action->menu()) WatchMenu(menu);
}

void CFrameWnd::WatchMenu(QMenu* menu)
{
    // The actions are read at each opening, so items added to the menu later are updated too.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateCommandItems(*this, menu->actions()); });
}

void CFrameWnd::UpdateCommandBars()
{
    // The loop runs over a copy, so an update handler may register or destroy bars meanwhile.
    const QList<QPointer<QWidget>> bars = bars_;
    for (const QPointer<QWidget>& bar : bars)
        if (bar) UpdateCommandItems(*this, bar->actions());
}

bool CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo)
{
    if (CView* view = activeView_; view && view->OnCmdMsg(id, code, ui, handlerInfo)) return true;
    if (DispatchOwn(id, code, ui, handlerInfo)) return true;
    CWinApp* app = CWinApp::GetApp();
    return app && app->OnCmdMsg(id, code, ui, handlerInfo);
}

bool CFrameWnd::event(QEvent* event)
{
    if (const auto id = CommandOf(*event)) {
        QPointer<CFrameWnd> self = this;
        const bool handled = RunCommand(*id);
        SetCommandResult(*event, handled);
        if (self) UpdateCommandBars();
        return true;
    }
    return QMainWindow::event(event);
}

} // namespace platform::ui
