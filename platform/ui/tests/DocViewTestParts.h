/*
 * Records routed commands, updates and activations as short strings, such as "a:7" for a command
 * in view a or "doc:7" in the document. All objects of a test write to the same log, so one
 * comparison checks both what happened and in what order across them. The log is held by reference
 * and must outlive the objects.
 */
#pragma once
// Documents, views and frames that write what happens to them into one log,
// shared by the document/view and frame tests.
#include "platform/gdi/CDC.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"

#include <functional>
#include <string>
#include <vector>

namespace docview_testing {

using platform::ui::CView;
using platform::ui::LPARAM;

using Log = std::vector<std::string>;

// Declared ahead because LoggingView calls it, while its body needs the complete LoggingView for
// the cast.
inline std::string NameOf(const CView* view);

class LoggingView : public CView {
public:
    LoggingView(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    const std::string& Name() const { return name_; }
    // The entry is written before extra runs, so whatever extra causes is logged after the command
    // itself.
    void Handle(UINT id, std::function<void()> extra = {})
    {
        MapCommand(id, [this, id, extra] {
            log_.push_back(name_ + ":" + std::to_string(id));
            if (extra) extra();
        });
    }
    void UpdateWith(UINT id, std::function<void(platform::ui::CCmdUI&)> handler) { MapUpdate(id, std::move(handler)); }
    std::function<void()> onUpdate;

    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override
    {
        log_.push_back(name_ + ":update(" + NameOf(sender) + "," + std::to_string(hint) + "," +
                       (hintObject ? "object" : "none") + ")");
        // Comes last because the hook may destroy this view, after which no member may be touched.
        if (onUpdate) onUpdate();
    }
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override
    {
        log_.push_back(name_ + ":activate(" + (activate ? "1," : "0,") + NameOf(activated) + "," +
                       NameOf(deactivated) + ")");
    }
    void OnDraw(platform::gdi::CDC* dc) override
    {
        // Covers only the top left 10 by 10 pixels, so a test can also check a point that must
        // stay unpainted.
        dc->FillSolidRect(platform::gdi::RECT{0, 0, 10, 10}, platform::gdi::RGB(255, 0, 0));
    }

private:
    std::string name_;
    Log& log_;
};

inline std::string NameOf(const CView* view)
{
    if (!view) return "none";
    const auto* logging = dynamic_cast<const LoggingView*>(view);
    // A view of another class has no name to give and shows up as "?", distinct from "none" for no
    // view at all.
    return logging ? logging->Name() : "?";
}

class LoggingDocument : public platform::ui::CDocument {
public:
    LoggingDocument(Log& log, bool* deleted = nullptr) : log_(log), deleted_(deleted) {}
    ~LoggingDocument() override
    {
        // Reports the deletion through the caller's flag, since the document itself can no longer
        // be asked. The flag has to outlive the document.
        if (deleted_) *deleted_ = true;
    }
    void Handle(UINT id)
    {
        MapCommand(id, [this, id] { log_.push_back("doc:" + std::to_string(id)); });
    }
    void UpdateWith(UINT id, std::function<void(platform::ui::CCmdUI&)> handler) { MapUpdate(id, std::move(handler)); }

private:
    Log& log_;
    bool* deleted_;
};

class LoggingFrame : public platform::ui::CFrameWnd {
public:
    explicit LoggingFrame(Log& log) : log_(log) {}
    void Handle(UINT id, std::function<void()> extra = {})
    {
        MapCommand(id, [this, id, extra] {
            log_.push_back("frame:" + std::to_string(id));
            if (extra) extra();
        });
    }
    void UpdateWith(UINT id, std::function<void(platform::ui::CCmdUI&)> handler) { MapUpdate(id, std::move(handler)); }

private:
    Log& log_;
};

} // namespace docview_testing
