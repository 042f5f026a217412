#include "app/shell/CNavigatedView.h"

#include "app/shell/CNavigation.h"

void CNavigatedView::DisplayStandardReports()
{
    // An ExNavigation goes back to the view's event sink, which logs it.
    if (m_pContext && m_pContext->pNavigation) m_pContext->pNavigation->DisplayScreen(ID_SCREEN_LOGBOOK);
}
