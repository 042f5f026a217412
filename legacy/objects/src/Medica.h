/*
 * Fits the shared master/detail base to medication. The traits tell the base which fields and
 * gateway calls to use for an entry and its details, and the class maps the interface's methods
 * onto the base's routines. Entry logic therefore belongs in the base, and only what is particular
 * to the medication tables belongs here.
 */
#pragma once
// The Medica object: one patient's medication entries by date and control
// code, each with its medications; lists by visit period or by control code.
#include "ComplicTables.h"
#include "MasterDetailObject.h"

namespace JXComObj {

// Pairs a tagMEDICATN master with tagMEDIDATA details. The calls are static and take the gateway
// as an argument, so the traits hold no state.
struct MedicaTraits {
    using Detail = tagMEDIDATA;
    // Member pointers let the base read the code and reach the details without knowing the
    // record's field names.
    static constexpr std::uint32_t tagMEDICATN::*code = &tagMEDICATN::m_dwTCID;
    static constexpr tagMEDIDATA* tagMEDICATN::*details = &tagMEDICATN::m_pMediData;
    static constexpr const char* tables = "MEDICATN,MEDIDATA";
    static HRESULT InsertMaster(IComLorantDB* g, tagMEDICATN* e) { return g->InsertMedicatnEntry(e); }
    // Detail calls take eid beside the record, whereas the master calls need the entry alone.
    static HRESULT InsertDetail(IComLorantDB* g, LONG eid, tagMEDIDATA* d) { return g->InsertMediDataEntry(eid, d); }
    static HRESULT DeleteDetail(IComLorantDB* g, LONG eid, tagMEDIDATA* d) { return g->DeleteMediDataEntry(eid, d); }
    static HRESULT DeleteEntry(IComLorantDB* g, tagMEDICATN* e) { return g->DeleteMedicatnEntry(e); }
    static HRESULT StoreMaster(IComLorantDB* g, tagMEDICATN* e) { return g->StoreMedicatnEntry(e); }
};

class CMedica : public MasterDetailObject<IMedica, tagMEDICATN, FreeMedicatn, MedicaTraits> {
public:
    static constexpr CLSID Clsid = CLSID_Medica;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CMedica, IMedica>();
    }

    HRESULT InsertEntry(tagMEDICATN* pMedicatnEntry, tagMEDIDATA* pMediDataEntries, INT nCount, INT* nPos,
                        LONG bToDB) override
    {
        return InsertEntryWithDetails(pMedicatnEntry, pMediDataEntries, nCount, nPos, bToDB);
    }
    HRESULT GetListByDate(char* szDate, tagMEDICATN*** pMedicatnList, INT* pnCount) override
    {
        return ListByDate(szDate, pMedicatnList, pnCount);
    }
    HRESULT GetListByControl(ULONG dwTCID, tagMEDICATN*** pMedicatnList, INT* pnCount) override
    {
        return ListByCode(dwTCID, pMedicatnList, pnCount);
    }
    HRESULT DeleteAt(INT nIndex) override { return DeleteListed(nIndex); }
    HRESULT UpdateMedicatnList(tagMEDICATN*** pMedicatnList, INT* pnCount) override
    {
        return UpdateList(pMedicatnList, pnCount);
    }
    HRESULT UpdateEntry(INT nIndex, tagMEDIDATA* pMediDataEntries, INT nCount) override
    {
        return UpdateListed(nIndex, pMediDataEntries, nCount);
    }
    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override;
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override
    {
        return StoreInto<CMedica>(pIPat, progress, plDupls, plNoSaves);
    }
    // The answer is in pbExists, as the result is S_OK either way; a null entry counts as not
    // held.
    HRESULT CheckForDuplicate(tagMEDICATN* pMedicatn, LONG* pbExists) override
    {
        if (pbExists) *pbExists = pMedicatn && Holds(*pMedicatn) ? 1 : 0;
        return S_OK;
    }
};

} // namespace JXComObj
