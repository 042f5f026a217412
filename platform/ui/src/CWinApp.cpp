/*
 * Ends the command chain: GetApp returns the application object constructed last, and commands it
 * does not handle go on to fallback_, if set.
 */
#include "platform/ui/CWinApp.h"

namespace platform::ui {
namespace {

CWinApp* theApp = nullptr;

} // namespace

CWinApp::CWinApp()
{
    theApp = this;
}

CWinApp::~CWinApp()
{
    if (theApp == this) theApp = nullptr;
}

CWinApp* CWinApp::GetApp() { return theApp; }

bool CWinApp::OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo)
{
    if (DispatchOwn(id, code, ui, handlerInfo)) return true;
    return fallback_ && fallback_->OnCmdMsg(id, code, ui, handlerInfo);
}

} // namespace platform::ui
