/*
 * Keeps one patient's notes in date and time order, together with an optional selection of them.
 * The selection is a list of indexes into the notes, so each change to the notes has to adjust or
 * drop it. Once UseSelection has run, non-negative indexes count within the selection; Position
 * turns them into places in the whole list. Changes to single notes go to the gateway first and
 * reach memory only if it accepts them. Store compares with another patient's notes by moment and
 * writes those it lacks.
 */
#include "Note.h"

#include <climits>
#include <cstring>
#include <string>

#include "CDateTimeValue.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

namespace {

// Date and time compare as text, the date deciding first.
int CompareKey(const tagNOTE& a, const tagNOTE& b)
{
    const int date = std::strcmp(a.m_szDate, b.m_szDate);
    return date != 0 ? date : std::strcmp(a.m_szTime, b.m_szTime);
}

// A note's date and time as one formatted value ("" when they are none).
std::string Moment(const tagNOTE& n)
{
    // Both sides are parsed and formatted again, so two spellings of one moment compare equal.
    CDateTimeValue value(std::string(n.m_szDate) + n.m_szTime);
    return value.Parse() ? value.Text() : std::string();
}

} // namespace

HRESULT CNote::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 110, registering);
}

// Turns an index of the current view into one of the whole list, or -1 when it is out of range or
// negative.
INT CNote::Position(INT nIndex) const
{
    if (nIndex < 0) return -1;
    if (m_bSelectionActive)
        return static_cast<std::size_t>(nIndex) < m_Selected.size() ? static_cast<INT>(m_Selected[static_cast<std::size_t>(nIndex)]) : -1;
    return static_cast<std::size_t>(nIndex) < m_Notes.size() ? nIndex : -1;
}

// Rebuilds the selection from the date and time limits that the info flags announce. Without a
// selection object no limit is set and each note is selected.
HRESULT CNote::UseSelection(ISelection* pISelection)
{
    m_pSelection = pISelection;
    m_Selected.clear();
    std::string timeFrom, timeTo, dateFrom, dateTo;
    if (pISelection) {
        USHORT flags = 0;
        pISelection->GetInfoFlags(&flags);
        if (flags & InfoTime) {
            tagTIMEINFO* t = nullptr;
            pISelection->GetTimeInfo(&t);
            timeFrom = t->m_szTimeFrom;
            timeTo = t->m_szTimeTo;
        }
        if (flags & InfoDate) {
            tagDATEINFO* d = nullptr;
            pISelection->GetDateInfo(&d);
            dateFrom = d->m_szDateFrom;
            dateTo = d->m_szDateTo;
        }
    }
    for (std::size_t i = 0; i < m_Notes.size(); ++i) {
        const std::string date = m_Notes[i].m_szDate, time = m_Notes[i].m_szTime;
        const bool inDates = dateFrom.empty() || (dateFrom <= date && date <= dateTo);
        bool inTimes = true;
        // A start later than the end means a span over midnight. From 220000 to 060000, 230000
        // passes by the first test and 050000 by the second, while 120000 fails both.
        if (!timeFrom.empty())
            inTimes = timeFrom <= timeTo ? timeFrom <= time && time <= timeTo : time >= timeFrom || time <= timeTo;
        if (inDates && inTimes) m_Selected.push_back(i);
    }
    m_bSelectionActive = true;
    return S_OK;
}

HRESULT CNote::GetAt(INT nIndex, tagNOTE** pNote)
{
    if (!pNote) return S_OK;
    *pNote = nullptr;
    if (nIndex < 0) {
        // -i addresses note i of the whole list (the most negative value note 0).
        const long long i = nIndex == INT_MIN ? 0 : -static_cast<long long>(nIndex);
        if (static_cast<std::size_t>(i) < m_Notes.size()) *pNote = &m_Notes[static_cast<std::size_t>(i)];
        return S_OK;
    }
    const INT p = Position(nIndex);
    if (p >= 0) *pNote = &m_Notes[static_cast<std::size_t>(p)];
    return S_OK;
}

HRESULT CNote::GetCount(INT* pnCount, INT* plPatient)
{
    if (pnCount) *pnCount = static_cast<INT>(m_bSelectionActive ? m_Selected.size() : m_Notes.size());
    if (plPatient) *plPatient = static_cast<INT>(m_Notes.size());
    return S_OK;
}

HRESULT CNote::SetID(LONG lID, IComLorantDB* pIComLorantDB)
{
    m_lID = lID;
    for (tagNOTE& n : m_Notes) n.m_lID = lID;
    m_pGateway = pIComLorantDB;
    return S_OK;
}

HRESULT CNote::Add(tagNOTE* pEntries, INT nCount)
{
    if (pEntries && nCount > 0) m_Notes.insert(m_Notes.end(), pEntries, pEntries + nCount);
    return S_OK;
}

HRESULT CNote::InsertEntry(INT* nIndex, tagNOTE* pNote, LONG bToDB)
{
    if (!pNote) return S_FALSE;
    if (bToDB) {
        const HRESULT stored = m_pGateway ? m_pGateway->InsertNoteEntry(pNote) : S_FALSE;
        // A failure code is passed on as it is; any other refusal becomes S_FALSE.
        if (stored != S_OK) return FAILED(stored) ? stored : S_FALSE;
    }
    // Searches from the end and stops at an equal key, so a note of the same moment goes after
    // those already held.
    std::size_t at = m_Notes.size();
    while (at > 0 && CompareKey(m_Notes[at - 1], *pNote) > 0) --at;
    m_Notes.insert(m_Notes.begin() + static_cast<std::ptrdiff_t>(at), *pNote);
    // Selected notes at or behind the new one have moved up by one: with 1 and 3 selected, an
    // insert at 2 makes them 1 and 4. nIndex below is a place in the whole list.
    for (std::size_t& s : m_Selected)
        if (s >= at) ++s;
    if (nIndex) *nIndex = static_cast<INT>(at);
    return S_OK;
}

