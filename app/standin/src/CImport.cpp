/*
 * Imports nothing: Import tells the user that the function is not available, and AutoImport does
 * the same unless SetSilent has turned its message off.
 */
#include "app/standin/CImport.h"

#include "app/standin/NotAvailable.h"

CImport::CImport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : m_pAppContext(context), m_pDocument(document), m_pMainWindow(mainWindow)
{
}

void CImport::Import() { ShowNotAvailable(m_pMainWindow, "CImport::Import"); }

void CImport::SetSilent(BOOL silent) { m_bSilent = silent; }

void CImport::AutoImport()
{
    if (!m_bSilent) ShowNotAvailable(m_pMainWindow, "CImport::AutoImport");
}

// No import takes place, so there is no patient to name.
std::uint32_t CImport::GetLastImportedPatient() const { return 0; }

void CImport::CheckAutoImportDirectory() {}
