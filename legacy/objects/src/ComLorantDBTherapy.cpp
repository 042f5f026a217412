// The gateway's therapies and therapy plans of a patient (tables THERAPY
// and THERPLAN): read in blocks of 100, inserted field by field, updated
// with every value bound (so full-length texts with apostrophes fit).
#include "ComLorantDB.h"
#include "HistoryTables.h"
#include "Therapy.h"
#include "TherapyPlan.h"

namespace JXComObj {

namespace {

// Block size shared by the reads of both tables.
constexpr std::size_t kHistoryBlock = 100;

// Returns the map indexes an update may set, leaving out index 0, the patient ID. A map of four
// fields gives 1, 2, 3; an empty map or one with a single field gives an empty list.
std::vector<std::size_t> AllButId(const std::vector<FieldMap>& map)
{
    std::vector<std::size_t> set;
    for (std::size_t i = 1; i < map.size(); ++i) set.push_back(i);
    return set;
}

} // namespace

// Asks the object for its patient, then hands it the rows in date order through Add. Each record
// is based on a zero-initialised entry.
HRESULT CComLorantDB::GetTherapy(ITherapy* pITherapy)
{
    if (!pITherapy) return S_FALSE;
    LONG id = 0;
    pITherapy->GetID(&id);
    return ReadHistoryRows<tagTHERAPYENTRY>(
        *this, "SELECT " + SelectList(TherapyMap()) + " FROM {0} WHERE ID = ? ORDER BY Dat", FolderTable("THERAPY"),
        {std::int64_t{id}}, TherapyMap(), kHistoryBlock, tagTHERAPYENTRY{},
        [pITherapy](tagTHERAPYENTRY* records, INT n) { pITherapy->Add(records, n); });
}

// S_OK comes back in every case: a date that HistoryDate rejects means no statement is run, and
// the result of the delete is not passed on. Callers cannot learn from it whether a row was
// removed.
HRESULT CComLorantDB::DeleteTherapyEntry(LONG lID, char* szDate)
{
    FieldValue date;
    if (HistoryDate("DeleteTherapyEntry", szDate, date))
        ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ?", {FolderTable("THERAPY")}, {std::int64_t{lID}, date});
    return S_OK;
}

HRESULT CComLorantDB::InsertTherapyEntry(tagTHERAPYENTRY* pEntry)
{
    if (!pEntry) return S_FALSE;
    return InsertHistoryRow(*this, "InsertTherapyEntry", FolderTable("THERAPY"), TherapyMap(), pEntry);
}

// The old date finds the row while the date inside pEntry is among the values set, so an entry can
// be moved. With szOldDate on 1 May and an entry dated 3 May, the row of 1 May becomes the row of
// 3 May.
HRESULT CComLorantDB::StoreTherapyEntry(tagTHERAPYENTRY* pEntry, char* szOldDate)
{
    FieldValue oldDate;
    if (!pEntry || !HistoryDate("StoreTherapyEntry", szOldDate, oldDate)) return S_FALSE;
    // The WHERE values must follow the order of its placeholders: patient first, then the old
    // date.
    return UpdateHistoryRow(*this, "StoreTherapyEntry", FolderTable("THERAPY"), TherapyMap(), pEntry,
                            AllButId(TherapyMap()), "ID = ? AND Dat IS ?", {std::int64_t{pEntry->m_lID}, oldDate});
}

HRESULT CComLorantDB::GetTherapyPlan(ITherapyPlan* pITherapyPlan)
{
    if (!pITherapyPlan) return S_FALSE;
    LONG id = 0;
    pITherapyPlan->GetID(&id);
    return ReadHistoryRows<tagTHERAPYPLANENTRY>(
        *this, "SELECT " + SelectList(TherapyPlanMap()) + " FROM {0} WHERE ID = ? ORDER BY Dat", FolderTable("THERPLAN"),
        {std::int64_t{id}}, TherapyPlanMap(), kHistoryBlock, tagTHERAPYPLANENTRY{},
        [pITherapyPlan](tagTHERAPYPLANENTRY* records, INT n) { pITherapyPlan->Add(records, n); });
}

// A null entry or a rejected date skips the delete and still gives S_OK, as in DeleteTherapyEntry.
HRESULT CComLorantDB::DeleteTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry)
{
    FieldValue date;
    if (pEntry && HistoryDate("DeleteTherapyPlanEntry", pEntry->m_szDate, date))
        ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ?", {FolderTable("THERPLAN")},
                   {std::int64_t{pEntry->m_lID}, date});
    return S_OK;
}

HRESULT CComLorantDB::InsertTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry)
{
    if (!pEntry) return S_FALSE;
    return InsertHistoryRow(*this, "InsertTherapyPlanEntry", FolderTable("THERPLAN"), TherapyPlanMap(), pEntry);
}

// Unlike StoreTherapyEntry this takes no old date: the entry's own date finds the row, so a plan
// cannot be moved to another day here.
HRESULT CComLorantDB::StoreTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry)
{
    FieldValue date;
    if (!pEntry || !HistoryDate("StoreTherapyPlanEntry", pEntry->m_szDate, date)) return S_FALSE;
    std::vector<std::size_t> set = AllButId(TherapyPlanMap());
    // AllButId yields 1, 2, 3 and so on; dropping the first leaves 2, 3 and so on. This relies on
    // the date being field 1 of TherapyPlanMap, and on the list not being empty, since erasing
    // from an empty vector is undefined.
    set.erase(set.begin()); // the date names the row
    return UpdateHistoryRow(*this, "StoreTherapyPlanEntry", FolderTable("THERPLAN"), TherapyPlanMap(), pEntry, set,
                            "ID = ? AND Dat IS ?", {std::int64_t{pEntry->m_lID}, date});
}

} // namespace JXComObj
