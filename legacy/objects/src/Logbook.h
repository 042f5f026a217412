#pragma once
// The Logbook object: one patient's logbook entries sorted by date and time
// for a window of dates it widens from the table on demand, with a selection
// view, day and overall statistics and the insulin-per-carbohydrate quotient.
// The selection view marks entries, so entries inserted or removed while a
// selection is active keep the view right (new entries join at the next
// UseSelection).
#include <string>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CLogbook : public platform::com::ComObjectRoot, public ILogbook {
public:
    static constexpr CLSID Clsid = CLSID_Logbook;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CLogbook, ILogbook>();
    }

    HRESULT Add(tagLOGBOOKENTRYX* pEntries, INT nCount) override;
    // Makes room for `count` more entries at once, so that a read of many
    // rows does not grow the entries step by step (each step new memory
    // and a copy of all before).
    void Reserve(std::size_t count);
    HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) override;
    HRESULT GetID(LONG* plID) override;
    HRESULT GetCount(INT* pnLog, LONG* plPatient) override;
    HRESULT SetPatDateRange(char* szFrom, char* szTo) override;
    HRESULT GetPatDateRange(char* szFrom, char* szTo) override;
    HRESULT SetLogDateRange(char* szFrom, char* szTo) override;
    HRESULT GetLogDateRange(char* szFrom, char* szTo) override;
    HRESULT SetCountPat(LONG lCountPat) override;
    HRESULT GetAt(INT nIndex, tagLOGBOOKENTRYX** pEntry) override;
    HRESULT GetStatisticEntryAt(INT nIndex, tagDAYSTATISTICENTRYX** pEntry) override;
    HRESULT GetStatisticEntryCount(INT* plCount) override;
    HRESULT Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) override;
    HRESULT GetFirstMatch(INT* nInd, char* szDate) override;
    HRESULT GetLastMatch(INT* nInd, char* szDate) override;
    HRESULT InsertArray(ILogbook* pILogbook) override;
    HRESULT InsertEntry(tagLOGBOOKENTRYX* pEntry, LONG bToDB) override;
    HRESULT InsertEntriesAt(tagLOGBOOKENTRYX* pEntries, INT nStartIndex, INT nCount) override;
    HRESULT GetLogStatistic(tagLOGSTATISTIC** pLogStatistic) override;
    HRESULT UseSelection(ISelection* pISelection, IPatient* pIPatient) override;
    HRESULT DeleteLogbookEntry(LONG lIndex, LONG bDeleteSelected) override;
    HRESULT TryInsertEntry(tagLOGBOOKENTRYX* pNewEntry, INT lFlags, LONG* bInserted, INT* nChecked) override;
    HRESULT StoreEntry(tagLOGBOOKENTRYX* pNewEntry, tagLOGBOOKENTRYX* pOldEntry, INT nFlags, LONG* bInserted,
                       INT* nChecked) override;
    HRESULT GetI_BE(tagLOGBOOKENTRYX* pLogbookInfo, INT nKindInsulin, double* fI_BE) override;
    HRESULT Init(LONG lID, IComLorantDB* pIComLorantDB, char* szDateFrom, char* szDateTo, LONG bExisting,
                 LONG lFlags) override;
    HRESULT SetQuotientI_BE(LONG bI_BE) override;
    HRESULT RemoveAll() override;
    HRESULT GetHypos(INT* pnHypos, float fHypo) override;
    HRESULT GetPreviousIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry) override;
    HRESULT GetNextIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry) override;
    HRESULT HandleEvents(IPatient* pIPatient, ProgressSink* progress, INT* pnDupls) override;
    HRESULT StoreEvents(LONG bUpdate) override;
    HRESULT GetAtUnselected(INT nIndex, tagLOGBOOKENTRYX** pEntry) override;
    HRESULT GetCountEx(INT* pnLogCount, INT* pnPatCount, ULONG dwFlags) override;

private:
    // Positions of the selected entries in the whole list, in order.
    const std::vector<std::size_t>& Selected();
    void Inserted(std::size_t at, std::size_t count);
    void RemoveAt(std::size_t index);
    // Loads what the window lacks of from..to through the gateway.
    HRESULT ExtendWindow(const std::string& from, const std::string& to, LONG lFlags);
    // The whole-list position of the entry with exactly that date and time, or -1.
    long FindHeld(const char* date, const char* time) const;
    struct CheckResult {
        INT cls;
        bool noFreeSecond; // the minute has no second left for the entry
    };
    // Classifies e against the held entries of its minute (old: the entry
    // being changed, or null) and gives e the minute's next free second.
    CheckResult CheckEntry(tagLOGBOOKENTRYX& e, const tagLOGBOOKENTRYX* old) const;
    // After the entry at whole-list position x left the table: the next
    // entry of its minute moves to second 00, in the table and here.
    void PromoteSeconds(std::size_t x);
    // The logbook of pIOldPat (initialised for the window) or a new empty one.
    HRESULT StoredLogbook(IPatient* pIOldPat, platform::com::ComPtr<ILogbook>& stored);
    // The check of an entry for a new date and time: false when it is not
    // written (refused: what the caller answers); nChecked gets the class.
    bool MayTakePlace(tagLOGBOOKENTRYX& e, INT* nChecked, HRESULT& refused) const;
    // Inserts a checked entry into the table and then the list.
    HRESULT WriteChecked(tagLOGBOOKENTRYX* entry, INT lFlags);

    std::vector<tagLOGBOOKENTRYX> m_Entries;
    std::vector<char> m_Marked; // per entry: in the selection view
    std::vector<std::size_t> m_Selected;
    bool m_bSelectedValid = true;
    bool m_bSelectionActive = false;
    std::vector<tagDAYSTATISTICENTRYX> m_DayStatistics;
    INT m_nDayStatistics = -1;
    tagLOGSTATISTIC m_Statistic{};
    bool m_bStatisticValid = false;
    bool m_bQuotientInsulinPerUnit = true;
    LONG m_lID = -1;
    IComLorantDB* m_pGateway = nullptr; // the caller keeps the gateway alive
    platform::com::ComPtr<ISelection> m_pSelection;
    LONG m_lCountPat = -1;
    std::string m_PatFrom, m_PatTo, m_LogFrom, m_LogTo;
};

} // namespace JXComObj
