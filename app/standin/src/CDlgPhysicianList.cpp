/*
 * Lists nothing: DoModal tells the user that the function is not available and returns the cancel
 * result.
 */
#include "app/standin/CDlgPhysicianList.h"

#include "app/standin/NotAvailable.h"

CDlgPhysicianList::CDlgPhysicianList(S_APP_CONTEXT* context, QWidget* parent)
    : m_pAppContext(context), m_pParent(parent)
{}

int CDlgPhysicianList::DoModal()
{
    ShowNotAvailable(m_pParent, "CDlgPhysicianList::DoModal");
    return 2; // IDCANCEL
}
