// The gateway's code tree, unit definitions and recall intervals (tables
// CODING, UNIT and RECALL of the data folder).
#include <cstring>

#include "CodingTables.h"
#include "Coding.h"
#include "ComLorantDB.h"
#include "LegacyValues.h"
#include "Units.h"
#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

using namespace platform::legacydb;

namespace {

// The code tree is handed to the object in blocks of this many rows.
constexpr std::size_t kCodingBlock = 100;

// Parents whose new codes get a recall row, and of which type.
int RecallTypeFor(std::uint32_t parent)
{
    // The result is the recall Type to write, with -1 meaning that the parent's codes get no
    // recall row. Parent 163 gives 0, parent 12 gives 1 and parent 5 gives -1. InsertCodingEntry
    // tests for >= 0, so type 0 counts as a real type.
    if (parent == 163) return 0;
    for (std::uint32_t p : {4u, 8u, 12u, 16u, 20u, 24u, 28u, 159u})
        if (parent == p) return 1;
    return -1;
}

} // namespace

// Creates a new code object each time and fills it with the whole CODING table. The out pointer is
// cleared first, so a failed creation does not leave the caller's old pointer in place.
HRESULT CComLorantDB::CreateCoding(ICoding** pICoding)
{
    if (!pICoding) return S_FALSE;
    *pICoding = nullptr;
    if (FAILED(platform::com::CreateComInstance<CCoding>(nullptr, ICoding::Iid, reinterpret_cast<void**>(pICoding))))
        return S_FALSE;
    std::unique_ptr<Answer> answer;
    // Codes with the same parent stay together in their Pos order, and rowid settles equal
    // positions so that repeated reads give the same sequence.
    if (!ExecuteQuery("SELECT " + SelectList(CodingMap()) + " FROM {0} ORDER BY PCID, Pos, rowid", {"CODING"}, {},
                      answer))
        return S_FALSE;
    std::vector<Row> block;
    std::vector<tagCODINGENTRY> entries;
    int rc = kOk;
    // The return code is tested only after the block has been handed over, so rows that arrive
    // together with the closing code still reach the object. 250 codes arrive as blocks of 100,
    // 100 and 50.
    while (rc == kOk) {
        rc = answer->ReadBlock(kCodingBlock, block);
        // Every entry is reset before it is filled, so nothing from the previous block remains in
        // a reused element.
        entries.assign(block.size(), tagCODINGENTRY{});
        for (std::size_t i = 0; i < block.size(); ++i) ReadRecord(block[i], CodingMap(), &entries[i]);
        if (!entries.empty()) (*pICoding)->Add(entries.data(), static_cast<INT>(entries.size()));
    }
    return S_OK;
}

// Adds a code and, when its parent calls for one, the matching recall row. A code under parent 8
// also gets a RECALL row of type 1 with interval 0 and an empty comment; a code under parent 5
// gets none.
HRESULT CComLorantDB::InsertCodingEntry(tagCODINGENTRY** ppCodingEntry)
{
    if (!ppCodingEntry || !*ppCodingEntry || !IsOpen()) return S_FALSE;
    const tagCODINGENTRY& entry = **ppCodingEntry;
    Row values;
    std::string bad;
    RecordValues(&entry, CodingMap(), values, bad);
    const int recallType = RecallTypeFor(entry.m_dwPCID);
    // Both tables are named in one transaction, so a code that needs a recall row is not stored
    // without it.
    if (!Record(m_pDatabase->BeginTransaction({"CODING", "RECALL"}))) return S_FALSE;
    bool ok = ExecuteSql("INSERT INTO {0} (" + SelectList(CodingMap()) + ") VALUES (" + Places(values.size()) + ")",
                         {"CODING"}, values);
    if (ok && recallType >= 0)
        ok = ExecuteSql("INSERT INTO {0} (Type, CID, Interval, Comment) VALUES (?, ?, 0, '')", {"RECALL"},
                        {std::int64_t{recallType}, std::int64_t{entry.m_dwCID}});
    if (!ok) {
        m_pDatabase->Rollback();
        return S_FALSE;
    }
    return Record(m_pDatabase->Commit()) ? S_OK : S_FALSE;
}

// Rewrites the row that has the entry's CID. The CID is the search key, so this method cannot
// change it. No count of changed rows is asked for, so an unknown CID is not reported.
HRESULT CComLorantDB::StoreCodingEntry(tagCODINGENTRY** ppCodingEntry)
{
    if (!ppCodingEntry || !*ppCodingEntry) return S_FALSE;
    Row values;
    std::string bad;
    RecordValues(*ppCodingEntry, CodingMap(), values, bad);
    // The map's first value is the key, but in the statement its placeholder comes last, after the
    // SET list. Moving it turns (CID, a, b) into (a, b, CID). The 1 given to SetList keeps the SET
    // columns in step, so both must change together.
    values.push_back(values.front());
    values.erase(values.begin());
    return ExecuteSql("UPDATE {0} SET " + SetList(CodingMap(), 1) + " WHERE CID = ?", {"CODING"}, values) ? S_OK
                                                                                                       : S_FALSE;
}

