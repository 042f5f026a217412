/*
 * Keeps one patient's therapy plans in the inherited m_Cache and passes reads and writes to the
 * gateway held there. BuildMap computes the column map from name tables and array offsets, because
 * the record holds its doses and rule texts in arrays while the table has one column per element.
 * Loading, inserting, copying to another patient and releasing texts follow the same course as for
 * therapies, but DeleteEntry and StoreEntry take the whole record instead of a date.
 */
#include "TherapyPlan.h"

#include <cstring>

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

namespace {

using R = tagTHERAPYPLANENTRY;

const char* const kDiet[] = {"Diet1", "Diet2", "Diet3", "Diet4", "Diet5", "Diet6", "Diet7", "Diet8"};
// The first index is the row of m_fInsulin and the second the place in that row, the same order in
// which BuildMap computes the offsets.
const char* const kInsulin[3][8] = {
    {"Ins1_1", "Ins1_2", "Ins1_3", "Ins1_4", "Ins1_5", "Ins1_6", "Ins1_7", "Ins1_8"},
    {"Ins2_1", "Ins2_2", "Ins2_3", "Ins2_4", "Ins2_5", "Ins2_6", "Ins2_7", "Ins2_8"},
    {"Ins3_1", "Ins3_2", "Ins3_3", "Ins3_4", "Ins3_5", "Ins3_6", "Ins3_7", "Ins3_8"},
};
// The five rows must stay in the order of the texts and sizes arrays in BuildMap, since one index
// t picks from all three.
const char* const kRuleTexts[5][6] = {
    {"CorrInjMeal1", "CorrInjMeal2", "CorrInjMeal3", "CorrInjMeal4", "CorrInjMeal5", "CorrInjMeal6"},
    {"CorrIns1", "CorrIns2", "CorrIns3", "CorrIns4", "CorrIns5", "CorrIns6"},
    {"CorrAddKH1", "CorrAddKH2", "CorrAddKH3", "CorrAddKH4", "CorrAddKH5", "CorrAddKH6"},
    {"Sport1", "Sport2", "Sport3", "Sport4", "Sport5", "Sport6"},
    {"Hint1", "Hint2", "Hint3", "Hint4", "Hint5", "Hint6"},
};

// The rows are appended in column order, so a new column has to be pushed at its own place and not
// simply at the end.
std::vector<FieldMap> BuildMap()
{
    std::vector<FieldMap> map = {JX_FIELD(R, m_lID, "ID", LongAlways), JX_FIELD(R, m_szDate, "Dat", Date)};
    // Element k lies k floats behind the start of the array: k = 3 gives Diet4 at 12 bytes past
    // m_fDiet.
    for (std::size_t k = 0; k < 8; ++k)
        map.push_back({kDiet[k], FieldKind::Float, offsetof(R, m_fDiet) + k * sizeof(float), sizeof(float)});
    map.push_back(JX_FIELD(R, m_szDietUnit, "DietUnit", Text));
    // The two-dimensional array is addressed as one run of 24 floats: j = 1, k = 2 gives Ins2_3 at
    // element 10, which is 40 bytes in.
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t k = 0; k < 8; ++k)
            map.push_back({kInsulin[j][k], FieldKind::Float, offsetof(R, m_fInsulin) + (j * 8 + k) * sizeof(float),
                           sizeof(float)});
    map.push_back(JX_FIELD(R, m_sSMBG, "SMBG", ShortAlways));
    map.push_back(JX_FIELD(R, m_sKetones, "Ketones", ShortAlways));
    const std::size_t texts[5] = {offsetof(R, m_szCorrectionInjMeal), offsetof(R, m_szCorrectionIns),
                                  offsetof(R, m_szCorrectionAddKH), offsetof(R, m_szSport), offsetof(R, m_szHint)};
    // Each size is both the field length and the step to the next text, so it must equal the
    // declared length of the member's inner array, terminator included. For t = 3, k = 2 the
    // column Sport3 starts 82 bytes into m_szSport.
    const std::size_t sizes[5] = {21, 21, 21, 41, 41};
    for (std::size_t t = 0; t < 5; ++t)
        for (std::size_t k = 0; k < 6; ++k)
            map.push_back({kRuleTexts[t][k], FieldKind::Text, texts[t] + k * sizes[t], sizes[t]});
    map.push_back(JX_FIELD(R, m_lUID, "UID", LongAlways));
    map.push_back(JX_OWNED_TEXT(R, m_pszComment, "Comment", kCommentLimit));
    return map;
}

} // namespace

