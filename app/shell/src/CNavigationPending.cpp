// Provisional: the parts of navigation that wait for the report views and the
// stand-in dialogs.
#include "app/shell/CNavigation.h"

bool CNavigation::RunSystemOptionsAtStart() { return false; }
bool CNavigation::RunPatientListAtStart() { return false; }
void CNavigation::DisplayScreen(CScreen*) {}
CViewOnScreen* CNavigation::GetActiveView() const { return nullptr; }
CScreen* CNavigation::GetActiveScreen() const { return nullptr; }
void CNavigation::OnPatientList() {}
void CNavigation::OnPhysicianList() {}
void CNavigation::OnSystemOptions() {}
void CNavigation::OnBackup() {}
void CNavigation::OnRestore() {}
void CNavigation::PrintReport(int) {}
