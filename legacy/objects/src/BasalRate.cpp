/*
 * Holds one patient's pump basal-rate profiles in m_Cache and passes changes on to the database
 * gateway kept there. Init supplies the gateway that the database operations need, and Reset takes
 * it away again. Insertion and deletion go to the database first and touch the held records only
 * once that has succeeded, so a failure leaves memory as it was. The field map ties record members
 * to columns and also drives the freeing of owned texts.
 */
#include "BasalRate.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

namespace {

using R = tagBASALRATEENTRY;

const char* const kHours[24] = {"h1",  "h2",  "h3",  "h4",  "h5",  "h6",  "h7",  "h8",  "h9",  "h10", "h11", "h12",
                                "h13", "h14", "h15", "h16", "h17", "h18", "h19", "h20", "h21", "h22", "h23", "h24"};

std::vector<FieldMap> BuildMap()
{
    std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),
        JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_szTime, "Tim", Time),
        JX_FIELD(R, m_bSoll, "Soll", LongAsShort), // blank keeps the reader's 1
        JX_FIELD(R, m_szPPID, "PPID", Text),
        JX_FIELD(R, m_dwInsType, "InsType", LongAlways),
        JX_FIELD(R, m_sNumBasalRate, "NumBasalRate", ShortAlways),
        JX_FIELD(R, m_fBDDdefined, "BDDdefined", Float),
        JX_FIELD(R, m_fBDDactual, "BDDactual", Float),
    };
    // Array elements need a computed offset: k = 2 pairs "h3" with the float 8 bytes into m_fBHD.
    for (std::size_t k = 0; k < 24; ++k)
        map.push_back({kHours[k], FieldKind::Float, offsetof(R, m_fBHD) + k * sizeof(float), sizeof(float)});
    // Added after the loop because the map follows the column order, with these two behind the
    // hours.
    map.push_back(JX_FIELD(R, m_lUID, "UID", LongAlways));
    map.push_back(JX_OWNED_TEXT(R, m_pszComment, "Comment", kCommentLimit));
    return map;
}

} // namespace

const std::vector<FieldMap>& BasalRateMap()
{
    static const std::vector<FieldMap> map = BuildMap();
    return map;
}

void FreeBasalRate(tagBASALRATEENTRY& entry) { FreeOwnedTexts(BasalRateMap(), &entry); }

HRESULT CBasalRate::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 114, registering);
}

HRESULT CBasalRate::InsertEntry(tagBASALRATEENTRY* pEntry, INT* nPos, LONG bToDB)
{
    if (!pEntry) return S_FALSE;
    // With bToDB zero only memory changes and no gateway is needed.
    if (bToDB && (!m_Cache.gateway || m_Cache.gateway->InsertBasalRateEntry(pEntry) != S_OK)) return S_FALSE;
    // After every profile of its date, whatever their times.
    const std::size_t at = m_Cache.AfterDate(pEntry->m_szDate);
    // Copied after the database insert, so anything the gateway wrote into *pEntry is in the held
    // record too.
    m_Cache.InsertAt(at, *pEntry);
    if (nPos) *nPos = static_cast<INT>(at);
    return S_OK;
}

HRESULT CBasalRate::GetEntryByDate(char* szDate, tagBASALRATEENTRY** pEntry, INT* pnIndex)
{
    return m_Cache.EntryByDate(szDate, pEntry, pnIndex);
}

HRESULT CBasalRate::DeleteEntry(tagBASALRATEENTRY* pEntry, INT nIndex)
{
    // pEntry selects the database row and nIndex the held record, so both must denote the same
    // profile.
    if (!pEntry || nIndex < 0 || nIndex >= m_Cache.Count()) return S_FALSE;
    if (!m_Cache.gateway || m_Cache.gateway->DeleteBasalRateEntry(pEntry) != S_OK) return S_FALSE;
    m_Cache.RemoveAt(static_cast<std::size_t>(nIndex));
    return S_OK;
}

HRESULT CBasalRate::UpdateEntry(tagBASALRATEENTRY* pEntry)
{
    // Only the database is written; a caller editing through a pointer from GetBasalRateList has
    // already changed the held record.
    if (!pEntry || !m_Cache.gateway) return S_FALSE;
    return m_Cache.gateway->StoreBasalRateEntry(pEntry);
}

HRESULT CBasalRate::Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
{
    return m_Cache.Init(pIComLorantDB, pIPatient, [this] { return m_Cache.gateway->GetBasalRate(this); });
}

HRESULT CBasalRate::Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    return m_Cache.Store<CBasalRate, IBasalRate>(
        pIOldPat, progress, plDupls, plNoSaves,
        [](IBasalRate* target, tagBASALRATEENTRY& e) {
            // The result code is ignored, so the null start value is what marks a date without a
            // valid profile in the target.
            tagBASALRATEENTRY* valid = nullptr;
            INT index = -1;
            target->GetEntryByDate(e.m_szDate, &valid, &index);
            return valid != nullptr;
        },
        [this](tagBASALRATEENTRY& e) { return m_Cache.gateway->InsertBasalRateEntry(&e); });
}

HRESULT CBasalRate::GetBasalRateList(tagBASALRATEENTRY*** pBasalRateList, INT* pnCount)
{
    // The array belongs to this object and points into the held entries; the next call rebuilds it
    // and Reset empties it. No entries give a null list and count 0.
    m_List.clear();
    for (tagBASALRATEENTRY& e : m_Cache.entries) m_List.push_back(&e);
    if (pBasalRateList) *pBasalRateList = m_List.empty() ? nullptr : m_List.data();
    if (pnCount) *pnCount = static_cast<INT>(m_List.size());
    return S_OK;
}

HRESULT CBasalRate::Reset()
{
    m_Cache.Clear();
    m_List.clear();
    m_Cache.id = -1;
    m_Cache.loaded = false;
    m_Cache.gateway = nullptr;
    m_Cache.patient = nullptr;
    return S_OK;
}

HRESULT CBasalRate::CheckForDuplicate(tagBASALRATEENTRY* pEntry, LONG* pbExists)
{
    // The date alone decides, whatever the time; a null entry counts as not existing.
    if (pbExists) *pbExists = pEntry && m_Cache.HasDate(pEntry->m_szDate) ? 1 : 0;
    return S_OK;
}

} // namespace JXComObj