// Unlike CreateCoding, this fills an object the caller already has and creates one only when
// *pIUnits is null. The pointer must therefore be either null or a valid object on entry.
HRESULT CComLorantDB::CreateUnits(IUnits** pIUnits)
{
    if (!pIUnits) return S_FALSE;
    if (!*pIUnits &&
        FAILED(platform::com::CreateComInstance<CUnits>(nullptr, IUnits::Iid, reinterpret_cast<void**>(pIUnits))))
        return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT " + SelectList(UnitMap()) + " FROM {0} ORDER BY MID, rowid", {"UNIT"}, {}, answer))
        return S_FALSE;
    // The array is sized once from the record count, and the loop below writes by index without a
    // bounds check, so it relies on the answer giving no more rows than it counted.
    std::vector<tagUNITRANGEENTRY> entries(answer->RecordCount(), tagUNITRANGEENTRY{});
    Row row;
    for (std::size_t i = 0; answer->NextRow(row) == kOk; ++i) {
        ReadRecord(row, UnitMap(), &entries[i]);
        // This has to follow ReadRecord, which could otherwise put the table's value over it.
        entries[i].m_fFactor[0] = 1.0f; // the first unit is the reference
    }
    if (!entries.empty()) (*pIUnits)->Add(entries.data(), static_cast<INT>(entries.size()));
    return S_OK;
}

HRESULT CComLorantDB::InsertUnit(tagUNITRANGEENTRY** pUnit)
{
    if (!pUnit || !*pUnit) return S_FALSE;
    Row values;
    std::string bad;
    RecordValues(*pUnit, UnitMap(), values, bad);
    return ExecuteSql("INSERT INTO {0} (" + SelectList(UnitMap()) + ") VALUES (" + Places(values.size()) + ")",
                      {"UNIT"}, values)
               ? S_OK
               : S_FALSE;
}

// Works like StoreCodingEntry with MID as the key: the first value moves to the end to meet the
// WHERE placeholder.
HRESULT CComLorantDB::StoreUnit(tagUNITRANGEENTRY** pUnit)
{
    if (!pUnit || !*pUnit) return S_FALSE;
    Row values;
    std::string bad;
    RecordValues(*pUnit, UnitMap(), values, bad);
    values.push_back(values.front());
    values.erase(values.begin());
    return ExecuteSql("UPDATE {0} SET " + SetList(UnitMap(), 1) + " WHERE MID = ?", {"UNIT"}, values) ? S_OK
                                                                                                   : S_FALSE;
}

// Meant to be called twice: first with a count of 0 to learn the size, then with an array of that
// size. With 12 rows and *pnCount at 5, the count becomes 12 and the result is S_FALSE. A failed
// query also returns S_FALSE but leaves the count as it was.
HRESULT CComLorantDB::GetRecall(SHORT sType, tagRECALLENTRY* pEntries, INT* pnCount)
{
    if (!pnCount) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT " + SelectList(RecallMap()) + " FROM {0} WHERE Type = ? ORDER BY rowid", {"RECALL"},
                      {std::int64_t{sType}}, answer))
        return S_FALSE;
    const auto n = static_cast<INT>(answer->RecordCount());
    // Too small an array is no error: the caller learns the size and asks again.
    if (n > *pnCount || (n > 0 && !pEntries)) {
        *pnCount = n;
        return S_FALSE;
    }
    Row row;
    for (INT i = 0; answer->NextRow(row) == kOk; ++i) {
        // The caller's array may hold old data, so each element is cleared before the row is read
        // into it.
        pEntries[i] = tagRECALLENTRY{};
        ReadRecord(row, RecallMap(), &pEntries[i]);
    }
    return S_OK;
}

// Replaces the recall rows of one type by the given list. An nCount of 0 needs no array and simply
// clears the type.
HRESULT CComLorantDB::PutRecall(SHORT sType, tagRECALLENTRY* pEntries, INT nCount)
{
    if (!IsOpen() || (nCount > 0 && !pEntries)) return S_FALSE;
    // The old rows go first; otherwise codes dropped from the list would stay in the table beside
    // the new ones.
    ExecuteSql("DELETE FROM {0} WHERE Type = ?", {"RECALL"}, {std::int64_t{sType}});
    std::vector<Row> rows;
    for (INT i = 0; i < nCount; ++i) {
        // Skipped entries leave no gap: codes 5, 0 and 9 give two rows.
        if (pEntries[i].m_dwCID == 0) continue; // a code 0 names nothing
        Row values;
        std::string bad;
        RecordValues(&pEntries[i], RecallMap(), values, bad);
        rows.push_back(std::move(values));
    }
    std::size_t written = 0;
    return Record(m_pDatabase->InsertBlock("RECALL", ColumnsOf(RecallMap()), rows, written)) ? S_OK : S_FALSE;
}

} // namespace JXComObj
