/*
 * Registers the Medica object and gives its cache the loader that has the gateway fill this object
 * with the patient's medication.
 */
#include "Medica.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

HRESULT CMedica::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 118, registering);
}

HRESULT CMedica::Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
{
    // The loader reads the gateway from the cache when it runs, not when it is made.
    return m_Cache.Init(pIComLorantDB, pIPatient,
                        [this] { return m_Cache.gateway->GetMedication(this, nullptr, nullptr); });
}

} // namespace JXComObj
