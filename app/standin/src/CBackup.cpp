/*
 * Answers the backup command with the not-available message over the main window.
 */
#include "app/standin/CBackup.h"

#include "app/standin/NotAvailable.h"

CBackup::CBackup(S_APP_CONTEXT* context, QWidget* mainWindow) : m_pAppContext(context), m_pMainWindow(mainWindow) {}

void CBackup::Backup() { ShowNotAvailable(m_pMainWindow, "CBackup::Backup"); }
