// The gateway's education sessions and quality-of-life questionnaires
// (tables EDUCATN and QOL), read whole or for a date window in one block.
#include "ComLorantDB.h"
#include "Education.h"
#include "HistoryTables.h"
#include "Qol.h"

namespace JXComObj {

namespace {

// The statement and values of a patient's rows, for a window when both
// bounds are given (an empty bound leaves its side open).
bool WindowQuery(const char* operation, const std::vector<FieldMap>& map, LONG id, char* from, char* to,
                 const char* order, std::string& sql, platform::legacydb::Row& values)
{
    // The ID is always ?1, and the bounds are pushed after it as ?2 and ?3. The order of the
    // values must therefore follow these numbers.
    sql = "SELECT " + SelectList(map) + " FROM {0} WHERE ID = ?1";
    values = {std::int64_t{id}};
    if (from && to) {
        FieldValue low, high;
        // On a refused bound, sql and values are left half built, so callers must not run them
        // after a false result.
        if (!HistoryDate(operation, from, low) || !HistoryDate(operation, to, high)) return false;
        sql += " AND (?2 IS NULL OR Dat >= ?2) AND (?3 IS NULL OR Dat <= ?3)";
        values.push_back(low);
        values.push_back(high);
    }
    // The order text goes into the statement as it is, so it must be a fixed column list from the
    // code and not outside input.
    sql += std::string(" ORDER BY ") + order;
    return true;
}

} // namespace

// Reads the sessions of the patient set in the object, ordered by date and then start, so that
// several sessions on one day keep their sequence.
HRESULT CComLorantDB::GetEducation(IEducation* pIEducation, char* szDateFrom, char* szDateTo)
{
    if (!pIEducation) return S_FALSE;
    LONG id = 0;
    pIEducation->GetID(&id);
    std::string sql;
    platform::legacydb::Row values;
    if (!WindowQuery("GetEducation", EducationMap(), id, szDateFrom, szDateTo, "Dat, Start", sql, values)) return S_FALSE;
    return ReadHistoryRows<tagEDUCATN>(*this, sql, FolderTable("EDUCATN"), values, EducationMap(), 0, tagEDUCATN{},
                                       [pIEducation](tagEDUCATN* records, INT n) { pIEducation->Add(records, n); });
}

HRESULT CComLorantDB::InsertEducatnEntry(tagEDUCATN* pEntry)
{
    if (!pEntry) return S_FALSE;
    return InsertHistoryRow(*this, "InsertEducatnEntry", FolderTable("EDUCATN"), EducationMap(), pEntry);
}

// A session is identified by patient, date, start and type together. These come from the same
// record as the new values, so a changed start or type would address another row; moving a session
// takes a delete and an insert.
HRESULT CComLorantDB::StoreEducatnEntry(tagEDUCATN* pEntry)
{
    FieldValue date, start;
    // The null test must stay first: the || chain stops there before the entry's dates are read.
    if (!pEntry || !HistoryDate("StoreEducatnEntry", pEntry->m_szDate, date) ||
        !HistoryDate("StoreEducatnEntry", pEntry->m_szStartDate, start))
        return S_FALSE;
    // The numbers are positions in EducationMap, so reordering that map would change which columns
    // are updated. IS lets a NULL date or start match, which = would not.
    return UpdateHistoryRow(*this, "StoreEducatnEntry", FolderTable("EDUCATN"), EducationMap(), pEntry, {4, 5, 6, 7},
                            "ID = ? AND Dat IS ? AND Start IS ? AND Type = ?",
                            {std::int64_t{pEntry->m_lID}, date, start, std::int64_t{pEntry->m_dwEduType}});
}

// Uses the same four-part key as StoreEducatnEntry, so other sessions of that day remain.
HRESULT CComLorantDB::DeleteEducatnEntry(tagEDUCATN* pEntry)
{
    FieldValue date, start;
    if (!pEntry || !HistoryDate("DeleteEducatnEntry", pEntry->m_szDate, date) ||
        !HistoryDate("DeleteEducatnEntry", pEntry->m_szStartDate, start))
        return S_FALSE;
    return ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ? AND Start IS ? AND Type = ?", {FolderTable("EDUCATN")},
                      {std::int64_t{pEntry->m_lID}, date, start, std::int64_t{pEntry->m_dwEduType}})
               ? S_OK
               : S_FALSE;
}

// Rows are ordered by date alone, which matches the key of patient and date that the store and
// delete below use.
HRESULT CComLorantDB::GetQol(IQol* pIQol, char* szDateFrom, char* szDateTo)
{
    if (!pIQol) return S_FALSE;
    LONG id = 0;
    pIQol->GetID(&id);
    std::string sql;
    platform::legacydb::Row values;
    if (!WindowQuery("GetQol", QolMap(), id, szDateFrom, szDateTo, "Dat", sql, values)) return S_FALSE;
    return ReadHistoryRows<tagQOL>(*this, sql, FolderTable("QOL"), values, QolMap(), 0, tagQOL{},
                                   [pIQol](tagQOL* records, INT n) { pIQol->Add(records, n); });
}

HRESULT CComLorantDB::InsertQolEntry(tagQOL* pEntry)
{
    if (!pEntry) return S_FALSE;
    return InsertHistoryRow(*this, "InsertQolEntry", FolderTable("QOL"), QolMap(), pEntry);
}

HRESULT CComLorantDB::StoreQolEntry(tagQOL* pEntry)
{
    FieldValue date;
    if (!pEntry || !HistoryDate("StoreQolEntry", pEntry->m_szDate, date)) return S_FALSE;
    std::vector<std::size_t> set;
    // Starting at 2 leaves the first two map fields out of the SET list. Because the loop runs to
    // the map's end, a column appended to QolMap is stored without a change here, unlike the fixed
    // list in StoreEducatnEntry.
    for (std::size_t i = 2; i < QolMap().size(); ++i) set.push_back(i); // Activity .. Comment
    return UpdateHistoryRow(*this, "StoreQolEntry", FolderTable("QOL"), QolMap(), pEntry, set, "ID = ? AND Dat IS ?",
                            {std::int64_t{pEntry->m_lID}, date});
}

// Patient and date are the whole key, so every questionnaire row of that patient on that day goes.
// The answers in the record play no part in finding it.
HRESULT CComLorantDB::DeleteQolEntry(tagQOL* pEntry)
{
    FieldValue date;
    if (!pEntry || !HistoryDate("DeleteQolEntry", pEntry->m_szDate, date)) return S_FALSE;
    return ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ?", {FolderTable("QOL")}, {std::int64_t{pEntry->m_lID}, date})
               ? S_OK
               : S_FALSE;
}

} // namespace JXComObj
