// The gateway's logbook table: reading a patient's logbook or a window of
// it into a logbook object, writing a whole logbook in blocks, and single
// entries.
#include <algorithm>
#include <cstring>

#include "ComLorantDB.h"
#include "LegacyValues.h"
#include "Logbook.h"
#include "LogbookRecords.h"
#include "LogbookTables.h"
#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

using namespace platform::legacydb;

namespace {

constexpr std::size_t kBlock = 100;
// Rows given to the database at once by an insert of many entries: each
// call opens and closes a savepoint, so fewer calls cost less.
constexpr std::size_t kInsertBlock = 1024;
constexpr float kMgdlPerMmol = 18.02f;

// The values of an entry for the table, in the table's column order, with
// its floats widened exactly (as a table cursor writes them).
bool EntryValues(const tagLOGBOOKENTRYX& e, Row& values)
{
    std::string bad;
    if (!RecordValues(&e, LogbookMap(), values, bad)) return false;
    values[3] = static_cast<double>(e.m_fBG);
    for (int k = 0; k < 3; ++k) values[7 + static_cast<std::size_t>(k)] = static_cast<double>(e.m_fInsulin[k]);
    return true;
}

// An entry in the table's units: mg/dL and grams.
tagLOGBOOKENTRYX StoredEntry(const tagLOGBOOKENTRYX& e, long flags)
{
    tagLOGBOOKENTRYX stored = e;
    if (flags & mmol) stored.m_fBG = e.m_fBG * kMgdlPerMmol;
    if (const int divisor = CarbohydrateDivisor(flags))
        stored.m_sBE = static_cast<std::int16_t>(e.m_sBE * divisor);
    return stored;
}

} // namespace

HRESULT CComLorantDB::GetLogbook(ILogbook* pILogbook, char* szDateFrom, char* szDateTo, LONG bInsertAtBegin,
                                 LONG lFlags)
{
    if (!pILogbook) return S_FALSE;
    LONG id = 0;
    pILogbook->GetID(&id);
    const bool whole = !szDateFrom || !szDateTo;
    std::string rowsOf = " FROM {0} WHERE ID = ?1";
    Row values{std::int64_t{id}};
    LogbookWindow window;
    window.patient = id;
    if (!whole) {
        FieldValue from, to;
        if (!DateValue(szDateFrom, from) || !DateValue(szDateTo, to))
            return RefuseValue("GetLogbook", "a bound of the date window");
        rowsOf += " AND (?2 IS NULL OR Dat >= ?2) AND (?3 IS NULL OR Dat <= ?3)";
        values.push_back(from);
        values.push_back(to);
        window.bounded = true;
        window.from = from;
        window.to = to;
    }
    if (!IsOpen()) return S_FALSE;
    // This module's own logbook object takes room for all the rows at once.
    auto* own = dynamic_cast<CLogbook*>(pILogbook);
    auto reserve = [&](std::size_t rows) {
        if (own) own->Reserve(rows);
    };
    const std::string sql = "SELECT " + SelectList(LogbookMap()) + rowsOf;
    const int divisor = CarbohydrateDivisor(lFlags);
    std::vector<tagLOGBOOKENTRYX> block;
    std::string first, last;
    INT start = 0;
    LONG total = 0;
    bool counted = false;
    // The rows come in blocks as the table gives them, never held all at once.
    auto take = [&](const std::vector<Row>& rows) {
        if (!counted) pILogbook->SetCountPat(0);
        counted = true;
        block.assign(rows.size(), tagLOGBOOKENTRYX{});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            tagLOGBOOKENTRYX& e = block[i];
            ReadRecord(rows[i], LogbookMap(), &e);
            e.m_sBE = GramsToUnits(e.m_sBE, divisor);
            if (lFlags & mmol) e.m_fBG /= kMgdlPerMmol;
            if (first.empty()) first = e.m_szDate;
            last = e.m_szDate;
        }
        const auto n = static_cast<INT>(block.size());
        if (bInsertAtBegin) {
            pILogbook->InsertEntriesAt(block.data(), start, n);
            start += n;
        } else {
            pILogbook->Add(block.data(), n);
        }
        total += n;
    };
    // The rows straight from the table's records where it has them, else
    // by the query (their count read from the key, without the rows).
    const std::string table = FolderTable("LOGBOOK");
    int read = ReadLogbookRecords(*m_pDatabase, table, ColumnsOf(LogbookMap()), window, kBlock, reserve, take);
    if (read == kErrNotSupported) {
        std::unique_ptr<Answer> counted;
        Row row;
        if (own && m_pDatabase->Query("SELECT count(*)" + rowsOf, {table}, values, counted) == kOk &&
            counted->NextRow(row) == kOk)
            reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, AsInteger(FieldOf(row, 1)))));
        read = m_pDatabase->QueryBlocks(sql + " ORDER BY Dat, Tim", {table}, values, kBlock, take);
    }
    if (!Record(read)) return S_FALSE;
    if (!counted) pILogbook->SetCountPat(0);

    char spanFrom[9] = "", spanTo[9] = "";
    if (whole) {
        pILogbook->SetCountPat(total);
    } else {
        pILogbook->GetPatDateRange(spanFrom, spanTo);
    }
    std::string patFrom = spanFrom, patTo = spanTo;
    if (whole || patFrom.empty()) {
        patFrom = first;
        patTo = last;
    } else if (!first.empty()) {
        patFrom = std::min(patFrom, first);
        patTo = std::max(patTo, last);
    }
    pILogbook->SetPatDateRange(patFrom.data(), patTo.data());

    std::string logFrom = "19700101", logTo = "20351231";
    if (!whole) {
        char windowFrom[9] = "", windowTo[9] = "";
        pILogbook->GetLogDateRange(windowFrom, windowTo);
        logFrom = szDateFrom;
        logTo = szDateTo;
        if (*windowFrom) {
            logFrom = std::min<std::string>(windowFrom, logFrom);
            logTo = std::max<std::string>(windowTo, logTo);
        }
    }
    pILogbook->SetLogDateRange(logFrom.data(), logTo.data());
    return S_OK;
}

