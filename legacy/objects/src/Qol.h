#pragma once
// The Qol object: one patient's quality-of-life questionnaires in date
// order with a current one (found by date or just inserted) that deletes
// and updates act on.
#include "FieldMap.h"
#include "HistoryObject.h"

namespace JXComObj {

const std::vector<FieldMap>& QolMap(); // the columns of QOL in order
void FreeQol(tagQOL& entry);

class CQol : public HistoryObject<IQol, tagQOL, FreeQol> {
public:
    static constexpr CLSID Clsid = CLSID_Qol;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CQol, IQol>();
    }

    HRESULT InsertEntry(tagQOL* pQolEntry, INT* nPos, LONG bToDB) override;
    HRESULT GetEntryByDate(char* szDate, tagQOL** pQolEntry, INT* pnIndex) override;
    HRESULT DeleteEntry() override;
    HRESULT UpdateEntry() override;
    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override;
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT CheckForDuplicate(tagQOL* pQol, LONG* pbExists) override;

private:
    INT m_nCurrent = -1; // position of the current entry
};

} // namespace JXComObj
