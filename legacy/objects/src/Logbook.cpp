/*
 * Keeps a patient's logbook entries in one list and answers lookups, edits and statistics from it.
 * A parallel array of marks forms the selection view: UseSelection sets the marks, Selected turns
 * them into list positions, and GetAt and GetCount go through these once a selection is active.
 * The statistics read through the same two methods, so they describe the view. Init and
 * ExtendWindow have the gateway load rows, passing this object along. Date searches, merging and
 * the day grouping need the list sorted by date and time.
 */
#include "Logbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CDateTimeValue.h"
#include "LegacyValues.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

namespace {

// Plain text comparison gives chronological order because the digits have fixed width and the
// largest unit comes first: 20240109 sorts before 20240110.
int CompareKey(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b)
{
    const int date = std::strcmp(a.m_szDate, b.m_szDate);
    return date != 0 ? date : std::strcmp(a.m_szTime, b.m_szTime);
}

// `to` needs room for 9 bytes. strncpy writes no terminator when the source has eight characters
// or more, so it is set by hand.
void CopyDate(char* to, const std::string& from)
{
    if (!to) return;
    std::strncpy(to, from.c_str(), 8);
    to[std::min<std::size_t>(from.size(), 8)] = '\0';
}

std::string DateOf(const char* text) { return text ? std::string(text, strnlen(text, 8)) : std::string(); }

// The day before or after a date ("" when it is none).
std::string ShiftedDay(const std::string& date, int days)
{
    CDateTimeValue value(date);
    if (!value.Parse()) return "";
    days < 0 ? value.SubtractDays(-days) : value.AddDays(days);
    return value.Text();
}

} // namespace

HRESULT CLogbook::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 109, registering);
}

// Rebuilds the positions only when they are marked stale; marks 0, 1, 1, 0, 1 give positions 1, 2
// and 4.
const std::vector<std::size_t>& CLogbook::Selected()
{
    if (!m_bSelectedValid) {
        m_Selected.clear();
        for (std::size_t i = 0; i < m_Marked.size(); ++i)
            if (m_Marked[i]) m_Selected.push_back(i);
        m_bSelectedValid = true;
    }
    return m_Selected;
}

// Must follow an insertion into m_Entries with the same position and count, so that both arrays
// stay equally long. Later positions shift: with 2 and 5 selected, one entry inserted at 3 makes
// Selected give 2 and 6.
void CLogbook::Inserted(std::size_t at, std::size_t count)
{
    m_Marked.insert(m_Marked.begin() + static_cast<std::ptrdiff_t>(at), count, 0);
    m_bSelectedValid = false;
}

// Appends without sorting, so the caller must pass entries that are in order and belong after the
// last one held.
HRESULT CLogbook::Add(tagLOGBOOKENTRYX* pEntries, INT nCount)
{
    if (!pEntries || nCount <= 0) return S_OK;
    const std::size_t at = m_Entries.size();
    m_Entries.insert(m_Entries.end(), pEntries, pEntries + nCount);
    Inserted(at, static_cast<std::size_t>(nCount));
    return S_OK;
}

void CLogbook::Reserve(std::size_t count)
{
    m_Entries.reserve(m_Entries.size() + count);
    m_Marked.reserve(m_Marked.size() + count);
}

HRESULT CLogbook::SetID(LONG lID, IComLorantDB* pIComLorantDB)
{
    m_lID = lID;
    for (tagLOGBOOKENTRYX& e : m_Entries) e.m_lID = lID;
    m_pGateway = pIComLorantDB;
    return S_OK;
}

HRESULT CLogbook::GetID(LONG* plID)
{
    if (plID) *plID = m_lID;
    return S_OK;
}

