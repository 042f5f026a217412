// The gateway's measurements of a patient (table MEASURE): reading into a
// measurement list in blocks, writing a whole list in blocks, and single
// entries. Comments travel as task-allocator blocks owned by the list.
#include <cstring>

#include "ComLorantDB.h"
#include "LegacyValues.h"
#include "platform/com/Activation.h"
#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

using namespace platform::legacydb;

namespace {

constexpr std::size_t kMeasureBlock = 100;
// One byte more than the comment limit, for the terminator. Every comment block has this size,
// however short its text.
constexpr std::size_t kCommentBlock = kCommentLimit + 1;

// Columns 1-15; the comment (16) is a pointer and goes by hand.
const std::vector<FieldMap>& MeasureMap()
{
    using R = tagMEASENTRY;
    // Built on the first call and shared afterwards. The order of the entries matters:
    // MeasureValues overwrites the fifth one by index, StoreMeasEntry drops the first one as the
    // ID, and GetMeasure expects the comment straight after the fifteenth.
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),
        JX_FIELD(R, m_dwMID, "MID", LongAlways),
        JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_szTime, "Tim", Time),
        JX_FIELD(R, m_fValue, "Val", Float),
        JX_FIELD(R, m_sRange, "Range", ShortAlways),
        JX_FIELD(R, m_sControl, "Control", ShortAlways),
        JX_FIELD(R, m_sMT, "MT", ShortAlways),
        JX_FIELD(R, m_sBE, "BE", ShortAlways),
        JX_FIELD(R, m_lEvent[0], "E1", LongAlways),
        JX_FIELD(R, m_lEvent[1], "E2", LongAlways),
        JX_FIELD(R, m_lEvent[2], "E3", LongAlways),
        JX_FIELD(R, m_lEvent[3], "E4", LongAlways),
        JX_FIELD(R, m_lUID, "UID", LongAlways),
        JX_FIELD(R, m_lFlags, "Flags", LongAlways),
    };
    return map;
}

// The entry's values in column order, the comment last (blank when empty).
bool MeasureValues(const tagMEASENTRY& e, Row& values)
{
    // False means that a field could not be turned into a table value; the callers report that as
    // a bad date or time.
    std::string bad;
    if (!RecordValues(&e, MeasureMap(), values, bad)) return false;
    // Index 4 is Val, the fifth column of the map. The measured value is put there directly,
    // widened to double, in place of what RecordValues made of it. A column inserted before Val
    // would move this index.
    values[4] = static_cast<double>(e.m_fValue);
    // A missing comment still takes its place as a blank value, so that a row always has as many
    // values as MeasureColumns has names.
    if (e.m_pszComment && *e.m_pszComment)
        values.emplace_back(TableText(e.m_pszComment));
    else
        values.emplace_back();
    return true;
}

std::vector<std::string> MeasureColumns()
{
    // Same order as MeasureValues: the mapped columns first, then the comment.
    auto columns = ColumnsOf(MeasureMap());
    columns.emplace_back("Comment");
    return columns;
}

// A table comment as a task-allocator block for the list (null when blank).
char* CommentBlock(const FieldValue& value)
{
    if (IsBlank(value)) return nullptr;
    // A failed allocation gives null as well, so the entry then looks like one without a comment.
    auto* block = static_cast<char*>(::CoTaskMemAlloc(kCommentBlock));
    if (block) PutRecordText(block, kCommentBlock, AsText(value), "Comment");
    return block;
}

} // namespace

// Reads the patient whose ID the measurement object already carries, so the ID must be set before
// the call. Entries arrive ordered by kind, date and time, either appended to the list or placed
// in front of what it holds.
HRESULT CComLorantDB::GetMeasure(IMeasure* pIMeasure, char* szDateFrom, char* szDateTo, LONG bInsertAtBegin)
{
    if (!pIMeasure) return S_FALSE;
    LONG id = 0;
    pIMeasure->GetID(&id);
    std::string sql = "SELECT " + SelectList(MeasureMap()) + ", Comment FROM {0} WHERE ID = ?1";
    Row values{std::int64_t{id}};
    // The window applies only when both pointers are given; with one of them null all rows of the
    // patient are read. Within the window a bound that converts to a null value leaves its side
    // open through the IS NULL tests.
    if (szDateFrom && szDateTo) {
        FieldValue from, to;
        if (!DateValue(szDateFrom, from) || !DateValue(szDateTo, to))
            return RefuseValue("GetMeasure", "a bound of the date window");
        sql += " AND (?2 IS NULL OR Dat >= ?2) AND (?3 IS NULL OR Dat <= ?3)";
        values.push_back(from);
        values.push_back(to);
    }
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery(sql + " ORDER BY MID, Dat, Tim", {FolderTable("MEASURE")}, values, answer)) return S_FALSE;
    // The list is told the full number of rows before the first block is handed over.
    pIMeasure->SetCountPat(static_cast<LONG>(answer->RecordCount()));
    std::vector<Row> rows;
    std::vector<tagMEASENTRY> block;
    INT start = 0;
    // The code of ReadBlock is tested only after its rows have been passed on, so rows that come
    // together with a closing code are not lost. An empty block ends the loop at once.
    for (int rc = kOk; rc == kOk;) {
        rc = answer->ReadBlock(kMeasureBlock, rows);
        // Fresh zeroed entries for each round, so no comment pointer of the previous block, which
        // the list now owns, is carried over.
        block.assign(rows.size(), tagMEASENTRY{});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ReadRecord(rows[i], MeasureMap(), &block[i]);
            // FieldOf counts from 1: fields 1 to 15 are the mapped columns, 16 is the comment
            // added to the SELECT.
            block[i].m_pszComment = CommentBlock(FieldOf(rows[i], 16));
        }
        if (block.empty()) break;
        const auto n = static_cast<INT>(block.size());
        // Inserting at the front needs a moving position to keep the order of the query. With 250
        // rows the blocks go to positions 0, 100 and 200; a fixed position 0 would put the last
        // block first.
        if (bInsertAtBegin) {
            pIMeasure->InsertEntriesAt(block.data(), start, n);
            start += n;
        } else {
            pIMeasure->Add(block.data(), n);
        }
    }
    return S_OK;
}

