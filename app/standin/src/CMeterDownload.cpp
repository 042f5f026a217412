/*
 * Downloads nothing; tells the user that this is not available and returns FALSE.
 */
#include "app/standin/CMeterDownload.h"

#include "app/standin/NotAvailable.h"

CMeterDownload::CMeterDownload(S_APP_CONTEXT* context) : m_pAppContext(context) {}

BOOL CMeterDownload::Download(VELMETAPATIENTLib::IMetaPatient* /*patient*/)
{
    ShowNotAvailable(nullptr, "CMeterDownload::Download");
    return FALSE;
}
