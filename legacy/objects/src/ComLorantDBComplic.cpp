// The gateway's complications and medication (COMPLIC with its details in
// COMPDATA, MEDICATN with its details in MEDIDATA): masters read for a
// window with one detail query each, single rows written by their identity,
// and an entry's delete as one transaction. Writes of several rows that
// must stand together (BeginWrite/EndWrite) serve the objects.
#include <sstream>

#include "ComLorantDB.h"
#include "ComplicTables.h"
#include "HistoryTables.h"
#include "platform/com/Activation.h"

namespace JXComObj {

using platform::legacydb::Row;

namespace {

// Reads a master table's rows for a patient (a window when both bounds are
// given; an empty bound leaves its side open), each with its details.
template <class Master, class Detail>
HRESULT ReadMasters(CComLorantDB& db, const char* operation, LONG id, char* from, char* to, const char* masterTable,
                    const std::vector<FieldMap>& masterMap, const char* codeColumn, const char* detailTable,
                    const std::vector<FieldMap>& detailMap, const char* detailOrder, Detail* Master::*details,
                    const std::function<void(Master*, INT)>& add)
{
    // The parameters are numbered because each bound appears twice in the window condition, once
    // in the NULL test and once in the comparison. One bound value then serves both places.
    std::string sql = "SELECT " + SelectList(masterMap) + " FROM {0} WHERE ID = ?1";
    Row values{std::int64_t{id}};
    // The window applies only when both pointers are given. If either is null, the patient's whole
    // history is read. To leave just one side open, pass an empty string for it.
    if (from && to) {
        FieldValue low, high;
        if (!HistoryDate(operation, from, low) || !HistoryDate(operation, to, high)) return S_FALSE;
        sql += " AND (?2 IS NULL OR Dat >= ?2) AND (?3 IS NULL OR Dat <= ?3)";
        values.push_back(low);
        values.push_back(high);
    }
    sql += std::string(" ORDER BY Dat, ") + codeColumn;
    std::vector<Master> masters;
    // The masters are only copied here and not yet passed to the object, because their details are
    // still to be read.
    const HRESULT read = ReadHistoryRows<Master>(db, sql, db.FolderTable(masterTable), values, masterMap, 0, Master{},
                                                 [&](Master* records, INT n) { masters.assign(records, records + n); });
    if (read != S_OK) return read;
    bool ok = true;
    for (Master& m : masters) {
        std::vector<Detail> rows;
        // Once a detail query fails, the && stops further queries, but the loop runs on. The
        // remaining masters then have no rows and keep the null detail pointer from Master{}, so
        // the cleanup below can handle all of them alike.
        ok = ok && ReadHistoryRows<Detail>(db,
                                           "SELECT " + SelectList(detailMap) + " FROM {0} WHERE EID = ? ORDER BY " +
                                               detailOrder,
                                           db.FolderTable(detailTable), {std::int64_t{m.m_lEID}}, detailMap, 0, Detail{},
                                           [&](Detail* records, INT n) { rows.assign(records, records + n); }) == S_OK;
        if (!rows.empty()) {
            // The array outlives this function as part of the master record, so it comes from the
            // COM task allocator, the same one the failure path releases it with.
            auto* array = static_cast<Detail*>(::CoTaskMemAlloc(rows.size() * sizeof(Detail)));
            if (array) {
                std::copy(rows.begin(), rows.end(), array);
                m.*details = array;
                // The count is set only together with the pointer, so it does not announce details
                // that have no array.
                m.m_nDataCount = static_cast<std::int32_t>(rows.size());
            }
        }
    }
    if (!ok) {
        // A failed read hands nothing over.
        for (Master& m : masters) {
            // Until add is called the masters' texts and detail arrays still belong to this
            // function, so they must be released here.
            FreeOwnedTexts(masterMap, &m);
            ::CoTaskMemFree(m.*details);
        }
        return S_FALSE;
    }
    // All masters go over in one call. A patient without rows in the window gives S_OK without any
    // call to add.
    if (!masters.empty()) add(masters.data(), static_cast<INT>(masters.size()));
    return S_OK;
}

// Writes one detail row under its master's EID. The EID comes from the argument and not from the
// detail record, so the caller decides which entry the detail belongs to.
HRESULT InsertDetail(CComLorantDB& db, const char* operation, const char* table, const std::vector<FieldMap>& map,
                     LONG eid, const void* detail)
{
    Row values, own;
    std::string bad;
    if (!RecordValues(detail, map, own, bad)) {
        LogDiagnostic(std::string(operation) + ": the value for column " + bad + " is refused.");
        return S_FALSE;
    }
    // The EID is put in front of both the values and the column names, so the two lists stay
    // aligned: own values (a, b) become (eid, a, b).
    values.push_back(std::int64_t{eid});
    values.insert(values.end(), own.begin(), own.end());
    std::vector<std::string> columns{"EID"};
    for (const auto& c : ColumnsOf(map)) columns.push_back(c);
    std::size_t written = 0;
    if (!db.IsOpen() || !db.Record(db.Database()->InsertBlock(db.FolderTable(table), columns, {values}, written)))
        return S_FALSE;
    // InsertBlock can succeed without writing the row, so its return code alone does not prove the
    // insert.
    if (written != 1) {
        LogDiagnostic(std::string(operation) + ": a row with that key exists; nothing is written.");
        return S_FALSE;
    }
    return S_OK;
}

// Shared by the complication and medication deletes. The date is converted before the transaction
// opens, so a refused date leaves nothing to roll back.
HRESULT DeleteEntryRows(CComLorantDB& db, const char* operation, const char* masterTable, const char* detailTable,
                        LONG id, const char* date, LONG eid)
{
    FieldValue day;
    if (!HistoryDate(operation, date, day)) return S_FALSE;
    // Details first, then the master row, together.
    std::string tables = std::string(masterTable) + "," + detailTable;
    // BeginWrite expects a comma-separated list of plain table names, such as "COMPLIC,COMPDATA",
    // and applies FolderTable itself. Names already passed through FolderTable do not belong here.
    if (db.BeginWrite(tables.data()) != S_OK) return S_FALSE;
    // If the detail delete fails, the && skips the master delete and EndWrite rolls back. The date
    // is compared with IS because = would not find a row whose Dat is NULL.
    const bool ok =
        db.ExecuteSql("DELETE FROM {0} WHERE EID = ?", {db.FolderTable(detailTable)}, {std::int64_t{eid}}) &&
        db.ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ? AND EID = ?", {db.FolderTable(masterTable)},
                      {std::int64_t{id}, day, std::int64_t{eid}});
    // EndWrite also returns S_OK after a rollback, so ok has to be checked again or a failed
    // delete would look like a success.
    return db.EndWrite(ok) == S_OK && ok ? S_OK : S_FALSE;
}

// Updates only the fields at positions 4 and 5 of the map; ID, date and EID just find the row.
// Both master tables use these same positions, so reordering ComplicMap or MedicatnMap would
// change which columns are written.
HRESULT StoreMaster(CComLorantDB& db, const char* operation, const char* table, const std::vector<FieldMap>& map,
                    const void* record, LONG id, const char* date, LONG eid)
{
    FieldValue day;
    if (!HistoryDate(operation, date, day)) return S_FALSE;
    return UpdateHistoryRow(db, operation, db.FolderTable(table), map, record, {4, 5}, "ID = ? AND Dat IS ? AND EID = ?",
                            {std::int64_t{id}, day, std::int64_t{eid}});
}

} // namespace

