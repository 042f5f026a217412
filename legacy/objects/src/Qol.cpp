/*
 * Keeps a patient's questionnaires in a date-ordered cache and passes changes on to the database
 * through the cache's gateway. Inserting an entry or finding one by date sets the current
 * position, and deleting and updating work on that position, so one of the first two has to come
 * before them. Where both sides change, the database goes first and the cache follows only on
 * success, which keeps the two in step.
 */
#include "Qol.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

// The list serves for freeing as well as for columns: FreeQol finds the texts an entry owns
// through it, so a new owned text needs a JX_OWNED_TEXT line here.
const std::vector<FieldMap>& QolMap()
{
    using R = tagQOL;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),
        JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_dwActivity, "Activity", LongAlways),
        JX_FIELD(R, m_dwDaily, "Daily", LongAlways),
        JX_FIELD(R, m_dwHealth, "Health", LongAlways),
        JX_FIELD(R, m_dwOutlook, "Outlook", LongAlways),
        JX_FIELD(R, m_dwSupport, "Support", LongAlways),
        JX_FIELD(R, m_sHypoMonth, "HypoMonth", ShortAlways),
        JX_FIELD(R, m_sHypoYear, "HypoYear", ShortAlways),
        JX_FIELD(R, m_sHospRel, "HospRel", ShortAlways),
        JX_FIELD(R, m_sHospUnRel, "HospUnRel", ShortAlways),
        JX_FIELD(R, m_sSickRel, "SickRel", ShortAlways),
        JX_FIELD(R, m_sSickUnRel, "SickUnRel", ShortAlways),
        JX_FIELD(R, m_sCigarettes, "Cigarettes", ShortAlways),
        JX_FIELD(R, m_fAlcohol, "Alcohol", Float),
        JX_FIELD(R, m_szPregnancyDate, "PregnancyDate", Date), // blank: empty, written blank
        JX_FIELD(R, m_dwEvent, "Event", LongAlways),
        JX_FIELD(R, m_dwMother, "Mother", LongAlways),
        JX_FIELD(R, m_dwChild, "Child", LongAlways),
        JX_FIELD(R, m_lUID, "UID", LongAlways),
        JX_OWNED_TEXT(R, m_pszComment, "Comment", kCommentLimit),
    };
    return map;
}

void FreeQol(tagQOL& entry) { FreeOwnedTexts(QolMap(), &entry); }

HRESULT CQol::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 115, registering);
}

// With bToDB zero the entry goes into the cache only and no gateway is needed. Otherwise a missing
// gateway or a failed insert returns S_FALSE before the cache or the current position is touched.
HRESULT CQol::InsertEntry(tagQOL* pQolEntry, INT* nPos, LONG bToDB)
{
    if (!pQolEntry) return S_FALSE;
    if (bToDB && (!m_Cache.gateway || m_Cache.gateway->InsertQolEntry(pQolEntry) != S_OK)) return S_FALSE;
    // The position comes from the date, so the entry lands in date order, not at the end.
    const std::size_t at = m_Cache.AfterDate(pQolEntry->m_szDate);
    m_Cache.InsertAt(at, *pQolEntry);
    m_nCurrent = static_cast<INT>(at);
    if (nPos) *nPos = m_nCurrent;
    return S_OK;
}

HRESULT CQol::GetEntryByDate(char* szDate, tagQOL** pQolEntry, INT* pnIndex)
{
    // Cleared first, so that a search that finds nothing does not leave an older entry as the
    // target of DeleteEntry or UpdateEntry.
    m_nCurrent = -1;
    const HRESULT result = m_Cache.EntryByDate(szDate, pQolEntry, &m_nCurrent);
    if (pnIndex) *pnIndex = m_nCurrent;
    return result;
}

HRESULT CQol::DeleteEntry()
{
    tagQOL* current = m_Cache.At(m_nCurrent);
    if (!current || !m_Cache.gateway || m_Cache.gateway->DeleteQolEntry(current) != S_OK) return S_FALSE;
    // Removed only after the gateway has used the entry; the position is then cleared, since it
    // would now denote the following entry.
    m_Cache.RemoveAt(static_cast<std::size_t>(m_nCurrent));
    m_nCurrent = -1;
    return S_OK;
}

// Returns the gateway's own result, unlike DeleteEntry, which turns any failure into S_FALSE.
HRESULT CQol::UpdateEntry()
{
    tagQOL* current = m_Cache.At(m_nCurrent);
    if (!current || !m_Cache.gateway) return S_FALSE;
    return m_Cache.gateway->StoreQolEntry(current);
}

HRESULT CQol::Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
{
    // The callback uses the gateway without a check, so the cache must have set it before calling
    // back.
    return m_Cache.Init(pIComLorantDB, pIPatient, [this] { return m_Cache.gateway->GetQol(this, nullptr, nullptr); });
}

HRESULT CQol::Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    m_nCurrent = -1; // the store may drop entries
    return m_Cache.Store<CQol, IQol>(
        pIPat, progress, plDupls, plNoSaves,
        [](IQol* target, tagQOL& e) {
            // The pointer decides, not the returned result. When the target is a CQol, this search
            // also moves its current entry.
            tagQOL* valid = nullptr;
            INT index = -1;
            target->GetEntryByDate(e.m_szDate, &valid, &index);
            return valid != nullptr;
        },
        [this](tagQOL& e) { return m_Cache.gateway->InsertQolEntry(&e); });
}

// The answer is in pbExists, as the result is S_OK in every case; a null entry counts as not
// existing. The current position stays as it is, unlike with GetEntryByDate.
HRESULT CQol::CheckForDuplicate(tagQOL* pQol, LONG* pbExists)
{
    if (pbExists) *pbExists = pQol && m_Cache.HasDate(pQol->m_szDate) ? 1 : 0;
    return S_OK;
}

} // namespace JXComObj
