#pragma once
// A frame: a main window with one pane that shows one active view at a time.
// Commands reach it as WM_COMMAND and go to the active view (then its
// document), the frame's own table and the application (then its fallback).
// Menus and tool bars handed to AddCommandBar are brought up to date before
// a menu opens and after each command. The caption is "title - application",
// the title being the active view's document's. UI thread only.
#include "platform/ui/CCmdTarget.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>

class QMenu;
class QStackedWidget;

namespace platform::ui {

class CDocument;
class CView;

class CFrameWnd : public QMainWindow, public CCmdTarget {
public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Puts the view in the pane (hidden until activated) and, with a
    // document, attaches it there. The frame owns the view.
    CView* CreateView(std::unique_ptr<CView> view, CDocument* document);
    // Makes the view (or none) the active one and shows it in the pane;
    // nothing when it already is.
    virtual void ActivateView(CView* view);
    // Destroys the view, activating none first when it is the active one.
    virtual void DestroyView(CView* view);
    CView* GetActiveView() const { return activeView_; }
    // Sets the active view without touching the pane; with `notify` both
    // views are told (OnActivateView).
    void SetActiveView(CView* view, bool notify = true);
    CDocument* GetActiveDocument() const;

    // The application part of the caption.
    void SetAppTitle(const std::string& title);
    const std::string& GetAppTitle() const { return appTitle_; }
    // Sets the caption from the active document's title.
    virtual void OnUpdateFrameTitle();

    // Keeps the command items of a menu, menu bar or tool bar up to date.
    void AddCommandBar(QWidget* bar);
    // The update pass over every command bar.
    void UpdateCommandBars();

    // The active view (then its document), the frame, the application.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo) override;

protected:
    bool event(QEvent* event) override;

private:
    void WatchMenu(QMenu* menu);

    QStackedWidget* pane_;
    QWidget* empty_;
    QPointer<CView> activeView_;
    std::string appTitle_;
    QList<QPointer<QWidget>> bars_;
};

} // namespace platform::ui
