/*
 * Keeps a patient's education sessions in the cache and offers them to callers as a list for one
 * visit period. GetListByDate fills m_List with pointers into the cache, and DeleteAt and
 * UpdateEntry take positions in that list, not in the cache, so a list must be fetched first.
 * InsertEntry, Store and a successful DeleteAt empty the list, after which it has to be fetched
 * again.
 */
#include "Education.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

const std::vector<FieldMap>& EducationMap()
{
    using R = tagEDUCATN;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),
        JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_szStartDate, "Start", Date),
        JX_FIELD(R, m_dwEduType, "Type", LongAlways),
        JX_OWNED_TEXT(R, m_pszDuration, "Duration", kDurationLimit),
        JX_OWNED_TEXT(R, m_pszOrganizer, "Organizer", kOrganizerLimit),
        JX_FIELD(R, m_lUID, "UID", LongAlways),
        JX_OWNED_TEXT(R, m_pszComment, "Comment", kCommentLimit),
    };
    return map;
}

// The cache calls this through its template argument when it removes an entry or is cleared, so an
// owned text added to the map is released without further code.
void FreeEducation(tagEDUCATN& entry) { FreeOwnedTexts(EducationMap(), &entry); }

HRESULT CEducation::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 116, registering);
}

HRESULT CEducation::InsertEntry(tagEDUCATN* pEducatnEntry, INT* nPos, LONG bToDB)
{
    if (!pEducatnEntry) return S_FALSE;
    // The database comes first: if its insert fails, the cache is unchanged and has not taken over
    // the entry's texts.
    if (bToDB && (!m_Cache.gateway || m_Cache.gateway->InsertEducatnEntry(pEducatnEntry) != S_OK)) return S_FALSE;
    m_List.clear(); // the list points into the cache
    // A new session goes behind those of the same date: with 20200101 and 20200301 cached, another
    // 20200301 lands at position 2.
    const std::size_t at = m_Cache.AfterDate(pEducatnEntry->m_szDate);
    m_Cache.InsertAt(at, *pEducatnEntry);
    if (nPos) *nPos = static_cast<INT>(at);
    return S_OK;
}

HRESULT CEducation::GetListByDate(char* szDate, tagEDUCATN*** pEducatnList, INT* pnCount)
{
    // Remembered so that UpdateEducatnList can rebuild the same period; an empty date selects all
    // entries.
    m_ListDate = szDate ? szDate : "";
    if (pEducatnList) *pEducatnList = nullptr;
    if (pnCount) *pnCount = 0;
    if (m_Cache.PeriodList(m_ListDate.c_str(), m_List) != S_OK) return S_FALSE;
    // The caller receives m_List's own array, which stays the object's property and is usable
    // until the list is next rebuilt or emptied.
    if (pEducatnList && !m_List.empty()) *pEducatnList = m_List.data();
    if (pnCount) *pnCount = static_cast<INT>(m_List.size());
    return S_OK;
}

HRESULT CEducation::DeleteAt(INT nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_List.size()) return S_FALSE;
    // The session is looked up again by date, start date and type, because RemoveAt needs a cache
    // position and the list holds pointers.
    const tagEDUCATN listed = *m_List[static_cast<std::size_t>(nIndex)];
    for (std::size_t i = 0; i < m_Cache.entries.size(); ++i) {
        tagEDUCATN& e = m_Cache.entries[i];
        if (std::strcmp(e.m_szDate, listed.m_szDate) != 0 || std::strcmp(e.m_szStartDate, listed.m_szStartDate) != 0 ||
            e.m_dwEduType != listed.m_dwEduType)
            continue;
        // A failed database delete returns before the list or cache is touched.
        if (!m_Cache.gateway || m_Cache.gateway->DeleteEducatnEntry(&e) != S_OK) return S_FALSE;
        m_List.clear(); // the caller asks for the list again
        m_Cache.RemoveAt(i);
        return S_OK;
    }
    return S_OK;
}

HRESULT CEducation::UpdateEducatnList(tagEDUCATN*** pEducatnList, INT* pnCount)
{
    return GetListByDate(m_ListDate.data(), pEducatnList, pnCount);
}

HRESULT CEducation::UpdateEntry(INT nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_List.size() || !m_Cache.gateway) return S_FALSE;
    // Writes the cached record itself, so changes made through a pointer from the list are what
    // gets stored.
    return m_Cache.gateway->StoreEducatnEntry(m_List[static_cast<std::size_t>(nIndex)]);
}

HRESULT CEducation::Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
{
    // The load runs when the patient's ID differs from the bound one; by then the cache has set
    // the gateway and checked it for null.
    return m_Cache.Init(pIComLorantDB, pIPatient,
                        [this] { return m_Cache.gateway->GetEducation(this, nullptr, nullptr); });
}

HRESULT CEducation::Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    m_List.clear(); // the store may drop entries
    return m_Cache.Store<CEducation, IEducation>(
        pIPat, progress, plDupls, plNoSaves,
        [](IEducation* target, tagEDUCATN& e) {
            // Starts at 0, so a check that sets nothing counts as no duplicate and the entry is
            // written.
            LONG exists = 0;
            target->CheckForDuplicate(&e, &exists);
            return exists != 0;
        },
        [this](tagEDUCATN& e) { return m_Cache.gateway->InsertEducatnEntry(&e); });
}

HRESULT CEducation::CheckForDuplicate(tagEDUCATN* pEducatn, LONG* pbExists)
{
    if (!pbExists) return S_OK;
    *pbExists = 0;
    if (!pEducatn) return S_OK;
    // Looser than the match in DeleteAt: two sessions of equal date and type but different start
    // dates are duplicates here.
    for (const tagEDUCATN& e : m_Cache.entries)
        if (std::strcmp(e.m_szDate, pEducatn->m_szDate) == 0 && e.m_dwEduType == pEducatn->m_dwEduType) *pbExists = 1;
    return S_OK;
}

} // namespace JXComObj