// The first count follows the active view. The second is the stored patient count; only when that
// is 0 is the table asked through the gateway.
HRESULT CLogbook::GetCount(INT* pnLog, LONG* plPatient)
{
    if (pnLog) *pnLog = static_cast<INT>(m_bSelectionActive ? Selected().size() : m_Entries.size());
    if (plPatient) {
        if (m_lCountPat != 0) {
            *plPatient = m_lCountPat;
        } else if (m_pGateway) {
            INT count = 0;
            const std::string filter = "ID = " + std::to_string(m_lID);
            m_pGateway->GetCount(&count, const_cast<char*>("LOGBOOK"), const_cast<char*>(filter.c_str()));
            *plPatient = count;
        }
    }
    return S_OK;
}

HRESULT CLogbook::SetPatDateRange(char* szFrom, char* szTo)
{
    m_PatFrom = DateOf(szFrom);
    m_PatTo = DateOf(szTo);
    return S_OK;
}

HRESULT CLogbook::GetPatDateRange(char* szFrom, char* szTo)
{
    CopyDate(szFrom, m_PatFrom);
    CopyDate(szTo, m_PatTo);
    return S_OK;
}

HRESULT CLogbook::SetLogDateRange(char* szFrom, char* szTo)
{
    m_LogFrom = DateOf(szFrom);
    m_LogTo = DateOf(szTo);
    return S_OK;
}

HRESULT CLogbook::GetLogDateRange(char* szFrom, char* szTo)
{
    CopyDate(szFrom, m_LogFrom);
    CopyDate(szTo, m_LogTo);
    return S_OK;
}

HRESULT CLogbook::SetCountPat(LONG lCountPat)
{
    m_lCountPat = lCountPat;
    return S_OK;
}

// nIndex counts within the view: with positions 1, 2 and 4 selected, index 2 gives entry 4. An
// index out of range gives null with S_OK, so callers must test the pointer. It points into the
// list itself and may dangle after an insertion.
HRESULT CLogbook::GetAt(INT nIndex, tagLOGBOOKENTRYX** pEntry)
{
    if (!m_bSelectionActive) return GetAtUnselected(nIndex, pEntry);
    const auto& selected = Selected();
    if (pEntry)
        *pEntry = nIndex >= 0 && static_cast<std::size_t>(nIndex) < selected.size()
                      ? &m_Entries[selected[static_cast<std::size_t>(nIndex)]]
                      : nullptr;
    return S_OK;
}

HRESULT CLogbook::GetAtUnselected(INT nIndex, tagLOGBOOKENTRYX** pEntry)
{
    if (pEntry)
        *pEntry = nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_Entries.size()
                      ? &m_Entries[static_cast<std::size_t>(nIndex)]
                      : nullptr;
    return S_OK;
}

HRESULT CLogbook::GetI_BE(tagLOGBOOKENTRYX* e, INT k, double* fI_BE)
{
    if (!fI_BE) return S_OK;
    *fI_BE = 0.0;
    if (!e || k < 0 || k > 2) return S_OK;
    const double dose = e->m_fInsulin[k];
    if (dose > 0 && e->m_sBE > 0) *fI_BE = m_bQuotientInsulinPerUnit ? dose / e->m_sBE : e->m_sBE / dose;
    return S_OK;
}

