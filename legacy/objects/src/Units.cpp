/*
 * Holds the unit definitions in a vector, looks them up by m_dwMID and passes inserts and updates
 * to the gateway. SetComDB has to come first for anything to reach the database; without it
 * InsertUnit and StoreUnit change the list alone.
 */
#include "Units.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

HRESULT CUnits::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 105, registering);
}

HRESULT CUnits::SetComDB(IComLorantDB* pIComLorantDB)
{
    m_pGateway = pIComLorantDB;
    return S_OK;
}

HRESULT CUnits::Add(tagUNITRANGEENTRY* pEntries, INT nCount)
{
    if (pEntries && nCount > 0) m_Entries.insert(m_Entries.end(), pEntries, pEntries + nCount);
    return S_OK;
}

HRESULT CUnits::GetUnit(tagUNITRANGEENTRY** pUnit, ULONG dwMID)
{
    for (tagUNITRANGEENTRY& e : m_Entries)
        if (e.m_dwMID == dwMID) {
            // Hands out a pointer into the vector, which Add, InsertUnit or Reload can make
            // invalid. If no entry matches, *pUnit keeps its old value.
            if (pUnit) *pUnit = &e;
            break;
        }
    return S_OK;
}

HRESULT CUnits::InsertUnit(tagUNITRANGEENTRY** pUnit)
{
    if (!pUnit || !*pUnit) return S_OK;
    m_Entries.push_back(**pUnit);
    if (m_pGateway) m_pGateway->InsertUnit(pUnit);
    return S_OK;
}

HRESULT CUnits::StoreUnit(tagUNITRANGEENTRY** pUnit)
{
    if (!pUnit || !*pUnit) return S_OK;
    if (m_pGateway) m_pGateway->StoreUnit(pUnit);
    // Only the first entry with this m_dwMID is replaced; an unknown one is not added.
    for (tagUNITRANGEENTRY& e : m_Entries)
        if (e.m_dwMID == (*pUnit)->m_dwMID) {
            e = **pUnit;
            break;
        }
    return S_OK;
}

HRESULT CUnits::Reload(IUnits** pIUnits)
{
    m_Entries.clear();
    if (!m_pGateway) return S_FALSE;
    return m_pGateway->CreateUnits(pIUnits);
}

} // namespace JXComObj
