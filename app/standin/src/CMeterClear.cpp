/*
 * Clears no meter; tells the user that this is not available and returns FALSE.
 */
#include "app/standin/CMeterClear.h"

#include "app/standin/NotAvailable.h"

CMeterClear::CMeterClear(S_APP_CONTEXT* context) : m_pAppContext(context) {}

BOOL CMeterClear::Clear(VELMETAPATIENTLib::IMetaPatient* /*patient*/)
{
    ShowNotAvailable(nullptr, "CMeterClear::Clear");
    return FALSE;
}
