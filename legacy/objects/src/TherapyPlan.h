#pragma once
// The TherapyPlan object: one patient's therapy plans, each in force from
// its date on, in date order; the plan valid at a date; a store that leaves
// out the plans the target patient covers already.
#include "FieldMap.h"
#include "HistoryObject.h"

namespace JXComObj {

const std::vector<FieldMap>& TherapyPlanMap(); // the columns of THERPLAN in order
void FreeTherapyPlan(tagTHERAPYPLANENTRY& entry);

class CTherapyPlan : public HistoryObject<ITherapyPlan, tagTHERAPYPLANENTRY, FreeTherapyPlan, LONG> {
public:
    static constexpr CLSID Clsid = CLSID_TherapyPlan;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CTherapyPlan, ITherapyPlan>();
    }

    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override;
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT InsertEntry(tagTHERAPYPLANENTRY* pEntry, INT* nPos, LONG bToDB) override;
    HRESULT DeleteEntry(tagTHERAPYPLANENTRY* pEntry) override;
    HRESULT StoreEntry(tagTHERAPYPLANENTRY* pEntry) override;
    HRESULT GetEntryByDate(char* szDate, tagTHERAPYPLANENTRY** pEntry, INT* pnIndex) override;
    HRESULT CheckForDuplicate(tagTHERAPYPLANENTRY* pEntry, LONG* pbExists) override;

};

} // namespace JXComObj