const std::vector<FieldMap>& TherapyPlanMap()
{
    // BuildMap runs only on the first call; later callers get a reference to the same vector.
    static const std::vector<FieldMap> map = BuildMap();
    return map;
}

void FreeTherapyPlan(tagTHERAPYPLANENTRY& entry) { FreeOwnedTexts(TherapyPlanMap(), &entry); }

HRESULT CTherapyPlan::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 113, registering);
}

HRESULT CTherapyPlan::Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
{
    return m_Cache.Init(pIComLorantDB, pIPatient, [this] { return m_Cache.gateway->GetTherapyPlan(this); });
}

HRESULT CTherapyPlan::Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    return m_Cache.Store<CTherapyPlan, ITherapyPlan>(
        pIPat, progress, plDupls, plNoSaves,
        [](ITherapyPlan* target, tagTHERAPYPLANENTRY& e) {
            // A null valid after the call means that the target has no plan in force at this date,
            // so the entry is not a duplicate.
            tagTHERAPYPLANENTRY* valid = nullptr;
            INT index = -1;
            target->GetEntryByDate(e.m_szDate, &valid, &index);
            return valid != nullptr;
        },
        [this](tagTHERAPYPLANENTRY& e) { return m_Cache.gateway->InsertTherapyPlanEntry(&e); });
}

HRESULT CTherapyPlan::InsertEntry(tagTHERAPYPLANENTRY* pEntry, INT* nPos, LONG bToDB)
{
    if (!pEntry) return S_FALSE;
    // The cache is touched only after the database has accepted the record; without bToDB the
    // gateway is neither needed nor asked.
    if (bToDB && (!m_Cache.gateway || m_Cache.gateway->InsertTherapyPlanEntry(pEntry) != S_OK)) return S_FALSE;
    const std::size_t at = m_Cache.BeforeDate(pEntry->m_szDate);
    m_Cache.InsertAt(at, *pEntry);
    if (nPos) *nPos = static_cast<INT>(at);
    return S_OK;
}

HRESULT CTherapyPlan::DeleteEntry(tagTHERAPYPLANENTRY* pEntry)
{
    if (!pEntry) return S_FALSE;
    char date[9];
    // The date is copied, eight digits and the terminator, before the gateway gets the record, so
    // the search below does not depend on what pEntry holds after that call.
    std::memcpy(date, pEntry->m_szDate, sizeof date);
    if (m_Cache.gateway) m_Cache.gateway->DeleteTherapyPlanEntry(pEntry);
    // Removes the first plan of that date and stops; finding none is no error.
    for (std::size_t i = 0; i < m_Cache.entries.size(); ++i)
        if (std::strcmp(m_Cache.entries[i].m_szDate, date) == 0) {
            m_Cache.RemoveAt(i);
            break;
        }
    return S_OK;
}

HRESULT CTherapyPlan::StoreEntry(tagTHERAPYPLANENTRY* pEntry)
{
    if (!pEntry || !m_Cache.gateway) return S_FALSE;
    return m_Cache.gateway->StoreTherapyPlanEntry(pEntry);
}

HRESULT CTherapyPlan::GetEntryByDate(char* szDate, tagTHERAPYPLANENTRY** pEntry, INT* pnIndex)
{
    return m_Cache.EntryByDate(szDate, pEntry, pnIndex);
}

HRESULT CTherapyPlan::CheckForDuplicate(tagTHERAPYPLANENTRY* pEntry, LONG* pbExists)
{
    // With nowhere to put the answer there is nothing to look up. A null pEntry is answered with
    // 0.
    if (!pbExists) return S_OK;
    *pbExists = pEntry && m_Cache.HasDate(pEntry->m_szDate) ? 1 : 0;
    return S_OK;
}

} // namespace JXComObj
