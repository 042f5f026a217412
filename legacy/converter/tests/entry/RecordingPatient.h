#pragma once
// A legacy patient object whose logbook part records the size of each Add
// call; everything else goes to the real objects it wraps.
#include <atomic>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComPtr.h"

namespace VelKjfConv::testing {

using namespace JXCOMOBJLib;

template <class I>
class Counted : public I {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    std::atomic<ULONG> references_{1};
};

class RecordingLogbook : public Counted<ILogbook> {
public:
    RecordingLogbook(platform::com::ComPtr<ILogbook> inner, std::vector<INT>& adds)
        : inner_(std::move(inner)), adds_(adds)
    {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == ILogbook::Iid || iid == IUnknown::Iid) {
            AddRef();
            *object = static_cast<ILogbook*>(this);
            return S_OK;
        }
        return inner_->QueryInterface(iid, object);
    }
    HRESULT Add(tagLOGBOOKENTRYX* pEntries, INT nCount) override
    {
        adds_.push_back(nCount);
        return inner_->Add(pEntries, nCount);
    }
    HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) override { return inner_->SetID(lID, pIComLorantDB); }
    HRESULT GetID(LONG* plID) override { return inner_->GetID(plID); }
    HRESULT GetCount(INT* pnLog, LONG* plPatient) override { return inner_->GetCount(pnLog, plPatient); }
    HRESULT SetPatDateRange(char* szFrom, char* szTo) override { return inner_->SetPatDateRange(szFrom, szTo); }
    HRESULT GetPatDateRange(char* szFrom, char* szTo) override { return inner_->GetPatDateRange(szFrom, szTo); }
    HRESULT SetLogDateRange(char* szFrom, char* szTo) override { return inner_->SetLogDateRange(szFrom, szTo); }
    HRESULT GetLogDateRange(char* szFrom, char* szTo) override { return inner_->GetLogDateRange(szFrom, szTo); }
    HRESULT SetCountPat(LONG lCountPat) override { return inner_->SetCountPat(lCountPat); }
    HRESULT GetAt(INT nIndex, tagLOGBOOKENTRYX** pEntry) override { return inner_->GetAt(nIndex, pEntry); }
    HRESULT GetStatisticEntryAt(INT nIndex, tagDAYSTATISTICENTRYX** pEntry) override
    {
        return inner_->GetStatisticEntryAt(nIndex, pEntry);
    }
    HRESULT GetStatisticEntryCount(INT* plCount) override { return inner_->GetStatisticEntryCount(plCount); }
    HRESULT Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override
    {
        return inner_->Store(pIOldPat, progress, plDupls, plNoSaves);
    }
    HRESULT GetFirstMatch(INT* nInd, char* szDate) override { return inner_->GetFirstMatch(nInd, szDate); }
    HRESULT GetLastMatch(INT* nInd, char* szDate) override { return inner_->GetLastMatch(nInd, szDate); }
    HRESULT InsertArray(ILogbook* pILogbook) override { return inner_->InsertArray(pILogbook); }
    HRESULT InsertEntry(tagLOGBOOKENTRYX* pEntry, LONG bToDB) override { return inner_->InsertEntry(pEntry, bToDB); }
    HRESULT InsertEntriesAt(tagLOGBOOKENTRYX* pEntries, INT nStartIndex, INT nCount) override
    {
        return inner_->InsertEntriesAt(pEntries, nStartIndex, nCount);
    }
    HRESULT GetLogStatistic(tagLOGSTATISTIC** pLogStatistic) override { return inner_->GetLogStatistic(pLogStatistic); }
    HRESULT UseSelection(ISelection* pISelection, IPatient* pIPatient) override
    {
        return inner_->UseSelection(pISelection, pIPatient);
    }
    HRESULT DeleteLogbookEntry(LONG lIndex, LONG bDeleteSelected) override
    {
        return inner_->DeleteLogbookEntry(lIndex, bDeleteSelected);
    }
    HRESULT TryInsertEntry(tagLOGBOOKENTRYX* pNewEntry, INT lFlags, LONG* bInserted, INT* nChecked) override
    {
        return inner_->TryInsertEntry(pNewEntry, lFlags, bInserted, nChecked);
    }
    HRESULT StoreEntry(tagLOGBOOKENTRYX* pNewEntry, tagLOGBOOKENTRYX* pOldEntry, INT nFlags, LONG* bInserted,
                       INT* nChecked) override
    {
        return inner_->StoreEntry(pNewEntry, pOldEntry, nFlags, bInserted, nChecked);
    }
    HRESULT GetI_BE(tagLOGBOOKENTRYX* pLogbookInfo, INT nKindInsulin, double* fI_BE) override
    {
        return inner_->GetI_BE(pLogbookInfo, nKindInsulin, fI_BE);
    }
    HRESULT Init(LONG lID, IComLorantDB* pIComLorantDB, char* szDateFrom, char* szDateTo, LONG bExisting,
                 LONG lFlags) override
    {
        return inner_->Init(lID, pIComLorantDB, szDateFrom, szDateTo, bExisting, lFlags);
    }
    HRESULT SetQuotientI_BE(LONG bI_BE) override { return inner_->SetQuotientI_BE(bI_BE); }
    HRESULT RemoveAll() override { return inner_->RemoveAll(); }
    HRESULT GetHypos(INT* pnHypos, float fHypo) override { return inner_->GetHypos(pnHypos, fHypo); }
    HRESULT GetPreviousIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry) override
    {
        return inner_->GetPreviousIfNotSelected(nIndex, pEntry);
    }
    HRESULT GetNextIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry) override
    {
        return inner_->GetNextIfNotSelected(nIndex, pEntry);
    }
    HRESULT HandleEvents(IPatient* pIPatient, ProgressSink* progress, INT* pnDupls) override
    {
        return inner_->HandleEvents(pIPatient, progress, pnDupls);
    }
    HRESULT StoreEvents(LONG bUpdate) override { return inner_->StoreEvents(bUpdate); }
    HRESULT GetAtUnselected(INT nIndex, tagLOGBOOKENTRYX** pEntry) override
    {
        return inner_->GetAtUnselected(nIndex, pEntry);
    }
    HRESULT GetCountEx(INT* pnLogCount, INT* pnPatCount, ULONG dwFlags) override
    {
        return inner_->GetCountEx(pnLogCount, pnPatCount, dwFlags);
    }