HRESULT CComLorantDB::InsertMeasure(IMeasure* pIMeasure, ProgressSink* progress, LONG* plNoSaves)
{
    if (!pIMeasure || !IsOpen()) return S_FALSE;
    INT n = 0;
    pIMeasure->GetCount(&n, nullptr, 0);
    // The list is not copied: the callback fetches entry i when its row is wanted. It returns
    // false when the list gives no entry or the entry's values cannot be converted.
    return InsertInBlocks("InsertMeasure", FolderTable("MEASURE"), MeasureColumns(), n,
                          [&](INT i, Row& values) {
                              tagMEASENTRY* e = nullptr;
                              pIMeasure->GetAt(i, &e);
                              return e && MeasureValues(*e, values);
                          },
                          progress, plNoSaves);
}

HRESULT CComLorantDB::InsertMeasureEntry(tagMEASENTRY** pEntry)
{
    if (!pEntry || !*pEntry || !IsOpen()) return S_FALSE;
    Row values;
    if (!MeasureValues(**pEntry, values)) return RefuseValue("InsertMeasureEntry", "the entry's date or time");
    std::size_t written = 0;
    // InsertBlock can succeed without storing the row, so the number written is checked separately
    // below.
    if (!Record(m_pDatabase->InsertBlock(FolderTable("MEASURE"), MeasureColumns(), {values}, written))) return S_FALSE;
    // A row of that patient, kind, date and time is there already.
    return written == 1 ? S_OK : S_FALSE;
}

HRESULT CComLorantDB::DeleteMeasEntry(LONG lPatID, ULONG dwMID, char* szDate, char* szTime)
{
    FieldValue date, time;
    if (!DateValue(szDate, date) || !TimeValue(szTime, time)) {
        RefuseValue("DeleteMeasEntry", "the entry's date or time");
        return S_OK;
    }
    // IS instead of = lets a null date or time match a null column; with = such a row would never
    // be found.
    ExecuteSql("DELETE FROM {0} WHERE ID = ? AND MID = ? AND Dat IS ? AND Tim IS ?", {FolderTable("MEASURE")},
               {std::int64_t{lPatID}, std::int64_t{dwMID}, date, time});
    return S_OK;
}

// The row is looked up by the entry's ID and its old kind, date and time, because the entry itself
// may carry new ones, which the SET part then writes.
HRESULT CComLorantDB::StoreMeasEntry(tagMEASENTRY* pEntry, char* szOldDate, char* szOldTime, ULONG dwOldMID)
{
    if (!pEntry) return S_FALSE;
    Row values;
    FieldValue oldDate, oldTime;
    if (!MeasureValues(*pEntry, values) || !DateValue(szOldDate, oldDate) || !TimeValue(szOldTime, oldTime))
        return RefuseValue("StoreMeasEntry", "a date or time");
    // The values are reordered to follow the question marks. The ID leaves the front, since
    // SetList starts after the first column, which leaves 14 mapped columns and the comment for
    // SET. Then come ID, old MID, old date and old time for WHERE: 16 - 1 + 4 = 19 values.
    values.erase(values.begin());
    values.push_back(std::int64_t{pEntry->m_lID});
    values.push_back(std::int64_t{dwOldMID});
    values.push_back(oldDate);
    values.push_back(oldTime);
    long long changed = 0;
    if (!ExecuteSql("UPDATE {0} SET " + SetList(MeasureMap(), 1) +
                        ", \"Comment\" = ? WHERE ID = ? AND MID = ? AND Dat IS ? AND Tim IS ?",
                    {FolderTable("MEASURE")}, values, &changed))
        return S_FALSE;
    // An UPDATE that matches nothing is no error for the database, so it is recognised by its row
    // count.
    if (changed == 0) {
        LogDiagnostic("StoreMeasEntry: no row has the entry's old kind, date and time.");
        return S_FALSE;
    }
    return S_OK;
}

} // namespace JXComObj