// Opens a transaction over the listed tables, to be closed by EndWrite. Empty names, as in "A,,B",
// are dropped, but blanks around a name are kept as part of it.
HRESULT CComLorantDB::BeginWrite(char* szTables)
{
    if (!szTables || !IsOpen()) return S_FALSE;
    std::vector<std::string> tables;
    std::stringstream names(szTables);
    for (std::string name; std::getline(names, name, ',');)
        if (!name.empty()) tables.push_back(FolderTable(name.c_str()));
    return Record(m_pDatabase->BeginTransaction(tables)) ? S_OK : S_FALSE;
}

// Closes what BeginWrite opened. Zero rolls back and returns S_OK, so that result means the call
// was carried out, not that data was stored.
HRESULT CComLorantDB::EndWrite(LONG bCommit)
{
    if (!IsOpen()) return S_FALSE;
    if (!bCommit) {
        m_pDatabase->Rollback();
        return S_OK;
    }
    return Record(m_pDatabase->Commit()) ? S_OK : S_FALSE;
}

// The patient is taken from the object, so its ID must be set before this call. Masters come
// ordered by date and RCID, and the details of each by Type and CID.
HRESULT CComLorantDB::GetComplic(IComplic* pIComplic, char* szDateFrom, char* szDateTo)
{
    if (!pIComplic) return S_FALSE;
    LONG id = 0;
    pIComplic->GetID(&id);
    return ReadMasters<tagCOMPLIC, tagCOMPLICDATA>(
        *this, "GetComplic", id, szDateFrom, szDateTo, "COMPLIC", ComplicMap(), "RCID", "COMPDATA", ComplicDataMap(),
        "Type, CID", &tagCOMPLIC::m_pComplicData, [pIComplic](tagCOMPLIC* records, INT n) { pIComplic->Add(records, n); });
}

