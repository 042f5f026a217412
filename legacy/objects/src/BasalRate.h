#pragma once
// The BasalRate object: one patient's pump basal-rate profiles in date
// order (one date's profiles as read or inserted), the profile valid at a
// date, and a store that leaves out the profiles the target patient covers.
#include "FieldMap.h"
#include "HistoryObject.h"

namespace JXComObj {

const std::vector<FieldMap>& BasalRateMap(); // the columns of PUMP in order
void FreeBasalRate(tagBASALRATEENTRY& entry);

class CBasalRate : public HistoryObject<IBasalRate, tagBASALRATEENTRY, FreeBasalRate> {
public:
    static constexpr CLSID Clsid = CLSID_BasalRate;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CBasalRate, IBasalRate>();
    }

    HRESULT InsertEntry(tagBASALRATEENTRY* pEntry, INT* nPos, LONG bToDB) override;
    HRESULT GetEntryByDate(char* szDate, tagBASALRATEENTRY** pEntry, INT* pnIndex) override;
    HRESULT DeleteEntry(tagBASALRATEENTRY* pEntry, INT nIndex) override;
    HRESULT UpdateEntry(tagBASALRATEENTRY* pEntry) override;
    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override;
    HRESULT Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT GetBasalRateList(tagBASALRATEENTRY*** pBasalRateList, INT* pnCount) override;
    HRESULT Reset() override;
    HRESULT CheckForDuplicate(tagBASALRATEENTRY* pEntry, LONG* pbExists) override;

private:
    std::vector<tagBASALRATEENTRY*> m_List;
};

} // namespace JXComObj
