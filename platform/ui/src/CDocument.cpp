/*
 * Links a document and its views both ways, changing the list and each view's back pointer
 * together. Losing the last view closes an auto-deleting document, which then deletes itself.
 * Title and update rounds go through ForEachView, which copes with views or the document vanishing
 * midway.
 */
#include "platform/ui/CDocument.h"

#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"

#include <algorithm>

namespace platform::ui {

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Expires the weak pointer held by a running ForEachView, which then stops.
    alive_.reset();
    for (CView* view : views_) view->document_ = nullptr;
}

void CDocument::AddView(CView* view)
{
    if (!view || view->document_ == this) return;
    if (view->document_) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    const auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->document_ = nullptr;
    // This may delete the document, so no member may be touched afterwards.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (views_.empty() && autoDelete_) OnCloseDocument();
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
    if (autoDelete_) delete this;
}

template <class Step>
void CDocument::ForEachView(Step step)
{
    const std::weak_ptr<char> alive = alive_;
    // A step may change views_, so a copy is walked: views added meanwhile wait for the next
    // round, removed ones are skipped.
    const std::vector<CView*> round = views_;
    for (CView* view : round) {
        if (alive.expired()) return;
        if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
        step(view);
    }
}

void CDocument::SetTitle(const std::string& title)
{
    title_ = title;
    ForEachView([](CView* view) {
        if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle();
    });
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, void* hintObject)
{
    ForEachView([&](CView* view) {
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
    });
}

void CDocument::SendInitialUpdate()
{
    ForEachView([](CView* view) { view->OnInitialUpdate(); });
}

} // namespace platform::ui
