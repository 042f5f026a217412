/*
 * Adapts a general master and detail object to complications. CComplic answers the IComplic calls
 * mostly by forwarding them to its base class, and ComplicTraits tells that base which fields hold
 * the code and the details and which gateway operations to call. Data thus passes from the
 * interface through the base and the traits to IComLorantDB.
 */
#pragma once
// The Complic object: one patient's complication entries by date and
// region code, each with its details; lists by visit period or by region.
#include "ComplicTables.h"
#include "MasterDetailObject.h"

namespace JXComObj {

// Each function only forwards to one gateway operation and returns its result unchanged, so errors
// reach the base class as the gateway reports them.
struct ComplicTraits {
    using Detail = tagCOMPLICDATA;
    // Pointers to members, which let the base class reach the code and the detail array of an
    // entry without knowing its type.
    static constexpr std::uint32_t tagCOMPLIC::*code = &tagCOMPLIC::m_dwRCID;
    static constexpr tagCOMPLICDATA* tagCOMPLIC::*details = &tagCOMPLIC::m_pComplicData;
    static constexpr const char* tables = "COMPLIC,COMPDATA";
    static HRESULT InsertMaster(IComLorantDB* g, tagCOMPLIC* e) { return g->InsertComplicEntry(e); }
    // The detail operations take the entry's ID as a separate argument, whereas the master
    // operations get the entry alone.
    static HRESULT InsertDetail(IComLorantDB* g, LONG eid, tagCOMPLICDATA* d) { return g->InsertComplicDataEntry(eid, d); }
    static HRESULT DeleteDetail(IComLorantDB* g, LONG eid, tagCOMPLICDATA* d) { return g->DeleteComplicDataEntry(eid, d); }
    static HRESULT DeleteEntry(IComLorantDB* g, tagCOMPLIC* e) { return g->DeleteComplicEntry(e); }
    static HRESULT StoreMaster(IComLorantDB* g, tagCOMPLIC* e) { return g->StoreComplicEntry(e); }
};

class CComplic : public MasterDetailObject<IComplic, tagCOMPLIC, FreeComplic, ComplicTraits> {
public:
    static constexpr CLSID Clsid = CLSID_Complic;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CComplic, IComplic>();
    }

    HRESULT InsertEntry(tagCOMPLIC* pComplicEntry, tagCOMPLICDATA* pCompDataEntries, INT nCount, INT* nPos,
                        LONG bToDB) override
    {
        return InsertEntryWithDetails(pComplicEntry, pCompDataEntries, nCount, nPos, bToDB);
    }
    HRESULT GetListByDate(char* szDate, tagCOMPLIC*** pComplicList, INT* pnCount) override
    {
        return ListByDate(szDate, pComplicList, pnCount);
    }
    HRESULT GetListByRegion(ULONG dwRCID, tagCOMPLIC*** pComplicList, INT* pnCount) override
    {
        return ListByCode(dwRCID, pComplicList, pnCount);
    }
    // The index refers to a position in a list given out by this object, not to a row ID of the
    // table.
    HRESULT DeleteAt(INT nIndex) override { return DeleteListed(nIndex); }
    HRESULT UpdateComplicList(tagCOMPLIC*** pComplicList, INT* pnCount) override
    {
        return UpdateList(pComplicList, pnCount);
    }
    HRESULT UpdateEntry(INT nIndex, tagCOMPLICDATA* pCompDataEntries, INT nCount) override
    {
        return UpdateListed(nIndex, pCompDataEntries, nCount);
    }
    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override;
    // Names CComplic as the type to store into, which the base class cannot know by itself.
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override
    {
        return StoreInto<CComplic>(pIPat, progress, plDupls, plNoSaves);
    }
    HRESULT GetLastComplic(tagCOMPLIC** pEntry, ULONG dwCID) override;
    HRESULT CheckForDuplicate(tagCOMPLIC* pComplic, LONG* pbExists) override
    {
        // && binds more tightly than the conditional, so a null entry gives 0 without calling
        // Holds. A null pbExists is accepted and the result is S_OK in any case.
        if (pbExists) *pbExists = pComplic && Holds(*pComplic) ? 1 : 0;
        return S_OK;
    }
};

} // namespace JXComObj
