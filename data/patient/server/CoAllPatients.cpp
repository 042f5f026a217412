/*
 * Registers the patient list class and opens its database connection on creation; a failed
 * connection is logged and its code returned, so the object is not created.
 */
#include "server/CoAllPatients.h"

#include "VelUtilities/Registration.h"
#include "data/common/CCommonDatabase.h"

namespace MetaPatient {

HRESULT CoAllPatients::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 103, registering);
}

HRESULT CoAllPatients::FinalConstruct()
{
    const HRESULT hr = CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide);
    if (FAILED(hr)) WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to connect to database.");
    return hr;
}

} // namespace MetaPatient
