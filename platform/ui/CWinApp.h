#pragma once
// The application as a command target: the last stop of every command route.
// What neither its own table nor an override handles goes to its fallback
// target, when one is set. One per process; it registers itself while it
// lives. UI thread only.
#include "platform/ui/CCmdTarget.h"

#include <QPointer>
#include <QWidget>

namespace platform::ui {

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    // The live application, null when none exists.
    static CWinApp* GetApp();

    // Where commands go that the application does not handle (not owned; null: none).
    void SetFallback(CCmdTarget* fallback) { fallback_ = fallback; }
    CCmdTarget* Fallback() const { return fallback_; }

    void SetMainWnd(QWidget* window) { mainWnd_ = window; }
    QWidget* GetMainWnd() const { return mainWnd_; }

    // Its own table, then the fallback.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo) override;

private:
    CCmdTarget* fallback_ = nullptr;
    QPointer<QWidget> mainWnd_;
};

} // namespace platform::ui
