#pragma once
// The Measure object: one patient's measurements other than the logbook's
// readings, ascending by kind, date and time, with unit conversion and
// display through the units object, duplicate checks and the merge that
// stores a new list against the stored one. The list owns its entries'
// comments (task-allocator blocks) and frees them when an entry leaves it.
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CMeasure : public platform::com::ComObjectRoot, public IMeasure {
public:
    static constexpr CLSID Clsid = CLSID_Measure;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CMeasure, IMeasure>();
    }
    void FinalRelease();

    HRESULT Add(tagMEASENTRY* pEntries, INT nCount) override;
    HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) override;
    HRESULT GetID(LONG* plID) override;
    HRESULT GetCount(INT* pnAll, INT* pnMeas, ULONG dwMID) override;
    HRESULT SetCountPat(LONG lCountPat) override;
    HRESULT GetAt(INT nIndex, tagMEASENTRY** pEntry) override;
    HRESULT Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT InsertArray(IMeasure* pIMeasure) override;
    HRESULT InsertEntry(tagMEASENTRY* pEntry, LONG bToDB) override;
    HRESULT InsertEntriesAt(tagMEASENTRY* pEntries, INT nStartIndex, INT nCount) override;
    HRESULT GetLastMeas(INT nBefore, tagMEASENTRY** pEntry, ULONG dwMID) override;
    HRESULT SetUnits(IUnits* pIUnits) override;
    HRESULT ConvertMeas(float fIn, float* fOut, LONG bFromStandard, ULONG dwMID) override;
    HRESULT FormatMeas(float fIn, char* szOut, ULONG dwMID) override;
    HRESULT GetMeasList(ULONG dwMID, char* szDate, char* szPrevDate, tagMEASENTRY*** pMeasList, INT* pnCount) override;
    HRESULT DeleteEntry(ULONG dwMID, char* szDate, char* szTime) override;
    HRESULT GetFirstMatch(INT* nInd, char* szDate, ULONG dwMID) override;
    HRESULT GetLastMatch(INT* nInd, char* szDate, ULONG dwMID) override;
    HRESULT Clear() override;
    HRESULT FindIndex(INT* pnIndex, char* szDate, char* szTime, ULONG dwMID, LONG bExact) override;
    HRESULT CheckForDuplicate(tagMEASENTRY* pEntry, LONG* pbDupl) override;
    HRESULT Init(LONG lID, IComLorantDB* pIComLorantDB) override;

private:
    // Positions of the entries of one kind: [first, end).
    std::pair<std::size_t, std::size_t> KindRange(std::uint32_t kind) const;
    void RemoveAt(std::size_t index); // frees the entry's comment
    // The unit record of a kind, or null.
    tagUNITRANGEENTRY* Unit(ULONG dwMID) const;

    std::vector<tagMEASENTRY> m_Entries;
    std::vector<tagMEASENTRY*> m_List; // the last GetMeasList result
    LONG m_lID = -1;
    IComLorantDB* m_pGateway = nullptr; // the caller keeps the gateway alive
    platform::com::ComPtr<IUnits> m_pUnits;
    LONG m_lCountPat = 0;
    bool m_bLoaded = false;
};

} // namespace JXComObj