// Finds a note by its moment and gives its index in the current view, or -1. A date and time that
// don't parse match nothing.
HRESULT CNote::GetNoteIndex(INT* nIndex, tagNOTE* pEntry)
{
    if (!nIndex) return S_OK;
    *nIndex = -1;
    if (!pEntry) return S_OK;
    const std::string wanted = Moment(*pEntry);
    INT count = 0;
    GetCount(&count, nullptr);
    for (INT i = 0; i < count; ++i) {
        tagNOTE* n = nullptr;
        GetAt(i, &n);
        if (n && !wanted.empty() && Moment(*n) == wanted) {
            *nIndex = i;
            break;
        }
    }
    return S_OK;
}

HRESULT CNote::DeleteEntry(INT nIndex, tagNOTE* pNote)
{
    // Here -1 means that pNote names the note by its moment, so it can't be missing.
    if (nIndex == -1 && !pNote) return S_FALSE;
    INT view = nIndex;
    tagNOTE* note = pNote;
    if (nIndex == -1)
        GetNoteIndex(&view, pNote);
    else
        GetAt(nIndex, &note);
    // The table deletes first; if it refuses, both lists stay as they are.
    if (!note || !m_pGateway || m_pGateway->DeleteNoteEntry(note) != S_OK) return S_FALSE;
    const INT p = Position(view);
    if (view < 0 || p < 0) return S_OK;
    if (m_bSelectionActive) {
        m_Selected.erase(m_Selected.begin() + view); // it stays in the whole list
    } else {
        m_Notes.erase(m_Notes.begin() + p);
    }
    return S_OK;
}

HRESULT CNote::StoreEntry(INT nIndex, tagNOTE* pNote)
{
    if (!pNote || !m_pGateway || m_pGateway->StoreNoteEntry(pNote) != S_OK) return S_FALSE;
    INT view = nIndex;
    if (nIndex == -1) GetNoteIndex(&view, pNote);
    tagNOTE* held = nullptr;
    GetAt(view, &held);
    // Only the text is taken over. The view test must stay, because GetAt reads -1 as note 1 of
    // the whole list; the pointer test spares a memcpy of a record onto itself when the caller
    // passes the held note.
    if (view >= 0 && held && held != pNote) std::memcpy(held->m_szText, pNote->m_szText, sizeof held->m_szText);
    return S_OK;
}

HRESULT CNote::Init(LONG lID, IComLorantDB* pIComLorantDB)
{
    if (m_bLoaded) return S_OK;
    SetID(lID, pIComLorantDB);
    // Without a gateway the object stays unloaded, so a later Init can still load it.
    if (!m_pGateway) return S_FALSE;
    const HRESULT result = m_pGateway->GetNoteList(lID, this);
    m_bLoaded = true;
    return result;
}

// Drops the notes whose moment the target already has and inserts the others. A refused insert
// shows only in plNoSaves: the note stays in the list and the result is still S_OK.
HRESULT CNote::Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    if (plDupls) *plDupls = 0;
    if (plNoSaves) *plNoSaves = 0;
    platform::com::ComPtr<INote> stored;
    if (!pIPat) {
        // With no target an empty list stands in, so no note is dropped.
        if (FAILED(platform::com::CreateComInstance<CNote>(nullptr, INote::Iid, stored.ReleaseAndGetVoidAddress())))
            return S_FALSE;
    } else {
        if (FAILED(pIPat->QueryInterface(INote::Iid, stored.ReleaseAndGetVoidAddress()))) return S_FALSE;
        LONG id = 0;
        pIPat->GetID(&id);
        stored->Init(id, m_pGateway);
    }
    const auto n = static_cast<int>(m_Notes.size());
    if (progress) {
        progress->SetRange(0, n > 0 ? n : 1);
        progress->SetPosition(0);
    }
    int done = 0;
    for (std::size_t i = 0; i < m_Notes.size();) {
        if (progress && ++done % 10 == 0) progress->Step();
        INT found = -1;
        stored->GetNoteIndex(&found, &m_Notes[i]);
        if (found >= 0) {
            // The target has a note of that moment: this one is dropped.
            m_Notes.erase(m_Notes.begin() + static_cast<std::ptrdiff_t>(i));
            if (plDupls) ++*plDupls;
            // The next note has moved into place i, so i must not advance.
            continue;
        }
        if ((!m_pGateway || m_pGateway->InsertNoteEntry(&m_Notes[i]) != S_OK) && plNoSaves) ++*plNoSaves;
        ++i;
    }
    // The indexes were taken before notes were dropped and may now name other notes.
    m_Selected.clear();
    return S_OK;
}

HRESULT CNote::Reset()
{
    m_Notes.clear();
    m_Selected.clear();
    // Lets the next Init load again, which it would otherwise skip.
    m_bLoaded = false;
    return S_OK;
}

HRESULT CNote::GetID(LONG* plID)
{
    if (plID) *plID = m_lID;
    return S_OK;
}

} // namespace JXComObj
