#include "app/shell/navigation/CNavigatedView.h"

#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/bars/CWndShortcutBar.h"

void CNavigatedView::DisplayStandardReports()
{
    // An ExNavigation goes back to the view's event sink, which logs it.
    if (m_pContext && m_pContext->pNavigation) m_pContext->pNavigation->DisplayScreen(ID_SCREEN_LOGBOOK);
}

void CNavigatedView::SelectShortcutGroup(int index)
{
    CFrameOrvia* frame = m_pContext ? m_pContext->pMainFrame : nullptr;
    if (CWndShortcutBar* bar = frame ? frame->GetShortcutBar() : nullptr) bar->SelectGroup(index);
}