HRESULT CComLorantDB::InsertInBlocks(const char* operation, const std::string& table,
                                     const std::vector<std::string>& columns, INT n,
                                     const std::function<bool(INT, Row&)>& rowAt, ProgressSink* progress,
                                     LONG* plNoSaves)
{
    // Every entry counts as not written until the commit has put it into
    // the table: a refused commit leaves them all counted.
    if (plNoSaves) *plNoSaves = n;
    if (progress) {
        progress->SetRange(0, n > 0 ? n : 1);
        progress->SetPosition(0);
    }
    // One transaction; its commit follows the last block.
    if (!Record(m_pDatabase->BeginTransaction({table}))) return S_FALSE;
    // The block's rows are filled again for each block: no row's values
    // are allocated anew per entry.
    std::vector<Row> rows(static_cast<std::size_t>(std::clamp<INT>(n, 0, kInsertBlock)));
    std::size_t filled = 0;
    LONG taken = 0;
    auto write = [&] {
        std::size_t written = 0;
        rows.resize(filled); // shorter only for the last block
        const int rc = m_pDatabase->InsertBlock(table, columns, rows, written);
        taken += static_cast<LONG>(written);
        filled = 0;
        return Record(rc);
    };
    bool ok = true;
    for (INT i = 0; ok && i < n; ++i) {
        if (progress && (i + 1) % 10 == 0) progress->Step();
        if (!rowAt(i, rows[filled])) {
            LogDiagnostic(std::string(operation) + ": an entry without a valid date or time is not written.");
            continue;
        }
        if (++filled == rows.size()) ok = write();
    }
    if (ok && filled > 0) ok = write();
    if (!ok) {
        m_pDatabase->Rollback();
        return S_FALSE;
    }
    // A failed commit has rolled the transaction back.
    if (!Record(m_pDatabase->Commit())) return S_FALSE;
    if (plNoSaves) *plNoSaves = n - taken;
    return S_OK;
}

HRESULT CComLorantDB::InsertLogbook(ILogbook* pILogbook, ProgressSink* progress, LONG* plNoSaves)
{
    if (!pILogbook || !IsOpen()) return S_FALSE;
    INT n = 0;
    pILogbook->GetCount(&n, nullptr);
    return InsertInBlocks("InsertLogbook", FolderTable("LOGBOOK"), ColumnsOf(LogbookMap()), n,
                          [&](INT i, Row& values) {
                              tagLOGBOOKENTRYX* e = nullptr;
                              pILogbook->GetAt(i, &e);
                              return e && EntryValues(*e, values);
                          },
                          progress, plNoSaves);
}

