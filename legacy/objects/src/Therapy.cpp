/*
 * Keeps one patient's therapy entries in the inherited m_Cache and passes database work to the
 * gateway held there. Init has the gateway load the entries, InsertEntry and DeleteEntry work on
 * both table and cache, and StoreEntry only forwards to the gateway. TherapyMap ties the record's
 * fields to column names, and FreeTherapy uses the same map to release the texts an entry owns.
 */
#include "Therapy.h"

#include <cstring>

#include "VelUtilities/Registration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

const std::vector<FieldMap>& TherapyMap()
{
    using R = tagTHERAPYENTRY;
    // Built once, on the first call, then shared by reference. Each array element has a column of
    // its own with a name counted from 1, so m_lIns[1] meets Ins2.
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),
        JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_sKindOfTherapy, "KindOfTherapy", ShortAlways),
        JX_FIELD(R, m_sSMBG, "SMBG", ShortAlways),
        JX_FIELD(R, m_sSMPlus, "SMPlus", ShortAlways),
        JX_FIELD(R, m_lIns[0], "Ins1", LongAlways),
        JX_FIELD(R, m_lIns[1], "Ins2", LongAlways),
        JX_FIELD(R, m_lIns[2], "Ins3", LongAlways),
        JX_FIELD(R, m_lInsType[0], "InsType1", LongAlways),
        JX_FIELD(R, m_lInsType[1], "InsType2", LongAlways),
        JX_FIELD(R, m_lInsType[2], "InsType3", LongAlways),
        JX_OWNED_TEXT(R, m_pszInsDesc[0], "InsDesc1", kTherapyTextLimit),
        JX_OWNED_TEXT(R, m_pszInsDesc[1], "InsDesc2", kTherapyTextLimit),
        JX_OWNED_TEXT(R, m_pszInsDesc[2], "InsDesc3", kTherapyTextLimit),
        JX_OWNED_TEXT(R, m_pszInjection[0], "Injection1", kTherapyTextLimit),
        JX_OWNED_TEXT(R, m_pszInjection[1], "Injection2", kTherapyTextLimit),
        JX_OWNED_TEXT(R, m_pszInjection[2], "Injection3", kTherapyTextLimit),
        JX_FIELD(R, m_lUID, "UID", LongAlways),
        JX_OWNED_TEXT(R, m_pszComment, "Comment", kCommentLimit),
    };
    return map;
}

// The map drives the release, so an owned text that has no row in TherapyMap is not reached here.
void FreeTherapy(tagTHERAPYENTRY& entry) { FreeOwnedTexts(TherapyMap(), &entry); }

HRESULT CTherapy::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 112, registering);
}

HRESULT CTherapy::InsertEntry(tagTHERAPYENTRY* pEntry, INT* nPos, LONG bToDB)
{
    if (!pEntry) return S_FALSE;
    // The database comes first: a missing gateway or a refused insert returns before the cache
    // changes. With bToDB zero the entry goes into the cache alone and needs no gateway.
    if (bToDB && (!m_Cache.gateway || m_Cache.gateway->InsertTherapyEntry(pEntry) != S_OK)) return S_FALSE;
    // Before the entries of its own date.
    const std::size_t at = m_Cache.BeforeDate(pEntry->m_szDate);
    m_Cache.InsertAt(at, *pEntry);
    if (nPos) *nPos = static_cast<INT>(at);
    return S_OK;
}

HRESULT CTherapy::DeleteEntry(char* szDate)
{
    if (!szDate) return S_FALSE;
    if (m_Cache.gateway) m_Cache.gateway->DeleteTherapyEntry(m_Cache.id, szDate);
    // The loop ends at the first match, so at most one entry goes, and szDate is not read again
    // after the removal even if it points into that entry. A date without an entry still gives
    // S_OK.
    for (std::size_t i = 0; i < m_Cache.entries.size(); ++i)
        if (std::strcmp(m_Cache.entries[i].m_szDate, szDate) == 0) {
            m_Cache.RemoveAt(i);
            break;
        }
    return S_OK;
}

HRESULT CTherapy::StoreEntry(tagTHERAPYENTRY* pEntry, char* szOldDate)
{
    if (!pEntry || !m_Cache.gateway) return S_FALSE;
    return m_Cache.gateway->StoreTherapyEntry(pEntry, szOldDate);
}

HRESULT CTherapy::GetTherapyList(tagTHERAPYENTRY*** pTherapyList, INT* pnCount)
{
    // The pointer array is rebuilt on each call and stays owned by this object, so the caller must
    // not free it or keep it past the next call. Its pointers lead into the cache itself, not to
    // copies.
    m_List.clear();
    for (tagTHERAPYENTRY& e : m_Cache.entries) m_List.push_back(&e);
    // An empty list is reported as null with count 0.
    if (pTherapyList) *pTherapyList = m_List.empty() ? nullptr : m_List.data();
    if (pnCount) *pnCount = static_cast<INT>(m_List.size());
    return S_OK;
}

HRESULT CTherapy::Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
{
    // The callback uses m_Cache.gateway unchecked, so it relies on the gateway being bound before
    // it runs.
    return m_Cache.Init(pIComLorantDB, pIPatient, [this] { return m_Cache.gateway->GetTherapy(this); });
}

HRESULT CTherapy::Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    return m_Cache.Store<CTherapy, ITherapy>(
        pIPat, progress, plDupls, plNoSaves,
        [](ITherapy* target, tagTHERAPYENTRY& e) {
            // The result of the call is not looked at; valid starts as null, and only an entry
            // found by the target changes it. Any entry in force at the date counts, not just one
            // of the same date: a therapy running since 19980101 covers one dated 19980315.
            tagTHERAPYENTRY* valid = nullptr;
            INT index = -1;
            target->GetEntryByDate(e.m_szDate, &valid, &index);
            return valid != nullptr;
        },
        [this](tagTHERAPYENTRY& e) { return m_Cache.gateway->InsertTherapyEntry(&e); });
}

HRESULT CTherapy::GetEntryByDate(char* szDate, tagTHERAPYENTRY** pEntry, INT* pnIndex)
{
    return m_Cache.EntryByDate(szDate, pEntry, pnIndex);
}

HRESULT CTherapy::CheckForDuplicate(tagTHERAPYENTRY* pEntry, LONG* pbExists)
{
    // The && binds before the ?:, so a null pEntry gives 0 and its date is not read.
    if (pbExists) *pbExists = pEntry && m_Cache.HasDate(pEntry->m_szDate) ? 1 : 0;
    return S_OK;
}

} // namespace JXComObj