// Builds one record per day in view and keeps them until the count is set negative. The inner loop
// runs to the first entry with another date, where the next day starts. m_fBE and m_fInsulin are
// day totals, while m_fMBG and m_fI_BE are means over the entries that have a value.
HRESULT CLogbook::GetStatisticEntryCount(INT* plCount)
{
    if (m_nDayStatistics < 0) {
        m_DayStatistics.clear();
        INT n = 0;
        GetCount(&n, nullptr);
        for (INT i = 0; i < n;) {
            tagLOGBOOKENTRYX* first = nullptr;
            GetAt(i, &first);
            tagDAYSTATISTICENTRYX day{};
            std::memcpy(day.m_szDate, first->m_szDate, sizeof day.m_szDate);
            std::strcpy(day.m_szTime, "120000");
            float sumBG = 0;
            int readings = 0, quotients = 0;
            double sumQuotient = 0;
            INT end = i;
            for (; end < n; ++end) {
                tagLOGBOOKENTRYX* e = nullptr;
                GetAt(end, &e);
                if (std::strncmp(e->m_szDate, first->m_szDate, 8) != 0) break;
                day.m_fBE += e->m_sBE;
                for (int k = 0; k < 3; ++k) day.m_fInsulin[k] += e->m_fInsulin[k];
                if (e->m_fBG > 0) {
                    sumBG += e->m_fBG;
                    ++readings;
                }
                double q = 0;
                GetI_BE(e, 0, &q);
                if (q != 0) {
                    sumQuotient += q;
                    ++quotients;
                }
            }
            day.m_fMBG = readings ? sumBG / static_cast<float>(readings) : 0.0f;
            day.m_fI_BE = quotients ? sumQuotient / quotients : 0.0;
            float squares = 0; // kept in single precision
            // A second pass is needed because deviations are taken from the finished mean.
            // Readings of 100 and 140 have mean 120, squares 400 + 400 and a result of sqrt(800 /
            // 1), about 28.3; a single reading gives 0.
            for (INT j = i; j < end; ++j) {
                tagLOGBOOKENTRYX* e = nullptr;
                GetAt(j, &e);
                if (e->m_fBG > 0) squares += (e->m_fBG - day.m_fMBG) * (e->m_fBG - day.m_fMBG);
            }
            day.m_fSD = readings > 1 ? std::sqrt(squares / static_cast<float>(readings - 1)) : 0.0f;
            m_DayStatistics.push_back(day);
            i = end;
        }
        m_nDayStatistics = static_cast<INT>(m_DayStatistics.size());
    }
    if (plCount) *plCount = m_nDayStatistics;
    return S_OK;
}

// Reads the records GetStatisticEntryCount built and builds none itself, so that call has to come
// first.
HRESULT CLogbook::GetStatisticEntryAt(INT nIndex, tagDAYSTATISTICENTRYX** pEntry)
{
    if (pEntry)
        *pEntry = nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_DayStatistics.size()
                      ? &m_DayStatistics[static_cast<std::size_t>(nIndex)]
                      : nullptr;
    return S_OK;
}

// Averages over the view with a separate count per quantity, so entries without a value do not
// lower its mean: doses of 4, 0 and 6 give 5. Unlike in the day records, m_fBE and m_fInsulin are
// means here, and m_fBG is the number of readings.
HRESULT CLogbook::GetLogStatistic(tagLOGSTATISTIC** pLogStatistic)
{
    if (!m_bStatisticValid) {
        tagLOGSTATISTIC s{};
        INT n = 0;
        GetCount(&n, nullptr);
        int carbs = 0, doses[3] = {0, 0, 0}, quotients = 0;
        for (INT i = 0; i < n; ++i) {
            tagLOGBOOKENTRYX* e = nullptr;
            GetAt(i, &e);
            if (e->m_fBG > 0) {
                s.m_fBG += 1;
                s.m_fMBG += e->m_fBG;
            }
            if (e->m_sBE > 0) {
                ++carbs;
                s.m_fBE += e->m_sBE;
            }
            for (int k = 0; k < 3; ++k)
                if (e->m_fInsulin[k] > 0) {
                    ++doses[k];
                    s.m_fInsulin[k] += e->m_fInsulin[k];
                }
            double q = 0;
            GetI_BE(e, 0, &q);
            if (q > 0) {
                ++quotients;
                s.m_fI_BE += q;
            }
        }
        if (s.m_fBG != 0) s.m_fMBG /= s.m_fBG;
        if (carbs) s.m_fBE /= static_cast<float>(carbs);
        for (int k = 0; k < 3; ++k)
            if (doses[k]) s.m_fInsulin[k] /= static_cast<float>(doses[k]);
        if (quotients) s.m_fI_BE /= quotients;
        if (s.m_fBG > 1) {
            float squares = 0;
            for (INT i = 0; i < n; ++i) {
                tagLOGBOOKENTRYX* e = nullptr;
                GetAt(i, &e);
                if (e->m_fBG > 0) squares += (e->m_fBG - s.m_fMBG) * (e->m_fBG - s.m_fMBG);
            }
            s.m_fSD = std::sqrt(squares / (s.m_fBG - 1));
        }
        m_Statistic = s;
        m_bStatisticValid = true;
    }
    if (pLogStatistic) *pLogStatistic = &m_Statistic;
    return S_OK;
}

