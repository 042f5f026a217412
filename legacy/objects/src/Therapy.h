#pragma once
// The Therapy object: one patient's therapies, each in force from its date
// on, in date order; the entry valid at a date; a store that leaves out the
// therapies the target patient covers already.
#include <vector>

#include "FieldMap.h"
#include "HistoryObject.h"

namespace JXComObj {

const std::vector<FieldMap>& TherapyMap(); // the columns of THERAPY in order
void FreeTherapy(tagTHERAPYENTRY& entry);

class CTherapy : public HistoryObject<ITherapy, tagTHERAPYENTRY, FreeTherapy, LONG> {
public:
    static constexpr CLSID Clsid = CLSID_Therapy;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CTherapy, ITherapy>();
    }

    HRESULT InsertEntry(tagTHERAPYENTRY* pEntry, INT* nPos, LONG bToDB) override;
    HRESULT DeleteEntry(char* szDate) override;
    HRESULT StoreEntry(tagTHERAPYENTRY* pEntry, char* szOldDate) override;
    HRESULT GetTherapyList(tagTHERAPYENTRY*** pTherapyList, INT* pnCount) override;
    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override;
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT GetEntryByDate(char* szDate, tagTHERAPYENTRY** pEntry, INT* pnIndex) override;
    HRESULT CheckForDuplicate(tagTHERAPYENTRY* pEntry, LONG* pbExists) override;

private:
    std::vector<tagTHERAPYENTRY*> m_List;
};

} // namespace JXComObj
