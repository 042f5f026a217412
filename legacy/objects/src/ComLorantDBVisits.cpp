// The gateway's visits of a patient (table VISIT).
#include <cstring>
#include <limits>

#include "ComLorantDB.h"
#include "LegacyValues.h"
#include "platform/com/Activation.h"
#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

using namespace platform::legacydb;

// Returns the visits in date order, those of the same date by rowid, in an array the caller
// releases with CoTaskMemFree. A patient without visits gives S_OK with a null list and a count of
// 0; rely on the outputs only after S_OK.
HRESULT CComLorantDB::GetVisits(LONG lID, tagVISIT** pVisitList, SHORT* psVisitCount)
{
    if (!pVisitList || !psVisitCount) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT Dat, UID FROM {0} WHERE ID = ? ORDER BY Dat ASC, rowid", {FolderTable("VISIT")},
                      {std::int64_t{lID}}, answer))
        return S_FALSE;
    const std::size_t n = answer->RecordCount();
    // The count is returned as a SHORT, so 32767 visits pass and 32768 are refused; the cast below
    // would otherwise turn that number negative. Both outputs are still unwritten at this point.
    if (n > static_cast<std::size_t>(std::numeric_limits<SHORT>::max())) {
        LogDiagnostic("GetVisits: patient " + std::to_string(lID) + " has more visits than a list can count.");
        return S_FALSE;
    }
    *psVisitCount = static_cast<SHORT>(n);
    *pVisitList = nullptr;
    if (n == 0) return S_OK;
    auto* list = static_cast<tagVISIT*>(CoTaskMemAlloc(n * sizeof(tagVISIT)));
    if (!list) return S_FALSE;
    // Filled with blanks: a visit without user keeps them in its user field.
    std::memset(list, 0x20, n * sizeof(tagVISIT));
    Row row;
    for (std::size_t i = 0; answer->NextRow(row) == kOk; ++i) {
        PutRecordDate(list[i].m_szDate, FieldOf(row, 1));
        // A blank UID is skipped so that the filler stays: four bytes of 0x20 read as the number
        // 538976288, not as 0.
        if (!IsBlank(FieldOf(row, 2))) list[i].m_lUID = static_cast<std::int32_t>(AsInteger(FieldOf(row, 2)));
    }
    *pVisitList = list;
    return S_OK;
}

// A date that cannot be converted is reported through RefuseValue, yet the caller still gets S_OK,
// as it does whatever the delete returns.
HRESULT CComLorantDB::DeleteVisit(char* szDate, LONG lID)
{
    FieldValue date;
    if (!DateValue(szDate, date)) {
        RefuseValue("DeleteVisit", "the date");
        return S_OK;
    }
    ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ?", {FolderTable("VISIT")}, {std::int64_t{lID}, date});
    return S_OK;
}

// Here, unlike in DeleteVisit, a bad date decides the result: what RefuseValue returns goes to the
// caller and nothing is inserted.
HRESULT CComLorantDB::InsertVisit(tagVISIT** Visit, LONG lID)
{
    if (!Visit || !*Visit) return S_FALSE;
    FieldValue date;
    if (!DateValue((*Visit)->m_szDate, date)) return RefuseValue("InsertVisit", "the date");
    return ExecuteSql("INSERT INTO {0} (ID, Dat, UID) VALUES (?, ?, ?)", {FolderTable("VISIT")},
                      {std::int64_t{lID}, date, std::int64_t{(*Visit)->m_lUID}})
               ? S_OK
               : S_FALSE;
}

} // namespace JXComObj