// Gives the first entry on or after the date, -1 when there is none: with entries of the 3rd, 5th
// and 5th, the 4th gives index 1. The index counts in the whole list, as GetAtUnselected expects.
HRESULT CLogbook::GetFirstMatch(INT* nInd, char* szDate)
{
    if (!nInd) return S_OK;
    const std::string date = DateOf(szDate);
    const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), date, [](const tagLOGBOOKENTRYX& e, const std::string& d) {
        return std::strncmp(e.m_szDate, d.c_str(), 8) < 0;
    });
    *nInd = it == m_Entries.end() ? -1 : static_cast<INT>(it - m_Entries.begin());
    return S_OK;
}

// Gives the last entry on or before the date: with the 3rd, 5th and 5th, the 4th gives index 0.
// upper_bound finds the position just behind it, hence the step back.
HRESULT CLogbook::GetLastMatch(INT* nInd, char* szDate)
{
    if (!nInd) return S_OK;
    const std::string date = DateOf(szDate);
    const auto it = std::upper_bound(m_Entries.begin(), m_Entries.end(), date, [](const std::string& d, const tagLOGBOOKENTRYX& e) {
        return std::strncmp(d.c_str(), e.m_szDate, 8) < 0;
    });
    *nInd = it == m_Entries.begin() ? -1 : static_cast<INT>(it - m_Entries.begin()) - 1;
    return S_OK;
}

// The position is clamped to the list, but keeping the order is left to the caller. pEntries must
// not point into this list, as a vector cannot insert a range of its own elements.
HRESULT CLogbook::InsertEntriesAt(tagLOGBOOKENTRYX* pEntries, INT nStartIndex, INT nCount)
{
    if (!pEntries || nCount <= 0) return S_OK;
    const auto at = static_cast<std::size_t>(std::clamp<INT>(nStartIndex, 0, static_cast<INT>(m_Entries.size())));
    m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(at), pEntries, pEntries + nCount);
    Inserted(at, static_cast<std::size_t>(nCount));
    return S_OK;
}

HRESULT CLogbook::InsertEntry(tagLOGBOOKENTRYX* pEntry, LONG bToDB)
{
    if (!pEntry) return S_FALSE;
    // The table comes first, so an entry it refuses never reaches the list.
    if (bToDB) {
        tagLOGBOOKENTRYX* p = pEntry;
        if (!m_pGateway || m_pGateway->InsertLogbookEntry(&p, 0) != S_OK) return S_FALSE;
    }
    const auto it = std::upper_bound(m_Entries.begin(), m_Entries.end(), *pEntry,
                                     [](const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b) { return CompareKey(a, b) < 0; });
    const auto at = static_cast<std::size_t>(it - m_Entries.begin());
    m_Entries.insert(it, *pEntry);
    Inserted(at, 1);
    return S_OK;
}

// Merges what the other logbook yields through GetAt into this list, not into the table. Entries
// lying wholly after or before the held ones go in as one block, which needs the other logbook
// sorted too. If the ranges overlap or share an end key, InsertEntry places them singly.
HRESULT CLogbook::InsertArray(ILogbook* other)
{
    if (!other || other == static_cast<ILogbook*>(this)) return S_OK;
    INT m = 0;
    other->GetCount(&m, nullptr);
    if (m <= 0) return S_OK;
    std::vector<tagLOGBOOKENTRYX> theirs(static_cast<std::size_t>(m));
    for (INT i = 0; i < m; ++i) {
        tagLOGBOOKENTRYX* e = nullptr;
        other->GetAt(i, &e);
        theirs[static_cast<std::size_t>(i)] = *e;
    }
    if (m_Entries.empty() || CompareKey(m_Entries.back(), theirs.front()) < 0)
        return Add(theirs.data(), m);
    if (CompareKey(m_Entries.front(), theirs.back()) > 0) return InsertEntriesAt(theirs.data(), 0, m);
    for (tagLOGBOOKENTRYX& e : theirs) InsertEntry(&e, FALSE);
    return S_OK;
}

