/*
 * Adds no meter; tells the user that this is not available and returns FALSE.
 */
#include "app/standin/CMeterAddMeter.h"

#include "app/standin/NotAvailable.h"

CMeterAddMeter::CMeterAddMeter(S_APP_CONTEXT* context) : m_pAppContext(context) {}

BOOL CMeterAddMeter::AddMeter(VELMETAPATIENTLib::IMetaPatient* /*patient*/)
{
    ShowNotAvailable(nullptr, "CMeterAddMeter::AddMeter");
    return FALSE;
}
