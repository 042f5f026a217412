/*
 * Connects the patient's complication object to its cache, which is given a loader that reads the
 * entries through the gateway, and searches the cached entries for the last one of a region.
 */
#include "Complic.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

HRESULT CComplic::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 117, registering);
}

HRESULT CComplic::Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
{
    return m_Cache.Init(pIComLorantDB, pIPatient,
                        [this] { return m_Cache.gateway->GetComplic(this, nullptr, nullptr); });
}

// Searches from the back, so of several entries with the code the last in the cache is returned.
// The pointer leads into the cache and is not a copy; do not free it or keep it past a change of
// the entries. No match gives null with S_OK.
HRESULT CComplic::GetLastComplic(tagCOMPLIC** pEntry, ULONG dwCID)
{
    if (!pEntry) return S_OK;
    *pEntry = nullptr;
    for (std::size_t i = m_Cache.entries.size(); i-- > 0;)
        if (m_Cache.entries[i].m_dwRCID == dwCID) {
            *pEntry = &m_Cache.entries[i];
            break;
        }
    return S_OK;
}

} // namespace JXComObj