HRESULT CComLorantDB::InsertLogbookEntry(tagLOGBOOKENTRYX** pEntry, INT lFlags)
{
    if (!pEntry || !*pEntry || !IsOpen()) return S_FALSE;
    Row values;
    if (!EntryValues(StoredEntry(**pEntry, lFlags), values))
        return RefuseValue("InsertLogbookEntry", "the entry's date or time");
    // The product of the single-precision value and factor, kept whole.
    if (lFlags & mmol) values[3] = static_cast<double>((*pEntry)->m_fBG) * static_cast<double>(kMgdlPerMmol);
    std::size_t written = 0;
    if (!Record(m_pDatabase->InsertBlock(FolderTable("LOGBOOK"), ColumnsOf(LogbookMap()), {values}, written)))
        return S_FALSE;
    // A row of that patient, date and time is there already.
    return written == 1 ? S_OK : S_FALSE;
}

HRESULT CComLorantDB::DeleteLogbookEntry(tagLOGBOOKENTRYX* pEntry)
{
    if (!pEntry) return S_OK;
    FieldValue date, time;
    if (!DateValue(pEntry->m_szDate, date) || !TimeValue(pEntry->m_szTime, time)) {
        RefuseValue("DeleteLogbookEntry", "the entry's date or time");
        return S_OK;
    }
    ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ? AND Tim IS ?", {FolderTable("LOGBOOK")},
               {std::int64_t{pEntry->m_lID}, date, time});
    return S_OK;
}

HRESULT CComLorantDB::StoreLogbookEntry(tagLOGBOOKENTRYX* pEntry, char* szOldDate, char* szOldTime, INT lFlags)
{
    if (!pEntry) return S_FALSE;
    const tagLOGBOOKENTRYX stored = StoredEntry(*pEntry, lFlags);
    Row values;
    std::string bad;
    FieldValue oldDate, oldTime;
    if (!RecordValues(&stored, LogbookMap(), values, bad) || !DateValue(szOldDate, oldDate) ||
        !TimeValue(szOldTime, oldTime))
        return RefuseValue("StoreLogbookEntry", "a date or time");
    values.erase(values.begin());
    values.push_back(std::int64_t{stored.m_lID});
    values.push_back(oldDate);
    values.push_back(oldTime);
    long long changed = 0;
    if (!ExecuteSql("UPDATE {0} SET " + SetList(LogbookMap(), 1) + " WHERE ID = ? AND Dat IS ? AND Tim IS ?",
                    {FolderTable("LOGBOOK")}, values, &changed))
        return S_FALSE;
    if (changed == 0) {
        LogDiagnostic("StoreLogbookEntry: no row has the entry's old date and time.");
        return S_FALSE;
    }
    return S_OK;
}

HRESULT CComLorantDB::SetLogbookEntrySecondsToNull(LONG lID, char* szDate, char* szTime)
{
    if (!szTime) return S_FALSE;
    std::string whole(szTime, strnlen(szTime, 6));
    if (whole.size() < 6) return RefuseValue("SetLogbookEntrySecondsToNull", "the time");
    std::string minute = whole.substr(0, 4) + "00";
    FieldValue date, time, newTime;
    if (!DateValue(szDate, date) || !TimeValue(whole.c_str(), time) || !TimeValue(minute.c_str(), newTime))
        return RefuseValue("SetLogbookEntrySecondsToNull", "a date or time");
    return ExecuteSql("UPDATE {0} SET Tim = ? WHERE ID = ? AND Dat IS ? AND Tim IS ?", {FolderTable("LOGBOOK")},
                      {newTime, std::int64_t{lID}, date, time})
               ? S_OK
               : S_FALSE;
}

HRESULT CComLorantDB::ExecuteEx(void* pParam, ULONG)
{
    auto* logbook = static_cast<ILogbook*>(pParam);
    if (!logbook) return S_FALSE;
    LONG id = 0;
    logbook->GetID(&id);
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT MIN(Dat), MAX(Dat) FROM {0} WHERE ID = ?", {FolderTable("LOGBOOK")}, {std::int64_t{id}},
                      answer))
        return S_FALSE;
    Row row;
    if (answer->NextRow(row) != kOk) return S_FALSE;
    std::string from = EngineDateToText(FieldOf(row, 1)), to = EngineDateToText(FieldOf(row, 2));
    logbook->SetPatDateRange(from.data(), to.data());
    return S_OK;
}

} // namespace JXComObj
