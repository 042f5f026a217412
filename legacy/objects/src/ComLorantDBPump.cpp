// The gateway's pump basal-rate profiles (the shared table PUMP): a row is
// named by patient, date, time and Soll, so an update changes that profile
// alone.
#include "BasalRate.h"
#include "ComLorantDB.h"
#include "HistoryTables.h"

namespace JXComObj {

namespace {

// Block size given to ReadHistoryRows, whose callback passes each block of records on to
// IBasalRate::Add.
constexpr std::size_t kPumpBlock = 100;
// Used as it stands and not through FolderTable, because this table is shared.
constexpr const char* kPump = "PUMP";

// Builds the values for the WHERE clauses of delete and update. Their order must stay ID, Dat,
// Tim, Soll, the order of the placeholders there. If the date or the time cannot be converted, the
// result is false and key is left untouched.
bool ProfileKey(const char* operation, const tagBASALRATEENTRY& e, platform::legacydb::Row& key)
{
    FieldValue date, time;
    if (!HistoryDate(operation, e.m_szDate, date) || !TimeValue(e.m_szTime, time)) return false;
    // Soll is narrowed to a signed 16-bit number before it is widened, so the bits 0xFFFF are
    // looked up as -1 and not as 65535.
    key = {std::int64_t{e.m_lID}, date, time, std::int64_t{static_cast<std::int16_t>(e.m_bSoll)}};
    return true;
}

} // namespace

// The object itself supplies the patient ID; the rows then go back to the same object through the
// callback, ordered by date, time and Soll.
HRESULT CComLorantDB::GetBasalRate(IBasalRate* pIBasalRate)
{
    if (!pIBasalRate) return S_FALSE;
    LONG id = 0;
    pIBasalRate->GetID(&id);
    tagBASALRATEENTRY blank{};
    blank.m_bSoll = 1; // a blank Soll reads as 1
    return ReadHistoryRows<tagBASALRATEENTRY>(
        *this, "SELECT " + SelectList(BasalRateMap()) + " FROM {0} WHERE ID = ? ORDER BY Dat, Tim, Soll", kPump,
        {std::int64_t{id}}, BasalRateMap(), kPumpBlock, blank,
        [pIBasalRate](tagBASALRATEENTRY* records, INT n) { pIBasalRate->Add(records, n); });
}

HRESULT CComLorantDB::InsertBasalRateEntry(tagBASALRATEENTRY* pEntry)
{
    if (!pEntry) return S_FALSE;
    return InsertHistoryRow(*this, "InsertBasalRateEntry", kPump, BasalRateMap(), pEntry);
}

// IS is used for date and time because = never matches NULL: a profile without one of them could
// not be named otherwise. The null test stands first so that pEntry is dereferenced only when it
// is set.
HRESULT CComLorantDB::DeleteBasalRateEntry(tagBASALRATEENTRY* pEntry)
{
    platform::legacydb::Row key;
    if (!pEntry || !ProfileKey("DeleteBasalRateEntry", *pEntry, key)) return S_FALSE;
    return ExecuteSql("DELETE FROM {0} WHERE ID = ? AND Dat IS ? AND Tim IS ? AND Soll = ?", {kPump}, key) ? S_OK
                                                                                                          : S_FALSE;
}

HRESULT CComLorantDB::StoreBasalRateEntry(tagBASALRATEENTRY* pEntry)
{
    platform::legacydb::Row key;
    if (!pEntry || !ProfileKey("StoreBasalRateEntry", *pEntry, key)) return S_FALSE;
    std::vector<std::size_t> set;
    // Fields 0 to 3 of the map are left out because they name the row. A changed date, time or
    // Soll therefore selects another profile and does not rename this one.
    for (std::size_t i = 4; i < BasalRateMap().size(); ++i) set.push_back(i); // PPID .. Comment
    return UpdateHistoryRow(*this, "StoreBasalRateEntry", kPump, BasalRateMap(), pEntry, set,
                            "ID = ? AND Dat IS ? AND Tim IS ? AND Soll = ?", key);
}

} // namespace JXComObj
