// Gateway operations of the patient history tables that later versions of
// this module reach (complications, medication, education, quality of life,
// therapy, therapy plans and basal rates): refused until their objects exist.
#include "ComLorantDB.h"

namespace JXComObj {

// The operation's own name is all that NotYetAvailable receives, so neither date is looked at and
// pIComplic is handed no entries. CComplic::Init gives its cache a loader that makes this very
// call with both dates null, so that loader returns whatever the refusal returns.
HRESULT CComLorantDB::GetComplic(IComplic* pIComplic, char* szDateFrom, char* szDateTo)
{
    return NotYetAvailable("GetComplic");
}

// ComplicTraits::DeleteDetail forwards here and passes the result back unchanged. Neither lEID nor
// pData is read, so a null pData gives the same answer as a filled one.
HRESULT CComLorantDB::DeleteComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData)
{
    return NotYetAvailable("DeleteComplicDataEntry");
}

HRESULT CComLorantDB::DeleteComplicEntry(tagCOMPLIC* pEntry)
{
    return NotYetAvailable("DeleteComplicEntry");
}

// Reached through ComplicTraits::InsertMaster. The entry is neither read nor written, so a caller
// finds no field of it changed after the refusal.
HRESULT CComLorantDB::InsertComplicEntry(tagCOMPLIC* pEntry)
{
    return NotYetAvailable("InsertComplicEntry");
}

// The literal has to be kept in step with the method's name by hand; nothing ties the two
// together, and the name is the one detail that tells this refusal from its neighbours.
HRESULT CComLorantDB::InsertComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData)
{
    return NotYetAvailable("InsertComplicDataEntry");
}

HRESULT CComLorantDB::StoreComplicEntry(tagCOMPLIC* pEntry)
{
    return NotYetAvailable("StoreComplicEntry");
}

HRESULT CComLorantDB::GetBasalRate(IBasalRate* pIBasalRate)
{
    return NotYetAvailable("GetBasalRate");
}

HRESULT CComLorantDB::GetTherapy(ITherapy* pITherapy)
{
    return NotYetAvailable("GetTherapy");
}

HRESULT CComLorantDB::GetTherapyPlan(ITherapyPlan* pITherapyPlan)
{
    return NotYetAvailable("GetTherapyPlan");
}

HRESULT CComLorantDB::DeleteTherapyEntry(LONG lID, char* szDate)
{
    return NotYetAvailable("DeleteTherapyEntry");
}

HRESULT CComLorantDB::InsertTherapyEntry(tagTHERAPYENTRY* pEntry)
{
    return NotYetAvailable("InsertTherapyEntry");
}

HRESULT CComLorantDB::StoreTherapyEntry(tagTHERAPYENTRY* pEntry, char* szOldDate)
{
    return NotYetAvailable("StoreTherapyEntry");
}

// No member of pIMedica is called, not even to ask for the patient, so the object keeps the state
// it had before the call.
HRESULT CComLorantDB::GetMedication(IMedica* pIMedica, char* szDateFrom, char* szDateTo)
{
    return NotYetAvailable("GetMedication");
}

HRESULT CComLorantDB::DeleteMediDataEntry(LONG lEID, tagMEDIDATA* pData)
{
    return NotYetAvailable("DeleteMediDataEntry");
}

// An entry and its details have separate operations here, as with complications; each refuses by
// itself and none calls another.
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

// Both date bounds are ignored, null or not, and pIEducation receives no records.
HRESULT CComLorantDB::GetEducation(IEducation* pIEducation, char* szDateFrom, char* szDateTo)
{
    return NotYetAvailable("GetEducation");
}

HRESULT CComLorantDB::InsertEducatnEntry(tagEDUCATN* pEntry)
{
    return NotYetAvailable("InsertEducatnEntry");
}

HRESULT CComLorantDB::StoreEducatnEntry(tagEDUCATN* pEntry)
{
    return NotYetAvailable("StoreEducatnEntry");
}

HRESULT CComLorantDB::DeleteEducatnEntry(tagEDUCATN* pEntry)
{
    return NotYetAvailable("DeleteEducatnEntry");
}

// The refusal comes before any use of pIQol or the dates, so no query is made here and the object
// is left as it was.
HRESULT CComLorantDB::GetQol(IQol* pIQol, char* szDateFrom, char* szDateTo)
{
    return NotYetAvailable("GetQol");
}

HRESULT CComLorantDB::InsertQolEntry(tagQOL* pEntry)
{
    return NotYetAvailable("InsertQolEntry");
}

HRESULT CComLorantDB::StoreQolEntry(tagQOL* pEntry)
{
    return NotYetAvailable("StoreQolEntry");
}

// The result of NotYetAvailable is returned as it is, so a caller must test it and not take the
// entry as deleted.
HRESULT CComLorantDB::DeleteQolEntry(tagQOL* pEntry)
{
    return NotYetAvailable("DeleteQolEntry");
}

HRESULT CComLorantDB::InsertBasalRateEntry(tagBASALRATEENTRY* pEntry)
{
    return NotYetAvailable("InsertBasalRateEntry");
}

HRESULT CComLorantDB::DeleteBasalRateEntry(tagBASALRATEENTRY* pEntry)
{
    return NotYetAvailable("DeleteBasalRateEntry");
}

HRESULT CComLorantDB::StoreBasalRateEntry(tagBASALRATEENTRY* pEntry)
{
    return NotYetAvailable("StoreBasalRateEntry");
}

HRESULT CComLorantDB::StoreTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry)
{
    return NotYetAvailable("StoreTherapyPlanEntry");
}

HRESULT CComLorantDB::InsertTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry)
{
    return NotYetAvailable("InsertTherapyPlanEntry");
}

HRESULT CComLorantDB::DeleteTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry)
{
    return NotYetAvailable("DeleteTherapyPlanEntry");
}

} // namespace JXComObj