// Marks the matching entries and switches the view on. Without a selection no entry is marked, so
// the view is empty, not complete.
HRESULT CLogbook::UseSelection(ISelection* pISelection, IPatient* pIPatient)
{
    m_pSelection = pISelection;
    std::fill(m_Marked.begin(), m_Marked.end(), 0);
    m_bSelectedValid = false;
    float hypo = 0;
    if (pIPatient) {
        tagPATIENTDATA1* data = nullptr;
        pIPatient->GetPatientData1(&data);
        if (data) hypo = data->m_fHypo;
    }
    if (pISelection) {
        tagDATEINFO* window = nullptr;
        pISelection->GetDateInfo(&window);
        const std::string from = DateOf(window->m_szDateFrom), to = DateOf(window->m_szDateTo);
        pISelection->CheckDefault();
        for (std::size_t i = 0; i < m_Entries.size(); ++i) {
            if (!from.empty() && std::strncmp(m_Entries[i].m_szDate, from.c_str(), 8) < 0) continue;
            // The sorted list allows stopping at the first date past the window. Both ends are
            // inclusive, and an empty end is open.
            if (!to.empty() && std::strncmp(m_Entries[i].m_szDate, to.c_str(), 8) > 0) break;
            if (pISelection->MatchCriteria(&m_Entries[i], hypo, pIPatient) == S_OK) m_Marked[i] = 1;
        }
    }
    m_bStatisticValid = false;
    m_nDayStatistics = -1;
    m_bSelectionActive = true;
    return S_OK;
}

// A new lID brings its own gateway and loads its entries; with the same lID the gateway already
// held stays in use. The window is widened only when bExisting is 0 and both dates are given.
HRESULT CLogbook::Init(LONG lID, IComLorantDB* pIComLorantDB, char* szDateFrom, char* szDateTo, LONG bExisting,
                       LONG lFlags)
{
    HRESULT result = S_OK;
    if (lID != m_lID) {
        SetID(lID, pIComLorantDB);
        if (!m_pGateway) return S_FALSE;
        result = m_pGateway->GetLogbook(this, szDateFrom, szDateTo, 0, lFlags);
    }
    if (!bExisting && szDateFrom && szDateTo && *szDateFrom && *szDateTo)
        if (const HRESULT extended = ExtendWindow(DateOf(szDateFrom), DateOf(szDateTo), lFlags); extended != S_OK)
            result = extended;
    return result;
}

// Loads only the days missing at either end: with 20240110 to 20240120 held and 20240105 to
// 20240125 asked for, it fetches 20240105 to 20240109, then 20240121 to 20240125. A range wholly
// outside also brings the days between, so no gap arises. The window's own dates are not changed
// in this method.
HRESULT CLogbook::ExtendWindow(const std::string& from, const std::string& to, LONG lFlags)
{
    if (!m_pGateway || from.empty() || to.empty()) return S_OK;
    HRESULT result = S_OK;
    if (m_LogFrom.empty()) {
        // An empty window loads exactly the range asked for.
        return m_pGateway->GetLogbook(this, const_cast<char*>(from.c_str()), const_cast<char*>(to.c_str()), 0, lFlags);
    }
    if (from < m_LogFrom) {
        std::string before = ShiftedDay(m_LogFrom, -1);
        result = m_pGateway->GetLogbook(this, const_cast<char*>(from.c_str()), before.data(), 1, lFlags);
    }
    if (to > m_LogTo) {
        std::string after = ShiftedDay(m_LogTo, 1);
        result = m_pGateway->GetLogbook(this, after.data(), const_cast<char*>(to.c_str()), 0, lFlags);
    }
    return result;
}

HRESULT CLogbook::SetQuotientI_BE(LONG bI_BE)
{
    m_bQuotientInsulinPerUnit = bI_BE != 0;
    return S_OK;
}

