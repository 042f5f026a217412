#pragma once
// A document: the data its views show, with a title, a modified flag and the
// list of its views. Views join with AddView and leave by being destroyed
// (or RemoveView); a document with auto-delete on deletes itself when its
// last view goes, so such a document is made with new and never deleted by
// its maker. Deleting a document detaches the views it still has. A
// document passes commands it does not handle nowhere: views route to it
// after themselves. UI thread only.
#include "platform/ui/CCmdTarget.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class CView;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    // The view joins (a view of another document leaves that one first).
    void AddView(CView* view);
    // The view leaves; the last view leaving an auto-delete document closes it.
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return views_; }

    // The title; the frames of its views show it in their captions.
    virtual void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return title_; }

    virtual bool IsModified() { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    bool GetAutoDelete() const { return autoDelete_; }
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

    // Tells every view but the sender what changed: OnUpdate(sender, hint,
    // hintObject). A view that goes away during the round is skipped; when
    // the document itself goes, the round stops.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, void* hintObject = nullptr);
    // Gives every view its initial update.
    void SendInitialUpdate();

    // Empties the document's data (nothing in the base).
    virtual void DeleteContents() {}
    // Empties the document and, with auto-delete on, deletes it.
    virtual void OnCloseDocument();

protected:
    // After a view joined or left: an auto-delete document without views closes.
    virtual void OnChangedViewList();

private:
    // Runs `step` on each view still attached, stopping when the document goes.
    template <class Step>
    void ForEachView(Step step);

    std::vector<CView*> views_;
    std::string title_;
    bool modified_ = false;
    bool autoDelete_ = true;
    // Expires when the document is destroyed, so rounds over the views can stop.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace platform::ui