// A detail is identified by EID, Type and CID together, since the same CID may occur under another
// Type. Deleting a row that is not there is not reported.
HRESULT CComLorantDB::DeleteComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData)
{
    if (!pData) return S_FALSE;
    return ExecuteSql("DELETE FROM {0} WHERE EID = ? AND Type = ? AND CID = ?", {FolderTable("COMPDATA")},
                      {std::int64_t{lEID}, std::int64_t{pData->m_sType}, std::int64_t{pData->m_dwCID}})
               ? S_OK
               : S_FALSE;
}

HRESULT CComLorantDB::DeleteComplicEntry(tagCOMPLIC* pEntry)
{
    if (!pEntry) return S_FALSE;
    return DeleteEntryRows(*this, "DeleteComplicEntry", "COMPLIC", "COMPDATA", pEntry->m_lID, pEntry->m_szDate,
                           pEntry->m_lEID);
}

// Passes on only the master's columns. The details in m_pComplicData go in one at a time through
// InsertComplicDataEntry, with BeginWrite and EndWrite around them all if they must stand
// together.
HRESULT CComLorantDB::InsertComplicEntry(tagCOMPLIC* pEntry)
{
    if (!pEntry) return S_FALSE;
    return InsertHistoryRow(*this, "InsertComplicEntry", FolderTable("COMPLIC"), ComplicMap(), pEntry);
}

HRESULT CComLorantDB::InsertComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData)
{
    if (!pData) return S_FALSE;
    return InsertDetail(*this, "InsertComplicDataEntry", "COMPDATA", ComplicDataMap(), lEID, pData);
}

// The record supplies both the key and the new values, so a changed date would look for a
// different row. Details are not touched.
HRESULT CComLorantDB::StoreComplicEntry(tagCOMPLIC* pEntry)
{
    if (!pEntry) return S_FALSE;
    return StoreMaster(*this, "StoreComplicEntry", "COMPLIC", ComplicMap(), pEntry, pEntry->m_lID, pEntry->m_szDate,
                       pEntry->m_lEID);
}

// Same path as GetComplic, with masters ordered by date and TCID. Details carry no type here, so
// MCID alone orders them.
HRESULT CComLorantDB::GetMedication(IMedica* pIMedica, char* szDateFrom, char* szDateTo)
{
    if (!pIMedica) return S_FALSE;
    LONG id = 0;
    pIMedica->GetID(&id);
    return ReadMasters<tagMEDICATN, tagMEDIDATA>(
        *this, "GetMedication", id, szDateFrom, szDateTo, "MEDICATN", MedicatnMap(), "TCID", "MEDIDATA", MediDataMap(),
        "MCID", &tagMEDICATN::m_pMediData, [pIMedica](tagMEDICATN* records, INT n) { pIMedica->Add(records, n); });
}

// EID and MCID are the whole key here, where COMPDATA needs Type as well.
HRESULT CComLorantDB::DeleteMediDataEntry(LONG lEID, tagMEDIDATA* pData)
{
    if (!pData) return S_FALSE;
    return ExecuteSql("DELETE FROM {0} WHERE EID = ? AND MCID = ?", {FolderTable("MEDIDATA")},
                      {std::int64_t{lEID}, std::int64_t{pData->m_dwMCID}})
               ? S_OK
               : S_FALSE;
}

// Removes the entry's MEDIDATA rows along with the master, so the caller need not call
// DeleteMediDataEntry first.
HRESULT CComLorantDB::DeleteMedicatnEntry(tagMEDICATN* pEntry)
{
    if (!pEntry) return S_FALSE;
    return DeleteEntryRows(*this, "DeleteMedicatnEntry", "MEDICATN", "MEDIDATA", pEntry->m_lID, pEntry->m_szDate,
                           pEntry->m_lEID);
}

HRESULT CComLorantDB::InsertMedicatnEntry(tagMEDICATN* pEntry)
{
    if (!pEntry) return S_FALSE;
    return InsertHistoryRow(*this, "InsertMedicatnEntry", FolderTable("MEDICATN"), MedicatnMap(), pEntry);
}

HRESULT CComLorantDB::InsertMediDataEntry(LONG lEID, tagMEDIDATA* pData)
{
    if (!pData) return S_FALSE;
    return InsertDetail(*this, "InsertMediDataEntry", "MEDIDATA", MediDataMap(), lEID, pData);
}

// Leaves the MEDIDATA rows alone; changes to them go through InsertMediDataEntry and
// DeleteMediDataEntry.
HRESULT CComLorantDB::StoreMedicatnEntry(tagMEDICATN* pEntry)
{
    if (!pEntry) return S_FALSE;
    return StoreMaster(*this, "StoreMedicatnEntry", "MEDICATN", MedicatnMap(), pEntry, pEntry->m_lID, pEntry->m_szDate,
                       pEntry->m_lEID);
}

} // namespace JXComObj