// Keeps the identity, the gateway and an active selection, so entries added afterwards stay out of
// that view until UseSelection runs again.
HRESULT CLogbook::RemoveAll()
{
    m_Entries.clear();
    m_Marked.clear();
    m_bSelectedValid = false;
    m_lCountPat = -1;
    m_nDayStatistics = -1;
    m_PatFrom.clear();
    m_PatTo.clear();
    m_LogFrom.clear();
    m_LogTo.clear();
    m_Statistic = tagLOGSTATISTIC{};
    m_bStatisticValid = false;
    return S_OK;
}

// Counts in the whole list, not the view. The limit is exclusive: with 60, a reading of 59 counts
// and 60 does not.
HRESULT CLogbook::GetHypos(INT* pnHypos, float fHypo)
{
    if (pnHypos)
        *pnHypos = static_cast<INT>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const tagLOGBOOKENTRYX& e) {
            return e.m_fBG > 0 && e.m_fBG < fHypo;
        }));
    return S_OK;
}

// Looks back from a selected entry for the nearest unselected one that is standard and has a
// reading. With positions 2 and 6 selected, index 1 starts at 6, tries 5, 4 and 3, and ends with
// null at 2.
HRESULT CLogbook::GetPreviousIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry)
{
    if (pEntry) *pEntry = nullptr;
    const auto& selected = Selected();
    if (!m_bSelectionActive || !m_pSelection || nIndex < 0 || static_cast<std::size_t>(nIndex) >= selected.size())
        return S_OK;
    const std::size_t p = selected[static_cast<std::size_t>(nIndex)];
    for (std::size_t m = 1; m <= p; ++m) {
        tagLOGBOOKENTRYX& e = m_Entries[p - m];
        if (m_Marked[p - m]) return S_OK; // the previous selected entry comes first
        if (m_pSelection->IsStandard(&e) == S_OK && e.m_fBG > 0) {
            if (pEntry) *pEntry = &e;
            return S_OK;
        }
    }
    return S_OK;
}

// Searches like GetPreviousIfNotSelected, but towards the end of the list.
HRESULT CLogbook::GetNextIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry)
{
    if (pEntry) *pEntry = nullptr;
    const auto& selected = Selected();
    if (!m_bSelectionActive || !m_pSelection || nIndex < 0 || static_cast<std::size_t>(nIndex) >= selected.size())
        return S_OK;
    const std::size_t p = selected[static_cast<std::size_t>(nIndex)];
    for (std::size_t q = p + 1; q < m_Entries.size(); ++q) {
        tagLOGBOOKENTRYX& e = m_Entries[q];
        if (m_Marked[q]) return S_OK;
        if (m_pSelection->IsStandard(&e) == S_OK && e.m_fBG > 0) {
            if (pEntry) *pEntry = &e;
            return S_OK;
        }
    }
    return S_OK;
}

// With bit 2 set, gives the size of the whole list and leaves pnPatCount alone. Otherwise only
// entries with a reading above 0 count, first in the view, then in the table for this identity.
HRESULT CLogbook::GetCountEx(INT* pnLogCount, INT* pnPatCount, ULONG dwFlags)
{
    if (dwFlags & 2) {
        if (pnLogCount) *pnLogCount = static_cast<INT>(m_Entries.size());
        return S_OK;
    }
    if (pnLogCount) {
        INT n = 0, count = 0;
        GetCount(&n, nullptr);
        for (INT i = 0; i < n; ++i) {
            tagLOGBOOKENTRYX* e = nullptr;
            GetAt(i, &e);
            if (e->m_fBG > 0) ++count;
        }
        *pnLogCount = count;
    }
    if (pnPatCount && m_pGateway) {
        const std::string filter = "ID = " + std::to_string(m_lID) + " and BG > 0";
        m_pGateway->GetCount(pnPatCount, const_cast<char*>("LOGBOOK"), const_cast<char*>(filter.c_str()));
    }
    return S_OK;
}

} // namespace JXComObj
