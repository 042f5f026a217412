// The gateway's notes of a patient (table NOTE); texts are converted to the
// table's character set like every other text.
#include <cstring>

#include "ComLorantDB.h"
#include "LegacyValues.h"
#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

using namespace platform::legacydb;

namespace {

constexpr std::size_t kNoteBlock = 100;

// A note has no number of its own: with the patient's ID, its date and time identify it. Insert,
// delete and store all convert the two here, so they agree on what the same moment is.
bool NoteKey(const tagNOTE& note, FieldValue& date, FieldValue& time)
{
    return DateValue(note.m_szDate, date) && TimeValue(note.m_szTime, time);
}

std::string NoteText(const tagNOTE& note)
{
    // The text field may be filled to its last byte without a terminator. strnlen stops at the end
    // of the array, and the string copy supplies the terminator that TableText needs.
    return TableText(std::string(note.m_szText, strnlen(note.m_szText, sizeof note.m_szText)).c_str());
}

} // namespace

HRESULT CComLorantDB::GetNoteList(LONG lID, INote* pINote)
{
    if (!pINote) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT ID, Dat, Tim, Text FROM {0} WHERE ID = ? ORDER BY Dat, Tim", {FolderTable("NOTE")},
                      {std::int64_t{lID}}, answer))
        return S_FALSE;
    std::vector<Row> rows;
    std::vector<tagNOTE> block;
    // Rows that come with a closing code are still added, since the code is tested only at the
    // next round. An empty block is passed over.
    for (int rc = kOk; rc == kOk;) {
        rc = answer->ReadBlock(kNoteBlock, rows);
        block.assign(rows.size(), tagNOTE{});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The field numbers count from 1 and follow the SELECT list above.
            block[i].m_lID = static_cast<std::int32_t>(AsInteger(FieldOf(rows[i], 1)));
            PutRecordDate(block[i].m_szDate, FieldOf(rows[i], 2));
            PutRecordTime(block[i].m_szTime, FieldOf(rows[i], 3));
            PutRecordText(block[i].m_szText, AsText(FieldOf(rows[i], 4)), "Text");
        }
        if (!block.empty()) pINote->Add(block.data(), static_cast<INT>(block.size()));
    }
    return S_OK;
}

HRESULT CComLorantDB::InsertNoteEntry(tagNOTE* pNote)
{
    FieldValue date, time;
    if (!pNote || !NoteKey(*pNote, date, time)) return RefuseValue("InsertNoteEntry", "the note's date or time");
    if (ExecuteSql("INSERT INTO {0} (ID, Dat, Tim, Text) VALUES (?, ?, ?, ?)", {FolderTable("NOTE")},
                   {std::int64_t{pNote->m_lID}, date, time, NoteText(*pNote)}))
        return S_OK;
    // The last error tells a note that is already there from other failures. The distinction
    // matters to callers that use SUCCEEDED: S_FALSE passes that test, E_FAIL does not.
    if (m_nLastError != kErrKeyViolation) return S_FALSE;
    // The patient has a note of that moment (a blank date and time is one
    // moment too): a failure, so that no caller takes it for a note stored.
    LogDiagnostic("InsertNoteEntry: the patient already has a note of that date and time; nothing was inserted.");
    return E_FAIL;
}

HRESULT CComLorantDB::DeleteNoteEntry(tagNOTE* pNote)
{
    FieldValue date, time;
    if (!pNote || !NoteKey(*pNote, date, time)) return RefuseValue("DeleteNoteEntry", "the note's date or time");
    // IS also finds notes whose date or time is null. Deleting a note that does not exist returns
    // S_OK too, as no row count is asked for.
    return ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ? AND Tim IS ?", {FolderTable("NOTE")},
                      {std::int64_t{pNote->m_lID}, date, time})
               ? S_OK
               : S_FALSE;
}

// Only the text can be changed. Date and time are the key here, so moving a note to another moment
// takes a delete and an insert.
HRESULT CComLorantDB::StoreNoteEntry(tagNOTE* pNote)
{
    FieldValue date, time;
    if (!pNote || !NoteKey(*pNote, date, time)) return RefuseValue("StoreNoteEntry", "the note's date or time");
    long long changed = 0;
    if (!ExecuteSql("UPDATE {0} SET Text = ? WHERE ID = ? AND Dat IS ? AND Tim IS ?", {FolderTable("NOTE")},
                    {NoteText(*pNote), std::int64_t{pNote->m_lID}, date, time}, &changed))
        return S_FALSE;
    // No matching row is not an error of the statement, so the count decides whether the text was
    // really stored.
    if (changed == 0) {
        LogDiagnostic("StoreNoteEntry: no note has that date and time.");
        return S_FALSE;
    }
    return S_OK;
}

} // namespace JXComObj