private:
    platform::com::ComPtr<ILogbook> inner_;
    std::vector<INT>& adds_;
};

class RecordingPatient : public Counted<IPatient> {
public:
    RecordingPatient(platform::com::ComPtr<IPatient> inner, std::vector<INT>& adds)
        : inner_(std::move(inner)), adds_(adds)
    {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IPatient::Iid || iid == IUnknown::Iid) {
            AddRef();
            *object = static_cast<IPatient*>(this);
            return S_OK;
        }
        if (iid == ILogbook::Iid) {
            platform::com::ComPtr<ILogbook> logbook;
            if (const HRESULT hr = inner_->QueryInterface(&logbook); FAILED(hr)) return hr;
            *object = static_cast<ILogbook*>(new RecordingLogbook(logbook, adds_));
            return S_OK;
        }
        return inner_->QueryInterface(iid, object);
    }
    HRESULT GetID(LONG* plID) override { return inner_->GetID(plID); }
    HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) override { return inner_->SetID(lID, pIComLorantDB); }
    HRESULT GetPatientData1(tagPATIENTDATA1** pPatientData1) override { return inner_->GetPatientData1(pPatientData1); }
    HRESULT GetPatientData2(tagPATIENTDATA2** pPatientData2) override { return inner_->GetPatientData2(pPatientData2); }
    HRESULT GetPatientData3(tagPATIENTDATA3** pPatientData3) override { return inner_->GetPatientData3(pPatientData3); }
    HRESULT GetPatientData4(tagPATIENTDATA4** pPatientData4) override { return inner_->GetPatientData4(pPatientData4); }
    HRESULT GetPatientData5(tagPATIENTDATA5** pPatientData5) override { return inner_->GetPatientData5(pPatientData5); }
    HRESULT GetPatientData6(tagPATIENTDATA6** pPatientData6) override { return inner_->GetPatientData6(pPatientData6); }
    HRESULT GetFlags(USHORT* pwFlags) override { return inner_->GetFlags(pwFlags); }
    HRESULT GetLogbook(ILogbook** pILogbook, char* szDateFrom, char* szDateTo, LONG bExisting, LONG lFlags) override
    {
        return inner_->GetLogbook(pILogbook, szDateFrom, szDateTo, bExisting, lFlags);
    }
    HRESULT Reset(ULONG dwFlags) override { return inner_->Reset(dwFlags); }
    HRESULT GetVisits(tagVISIT** pVisitList, SHORT* psVisitCount) override
    {
        return inner_->GetVisits(pVisitList, psVisitCount);
    }
    HRESULT AddVisit(tagVISIT** Visit, LONG bToDB) override { return inner_->AddVisit(Visit, bToDB); }
    HRESULT RemoveVisit(tagVISIT** Visit) override { return inner_->RemoveVisit(Visit); }
    HRESULT Copy(IPatient* pIPatient) override { return inner_->Copy(pIPatient); }
    HRESULT GetMealClass(tagMEALINFO** pMealinfo, INT sMT, char* szTime) override
    {
        return inner_->GetMealClass(pMealinfo, sMT, szTime);
    }
    HRESULT SetBMM(LONG bSet) override { return inner_->SetBMM(bSet); }
    HRESULT GetBMM(LONG* bBMM) override { return inner_->GetBMM(bBMM); }
    HRESULT GetGPUser(IUser** pIUser) override { return inner_->GetGPUser(pIUser); }
    HRESULT GetHPUser(IUser** pIUser) override { return inner_->GetHPUser(pIUser); }
    HRESULT GetInsulinCodes(ISelection* pISelection, LONG** szInsArr) override
    {
        return inner_->GetInsulinCodes(pISelection, szInsArr);
    }
    HRESULT LockIt(LONG lUserID, SHORT sLockNo) override { return inner_->LockIt(lUserID, sLockNo); }
    HRESULT UnlockIt() override { return inner_->UnlockIt(); }
    HRESULT SetBGUnit(LONG nBGUnit) override { return inner_->SetBGUnit(nBGUnit); }
    HRESULT StoreVisits(IPatient* pIPat, ProgressSink* progress, INT* pnDupls, INT* pnNoSaves) override
    {
        return inner_->StoreVisits(pIPat, progress, pnDupls, pnNoSaves);
    }

private:
    platform::com::ComPtr<IPatient> inner_;
    std::vector<INT>& adds_;
};

} // namespace VelKjfConv::testing
