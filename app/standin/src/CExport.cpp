/*
 * Exports nothing; the call only tells the user that the function is not available.
 */
#include "app/standin/CExport.h"

#include "app/standin/NotAvailable.h"

CExport::CExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : m_pAppContext(context), m_pDocument(document), m_pMainWindow(mainWindow)
{
}

void CExport::Export() { ShowNotAvailable(m_pMainWindow, "CExport::Export"); }
