/*
 * Sets up no meter; tells the user that this is not available and returns FALSE.
 */
#include "app/standin/CMeterSetup.h"

#include "app/standin/NotAvailable.h"

CMeterSetup::CMeterSetup(S_APP_CONTEXT* context) : m_pAppContext(context) {}

BOOL CMeterSetup::SetUp(VELMETAPATIENTLib::IMetaPatient* /*patient*/)
{
    ShowNotAvailable(nullptr, "CMeterSetup::SetUp");
    return FALSE;
}
