// Gateway operations of the patient history tables that later versions of
// this module reach (complications, medication, education, quality of life,
// therapy, therapy plans and basal rates): refused until their objects exist.
#include "ComLorantDB.h"

namespace JXComObj {

HRESULT CComLorantDB::GetComplic(IComplic* pIComplic, char* szDateFrom, char* szDateTo)
{
    return NotYetAvailable("GetComplic");
}

HRESULT CComLorantDB::DeleteComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData)
{
    return NotYetAvailable("DeleteComplicDataEntry");
}

HRESULT CComLorantDB::DeleteComplicEntry(tagCOMPLIC* pEntry)
{
    return NotYetAvailable("DeleteComplicEntry");
}

HRESULT CComLorantDB::InsertComplicEntry(tagCOMPLIC* pEntry)
{
    return NotYetAvailable("InsertComplicEntry");
}

HRESULT CComLorantDB::InsertComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData)
{
    return NotYetAvailable("InsertComplicDataEntry");
}

HRESULT CComLorantDB::StoreComplicEntry(tagCOMPLIC* pEntry)
{
    return NotYetAvailable("StoreComplicEntry");
}

HRESULT CComLorantDB::GetMedication(IMedica* pIMedica, char* szDateFrom, char* szDateTo)
{
    return NotYetAvailable("GetMedication");
}

HRESULT CComLorantDB::DeleteMediDataEntry(LONG lEID, tagMEDIDATA* pData)
{
    return NotYetAvailable("DeleteMediDataEntry");
}

HRESULT CComLorantDB::DeleteMedicatnEntry(tagMEDICATN* pEntry)
{
    return NotYetAvailable("DeleteMedicatnEntry");
}

HRESULT CComLorantDB::InsertMedicatnEntry(tagMEDICATN* pEntry)
{
    return NotYetAvailable("InsertMedicatnEntry");
}

HRESULT CComLorantDB::InsertMediDataEntry(LONG lEID, tagMEDIDATA* pData)
{
    return NotYetAvailable("InsertMediDataEntry");
}

HRESULT CComLorantDB::StoreMedicatnEntry(tagMEDICATN* pEntry)
{
    return NotYetAvailable("StoreMedicatnEntry");
}

} // namespace JXComObj
