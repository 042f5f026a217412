#pragma once
// A view: a widget that shows its document. It receives the document's
// updates (OnUpdate with the sender and the hint), its initial update (also
// as WM_INITIALUPDATE), activation with both views, and draws through a
// device context (OnDraw) on the screen and on paper. Commands go to its own
// table first, then to its document's. The print cycle (platform/print)
// calls the printing operations. UI thread only.
#include "platform/ui/CCmdTarget.h"

#include <QWidget>

namespace platform::gdi {
class CDC;
}
namespace platform::print {
class CPrintInfo;
}

namespace platform::ui {

class CDocument;
class CFrameWnd;

inline constexpr UINT WM_INITIALUPDATE = 0x0364;

class CView : public QWidget, public CCmdTarget {
public:
    explicit CView(QWidget* parent = nullptr);
    // Leaves its document (which may delete itself then).
    ~CView() override;

    // Null once the view left its document or the document was deleted.
    CDocument* GetDocument() const { return document_; }
    // The nearest frame among its parents; null when there is none.
    CFrameWnd* GetParentFrame() const;

    // The first update after the view joined its document: OnUpdate(none, 0, none).
    virtual void OnInitialUpdate();
    // The document changed; the base repaints the view.
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);
    // The frame's active view changed from `deactivated` to `activated`;
    // `activate` tells which of the two this view is. Nothing in the base.
    virtual void OnActivateView(bool activate, CView* activated, CView* deactivated);

    // Paints the view's content on the screen or a printed page.
    virtual void OnDraw(gdi::CDC* dc) = 0;
    // Sets up the context before drawing or printing a page (info null on
    // the screen). Nothing in the base.
    virtual void OnPrepareDC(gdi::CDC* dc, print::CPrintInfo* info);

    // The print cycle. Preparing answers whether to print (the base: yes);
    // printing a page draws it with OnDraw in the base.
    virtual bool OnPreparePrinting(print::CPrintInfo* info);
    virtual void OnBeginPrinting(gdi::CDC* dc, print::CPrintInfo* info);
    virtual void OnPrint(gdi::CDC* dc, print::CPrintInfo* info);
    virtual void OnEndPrinting(gdi::CDC* dc, print::CPrintInfo* info);

    // Its own table, then its document's.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CDocument;
    CDocument* document_ = nullptr;
};

} // namespace platform::ui
