/*
 * Restores nothing; the call only tells the user that the function is not available.
 */
#include "app/standin/CRestore.h"

#include "app/standin/NotAvailable.h"

CRestore::CRestore(S_APP_CONTEXT* context, QWidget* mainWindow) : m_pAppContext(context), m_pMainWindow(mainWindow) {}

void CRestore::Restore() { ShowNotAvailable(m_pMainWindow, "CRestore::Restore"); }
