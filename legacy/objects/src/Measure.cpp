/*
 * Keeps one patient's measurements in a single vector sorted by kind, date and time, and reads,
 * edits, converts and merges them there. Lookups are binary searches over that order, so Add and
 * InsertEntriesAt, which don't sort, rely on callers to pass entries in place. Init loads the list
 * once through the gateway; Store merges this list against another patient's and writes back what
 * remains. GetAt, GetLastMeas and GetMeasList hand out pointers into the vector, which hold only
 * until the list next changes. ConvertMeas and FormatMeas need SetUnits first and return S_FALSE
 * without it.
 */
#include "Measure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "LegacyValues.h"
#include "MinuteMerge.h"
#include "VelUtilities/Registration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

namespace {

// Orders by kind before date, so each kind forms one unbroken block of the list. Dates compare as
// text, which is the order KindRange, GetFirstMatch and GetLastMatch search by.
int CompareDay(const tagMEASENTRY& a, const tagMEASENTRY& b)
{
    if (a.m_dwMID != b.m_dwMID) return a.m_dwMID < b.m_dwMID ? -1 : 1;
    return std::strcmp(a.m_szDate, b.m_szDate);
}

// The full sort key of m_Entries. Two entries of one kind, date and minute are told apart by their
// seconds alone, which is why the merge and CheckForDuplicate hand out free seconds.
int CompareKey(const tagMEASENTRY& a, const tagMEASENTRY& b)
{
    const int day = CompareDay(a, b);
    return day != 0 ? day : std::strcmp(a.m_szTime, b.m_szTime);
}

// The fields that make two measurements of one minute the same (not the
// user, not the comment).
bool SameMeasurement(const tagMEASENTRY& a, const tagMEASENTRY& b)
{
    // The value compares exactly, so 5.5 and 5.51 are two measurements and both are kept.
    return a.m_fValue == b.m_fValue && a.m_sRange == b.m_sRange && a.m_sControl == b.m_sControl && a.m_sMT == b.m_sMT &&
           a.m_sBE == b.m_sBE && std::equal(a.m_lEvent, a.m_lEvent + 4, b.m_lEvent) && a.m_lFlags == b.m_lFlags;
}

// Builds a search key for FindIndex. A null date or time stays empty and sorts before any text;
// copying one byte less than the field keeps the zero terminator, as the key starts out zeroed.
tagMEASENTRY Key(ULONG kind, const char* date, const char* time)
{
    tagMEASENTRY key{};
    key.m_dwMID = kind;
    if (date) std::strncpy(key.m_szDate, date, sizeof key.m_szDate - 1);
    if (time) std::strncpy(key.m_szTime, time, sizeof key.m_szTime - 1);
    return key;
}

// Nulling the pointer keeps a second call on the same entry harmless, since CoTaskMemFree accepts
// null.
void FreeComment(tagMEASENTRY& e)
{
    ::CoTaskMemFree(e.m_pszComment);
    e.m_pszComment = nullptr;
}

// A copy of an entry with a comment of its own.
tagMEASENTRY OwnCopy(const tagMEASENTRY& e)
{
    // The plain copy still points at the source's comment, so the pointer is replaced below before
    // the copy leaves. If the allocation fails the copy has no comment, rather than one that two
    // lists would free.
    tagMEASENTRY copy = e;
    if (e.m_pszComment) {
        const std::size_t n = std::strlen(e.m_pszComment) + 1;
        copy.m_pszComment = static_cast<char*>(::CoTaskMemAlloc(n));
        if (copy.m_pszComment) std::memcpy(copy.m_pszComment, e.m_pszComment, n);
    }
    return copy;
}

// A new measurement list against the stored one: days are a kind and a date.
struct MeasureMergeTraits {
    // Refers to the caller's own list, so the merge drops entries and changes seconds in place.
    std::vector<tagMEASENTRY>& fresh;
    IMeasure* stored;
    std::size_t storedCount;

    static int CompareDay(const tagMEASENTRY& a, const tagMEASENTRY& b) { return JXComObj::CompareDay(a, b); }
    static bool Equal(const tagMEASENTRY& a, const tagMEASENTRY& b) { return SameMeasurement(a, b); }
    // For this kind a stored entry of the same day makes the new one a repeat, whatever its time
    // or value.
    static bool WholeDayRepeat(const tagMEASENTRY& e) { return e.m_dwMID == kMeasOncePerDay; }
    // Equal new entries of one minute are kept for the second kind of a pair; dropping one would
    // leave its first-kind partner without a counterpart.
    static bool DropsRepeatsOfMinute(const tagMEASENTRY& e) { return e.m_dwMID != kMeasPairSecond; }
    // GetFirstMatch searches inside one kind and gives -1 when that kind has nothing on or after
    // the date, so a position found for one entry can't serve an entry of another kind.
    static bool PositionEachEntry() { return true; }
    int FirstMatch(const tagMEASENTRY& e) const
    {
        INT k = -1;
        stored->GetFirstMatch(&k, const_cast<char*>(e.m_szDate), e.m_dwMID);
        return k;
    }
    std::size_t StoredCount() const { return storedCount; }
    // The index must be below storedCount: GetAt answers null beyond the list and the result is
    // dereferenced.
    const tagMEASENTRY& StoredAt(std::size_t i) const
    {
        tagMEASENTRY* e = nullptr;
        stored->GetAt(static_cast<INT>(i), &e);
        return *e;
    }
    void Erase(std::size_t i)
    {
        // The comment goes first, while the entry still holds the pointer.
        FreeComment(fresh[i]);
        fresh.erase(fresh.begin() + static_cast<std::ptrdiff_t>(i));
    }
};

} // namespace

HRESULT CMeasure::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 111, registering);
}

void CMeasure::FinalRelease()
{
    // The entries are plain records that don't free their comments, so this must happen before the
    // vector is cleared.
    for (tagMEASENTRY& e : m_Entries) FreeComment(e);
    m_Entries.clear();
    m_pUnits = nullptr;
}

// Two binary searches, valid only while kinds ascend. For a kind not held both positions are equal
// and mark where it belongs: with kinds 2, 2, 5 held, kind 2 gives [0, 2) and kind 3 gives [2, 2).
// InsertArray uses that empty range as its insertion place.
std::pair<std::size_t, std::size_t> CMeasure::KindRange(std::uint32_t kind) const
{
    const auto first = std::partition_point(m_Entries.begin(), m_Entries.end(),
                                            [kind](const tagMEASENTRY& e) { return e.m_dwMID < kind; });
    const auto end = std::partition_point(first, m_Entries.end(), [kind](const tagMEASENTRY& e) { return e.m_dwMID == kind; });
    return {static_cast<std::size_t>(first - m_Entries.begin()), static_cast<std::size_t>(end - m_Entries.begin())};
}

void CMeasure::RemoveAt(std::size_t index)
{
    FreeComment(m_Entries[index]);
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(index));
}

// Appends without sorting, so the entries must follow those already held. The records are copied
// as they are: the list takes over their comments and the caller must not free them.
HRESULT CMeasure::Add(tagMEASENTRY* pEntries, INT nCount)
{
    if (pEntries && nCount > 0) m_Entries.insert(m_Entries.end(), pEntries, pEntries + nCount);
    return S_OK;
}

HRESULT CMeasure::SetID(LONG lID, IComLorantDB* pIComLorantDB)
{
    m_lID = lID;
    for (tagMEASENTRY& e : m_Entries) e.m_lID = lID;
    m_pGateway = pIComLorantDB;
    return S_OK;
}

HRESULT CMeasure::GetID(LONG* plID)
{
    if (plID) *plID = m_lID;
    return S_OK;
}

// pnAll counts the whole list, pnMeas one kind; kind 0 names no single kind and counts as 0.
HRESULT CMeasure::GetCount(INT* pnAll, INT* pnMeas, ULONG dwMID)
{
    if (pnAll) *pnAll = static_cast<INT>(m_Entries.size());
    if (pnMeas) {
        const auto [first, end] = KindRange(dwMID);
        *pnMeas = dwMID == 0 ? 0 : static_cast<INT>(end - first);
    }
    return S_OK;
}

HRESULT CMeasure::SetCountPat(LONG lCountPat)
{
    m_lCountPat = lCountPat;
    return S_OK;
}

// An index out of range gives a null entry with S_OK, so callers test the pointer, not the result.
HRESULT CMeasure::GetAt(INT nIndex, tagMEASENTRY** pEntry)
{
    if (pEntry)
        *pEntry = nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_Entries.size()
                      ? &m_Entries[static_cast<std::size_t>(nIndex)]
                      : nullptr;
    return S_OK;
}

HRESULT CMeasure::Init(LONG lID, IComLorantDB* pIComLorantDB)
{
    // The first call decides: later ones return S_OK without loading, whatever ID they pass and
    // whatever the first load returned.
    if (m_bLoaded) return S_OK;
    HRESULT result = S_OK;
    if (lID != m_lID) {
        // SetID comes first because it sets the gateway that the next line loads through.
        SetID(lID, pIComLorantDB);
        result = m_pGateway ? m_pGateway->GetMeasure(this, nullptr, nullptr, 0) : S_FALSE;
    }
    m_bLoaded = true;
    return result;
}

// Merges this list against the measurements of pIOldPat, then writes the rest. The list itself
// shrinks: repeats and refused entries are gone from it afterwards. S_FALSE means that no stored
// list could be had or that the write was not fully accepted.
HRESULT CMeasure::Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    if (plDupls) *plDupls = 0;
    if (plNoSaves) *plNoSaves = 0;
    platform::com::ComPtr<IMeasure> stored;
    if (!pIOldPat) {
        // Without a patient the new list is compared with an empty one, so only repeats within the
        // new list are dropped.
        if (FAILED(platform::com::CreateComInstance<CMeasure>(nullptr, IMeasure::Iid, stored.ReleaseAndGetVoidAddress())))
            return S_FALSE;
    } else {
        if (FAILED(pIOldPat->QueryInterface(IMeasure::Iid, stored.ReleaseAndGetVoidAddress()))) return S_FALSE;
        LONG id = 0;
        pIOldPat->GetID(&id);
        // Loads the stored list unless that object is loaded already; the count below depends on
        // it.
        stored->Init(id, m_pGateway);
    }
    if (m_Entries.empty()) return S_OK;
    INT storedCount = 0;
    stored->GetCount(&storedCount, nullptr, 0);
    MeasureMergeTraits traits{m_Entries, stored.Get(), static_cast<std::size_t>(std::max<INT>(storedCount, 0))};
    MergeCounts counts;
    // Example: with value 5 stored at 081500, a new 5 at 081500 is dropped as a repeat, while a
    // new 6 at 081500 moves to 081501, one past the last stored second of that minute.
    MergeMinutes(m_Entries, traits, progress, counts);
    if (counts.refused) LogDiagnostic("Measure: an entry for a minute without a free second is not written.");
    if (plDupls) *plDupls = counts.dupls;
    // A write-back the table refused is told: its entries stay counted.
    HRESULT written = S_OK;
    if (!m_Entries.empty()) {
        if (m_pGateway) {
            written = m_pGateway->InsertMeasure(this, progress, plNoSaves) == S_OK ? S_OK : S_FALSE;
        } else if (plNoSaves) {
            *plNoSaves = static_cast<LONG>(m_Entries.size());
        }
    }
    // Added after the write because both branches above may set the count: with no gateway, 5
    // entries left and 2 refused by the merge give 7.
    if (plNoSaves) *plNoSaves += counts.refused;
    return written;
}

// Takes over one kind from another list, the kind of its first entry, as copies with comments of
// their own. The other list stays unchanged.
HRESULT CMeasure::InsertArray(IMeasure* other)
{
    if (!other || other == static_cast<IMeasure*>(this)) return S_OK;
    tagMEASENTRY* first = nullptr;
    other->GetAt(0, &first);
    if (!first) return S_OK;
    const std::uint32_t kind = first->m_dwMID;
    INT o = 0;
    other->GetCount(nullptr, &o, kind);
    std::vector<tagMEASENTRY> theirs;
    // Reading from index 0 is right because the list is sorted: the first entry's kind fills the
    // front, so its o entries are 0 to o - 1.
    for (INT i = 0; i < o; ++i) {
        tagMEASENTRY* e = nullptr;
        other->GetAt(i, &e);
        if (e) theirs.push_back(OwnCopy(*e));
    }
    if (theirs.empty()) return S_OK;
    const auto [b, end] = KindRange(kind);
    const auto at = [&](std::size_t position) {
        m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(position), theirs.begin(), theirs.end());
    };
    // A kind not held yet takes its place among the kinds in ascending order.
    if (b == end || CompareKey(m_Entries[end - 1], theirs.front()) < 0) {
        // All of theirs are later than ours, or we hold none of the kind: one block insert keeps
        // the order.
        at(end);
    } else if (CompareKey(m_Entries[b], theirs.back()) > 0) {
        // All of ours are later than theirs, so the block goes in front of the kind.
        at(b);
    } else {
        // The ranges overlap, so each entry finds its own place. The record is copied with its
        // comment pointer, which hands the copy made above to the list.
        for (tagMEASENTRY& e : theirs) InsertEntry(&e, FALSE);
    }
    return S_OK;
}

HRESULT CMeasure::InsertEntry(tagMEASENTRY* pEntry, LONG bToDB)
{
    if (!pEntry) return S_FALSE;
    if (bToDB) {
        tagMEASENTRY* p = pEntry;
        // The table comes first: an entry it refuses never reaches the list. The gateway gets the
        // address of a local pointer, so pEntry itself can't be redirected.
        if (!m_pGateway || m_pGateway->InsertMeasureEntry(&p) != S_OK) return S_FALSE;
    }
    INT at = 0;
    FindIndex(&at, pEntry->m_szDate, pEntry->m_szTime, pEntry->m_dwMID, FALSE);
    m_Entries.insert(m_Entries.begin() + at, *pEntry);
    return S_OK;
}

HRESULT CMeasure::InsertEntriesAt(tagMEASENTRY* pEntries, INT nStartIndex, INT nCount)
{
    if (!pEntries || nCount <= 0) return S_OK;
    // A start outside the list is moved to the nearer end; the caller answers for the sort order
    // at that place.
    const INT at = std::clamp<INT>(nStartIndex, 0, static_cast<INT>(m_Entries.size()));
    m_Entries.insert(m_Entries.begin() + at, pEntries, pEntries + nCount);
    return S_OK;
}

HRESULT CMeasure::GetLastMeas(INT nBefore, tagMEASENTRY** pEntry, ULONG dwMID)
{
    if (!pEntry) return S_OK;
    *pEntry = nullptr;
    const auto [first, end] = KindRange(dwMID);
    if (first == end || nBefore < 0) return S_OK;
    // Signed arithmetic lets the position fall below the kind's first entry. With the kind at [4,
    // 7), nBefore 0 gives 6, the latest, nBefore 2 gives 4, and nBefore 3 gives 3, which is
    // outside and leaves null.
    const long j = static_cast<long>(end) - 1 - nBefore;
    if (j >= static_cast<long>(first)) *pEntry = &m_Entries[static_cast<std::size_t>(j)];
    return S_OK;
}

HRESULT CMeasure::SetUnits(IUnits* pIUnits)
{
    m_pUnits = pIUnits;
    return S_OK;
}

// Needs m_pUnits to be set; both callers test that first.
tagUNITRANGEENTRY* CMeasure::Unit(ULONG dwMID) const
{
    tagUNITRANGEENTRY* unit = nullptr;
    if (m_pUnits->GetUnit(&unit, dwMID) != S_OK) return nullptr;
    return unit;
}

// Converts between the standard unit and the one selected by m_sDefault. The output is set to -1
// up front, so a failure and a negative input, which counts as no value, both leave -1.
HRESULT CMeasure::ConvertMeas(float fIn, float* fOut, LONG bFromStandard, ULONG dwMID)
{
    float ignored = 0;
    float& out = fOut ? *fOut : ignored;
    out = -1;
    if (!m_pUnits) return S_FALSE;
    if (fIn < 0) return S_OK;
    const tagUNITRANGEENTRY* unit = Unit(dwMID);
    if (!unit) return S_FALSE;
    const int index = unit->m_sDefault;
    // Only indexes 1 and 2 use a factor; index 0 and qualitative kinds pass the value through.
    // With a factor of 2, 5 from standard becomes 10, and 10 back to standard becomes 5.
    if (!unit->m_bQualKz && index > 0 && index < 3) {
        const float f = unit->m_fFactor[index];
        out = bFromStandard ? fIn * f : fIn / f;
    } else {
        out = fIn;
    }
    return S_OK;
}

HRESULT CMeasure::FormatMeas(float fIn, char* szOut, ULONG dwMID)
{
    if (!m_pUnits) {
        if (szOut) *szOut = '\0';
        return S_FALSE;
    }
    if (fIn < 0) {
        if (szOut) *szOut = '\0';
        return S_OK;
    }
    const tagUNITRANGEENTRY* unit = Unit(dwMID);
    if (!unit) return S_FALSE;
    if (!szOut) return S_OK;
    if (unit->m_bQualKz) {
        // A qualitative value is an index into eight texts and its fraction is cut off, so 2.9
        // picks text 2.
        const int answer = static_cast<int>(fIn);
        if (answer < 0 || answer >= 8) {
            *szOut = '\0';
            return S_FALSE;
        }
        std::strcpy(szOut, unit->m_szQual[answer]);
        return S_OK;
    }
    // The template's length and dot set the layout, not its characters. "000.00" has two
    // characters after the dot, so 5.5 prints as 5.50; "000" has no dot, so 7 is padded with
    // blanks to width 3.
    const int index = std::clamp<int>(unit->m_sDefault, 0, 2);
    const char* pattern = unit->m_szFormat[index];
    const char* dot = std::strchr(pattern, '.');
    // The caller's buffer holds a formatted value of the template's width.
    if (!dot)
        std::sprintf(szOut, "%*.0f", static_cast<int>(std::strlen(pattern)), static_cast<double>(fIn));
    else
        std::sprintf(szOut, "%.*f", static_cast<int>(std::strlen(dot + 1)), static_cast<double>(fIn));
    return S_OK;
}

// Fills m_List and returns a pointer to its storage, so the next call or a change to the entries
// ends the result's validity. Kind 0 asks for the latest entry of each kind, kMeasPairList for
// both kinds of a pair, any other value for one kind.
HRESULT CMeasure::GetMeasList(ULONG dwMID, char* szDate, char* szPrevDate, tagMEASENTRY*** pMeasList, INT* pnCount)
{
    m_List.clear();
    INT count = 0;
    if (dwMID == 0) {
        const std::string date = szDate ? szDate : "", previous = szPrevDate ? szPrevDate : "";
        // From the end: per kind the latest entry before szDate, counting
        // the kind's earlier entries on or after szPrevDate.
        tagMEASENTRY* taken = nullptr;
        std::uint32_t kind = 0;
        bool inRun = false;
        // Walking backwards meets each kind's latest entry first, so kinds come out in descending
        // order. Example: one kind on days 1, 2 and 3, with szDate day 3 and szPrevDate day 1: day
        // 3 is skipped, day 2 is taken with count 0, and day 1 raises its count to 1.
        for (std::size_t i = m_Entries.size(); i-- > 0;) {
            tagMEASENTRY& e = m_Entries[i];
            if (!inRun || e.m_dwMID != kind) {
                kind = e.m_dwMID;
                inRun = true;
                taken = nullptr;
            }
            if (!taken) {
                if (std::strcmp(e.m_szDate, date.c_str()) < 0) {
                    e.m_sCountFlag = 0;
                    taken = &e;
                    m_List.push_back(&e);
                }
            } else if (std::strcmp(e.m_szDate, previous.c_str()) >= 0) {
                ++taken->m_sCountFlag;
            }
        }
        count = static_cast<INT>(m_List.size());
    } else if (dwMID == kMeasPairList) {
        for (const std::uint32_t kind : {kMeasPairFirst, kMeasPairSecond}) {
            const auto [first, end] = KindRange(kind);
            for (std::size_t i = first; i < end; ++i) m_List.push_back(&m_Entries[i]);
        }
        // Counts pairs, not pointers: all first-kind entries come before all second-kind ones.
        // With three of each, the list has 6 pointers, the count is 3, and the partner of entry 1
        // is at 4.
        count = static_cast<INT>(m_List.size() / 2);
    } else {
        const auto [first, end] = KindRange(dwMID);
        for (std::size_t i = first; i < end; ++i) m_List.push_back(&m_Entries[i]);
        count = static_cast<INT>(m_List.size());
    }
    if (pMeasList) *pMeasList = m_List.empty() ? nullptr : m_List.data();
    if (pnCount) *pnCount = count;
    return S_OK;
}

HRESULT CMeasure::DeleteEntry(ULONG dwMID, char* szDate, char* szTime)
{
    if (m_pGateway) m_pGateway->DeleteMeasEntry(m_lID, dwMID, szDate, szTime);
    INT i = 0;
    FindIndex(&i, szDate, szTime, dwMID, TRUE);
    const auto x = static_cast<std::size_t>(i);
    // An exact search reports the list's size for an entry it doesn't hold; the table has been
    // asked to delete by then.
    if (x >= m_Entries.size()) return S_OK;
    const tagMEASENTRY& removed = m_Entries[x];
    // Keeps the rule that a minute's first entry has second 00. With 081500, 081501 and 081502
    // held, deleting the first leaves 081500 and 081502.
    if (SecondsOf(removed.m_szTime) == 0 && x + 1 < m_Entries.size()) {
        tagMEASENTRY& next = m_Entries[x + 1];
        if (CompareDay(next, removed) == 0 && SameHourMinute(next.m_szTime, removed.m_szTime) &&
            SecondsOf(next.m_szTime) != 0) {
            // The next entry of the minute takes second 00, in the table and here.
            char oldTime[7];
            std::memcpy(oldTime, next.m_szTime, sizeof oldTime);
            // The change is made on a copy, so the held entry keeps its old second if the table
            // refuses the new one.
            tagMEASENTRY promoted = next;
            SetSeconds(promoted.m_szTime, 0);
            if (!m_pGateway || m_pGateway->StoreMeasEntry(&promoted, promoted.m_szDate, oldTime, promoted.m_dwMID) == S_OK)
                SetSeconds(next.m_szTime, 0);
        }
    }
    // Comes last because removed and next refer into the vector, and erasing would shift what they
    // name.
    RemoveAt(x);
    return S_OK;
}

// Gives the first entry of the kind on szDate or later, or -1. For days 1, 3 and 5, day 2 finds
// the entry of day 3 and day 6 finds none.
HRESULT CMeasure::GetFirstMatch(INT* nInd, char* szDate, ULONG dwMID)
{
    if (!nInd) return S_OK;
    const auto [first, end] = KindRange(dwMID);
    const std::string date = szDate ? szDate : "";
    const auto it = std::partition_point(m_Entries.begin() + static_cast<std::ptrdiff_t>(first),
                                         m_Entries.begin() + static_cast<std::ptrdiff_t>(end),
                                         [&](const tagMEASENTRY& e) { return std::strcmp(e.m_szDate, date.c_str()) < 0; });
    const auto at = static_cast<std::size_t>(it - m_Entries.begin());
    *nInd = at < end ? static_cast<INT>(at) : -1;
    return S_OK;
}

// Gives the last entry of the kind on szDate or earlier, or -1. For days 1, 3 and 5, day 4 finds
// the entry of day 3 and day 0 finds none.
HRESULT CMeasure::GetLastMatch(INT* nInd, char* szDate, ULONG dwMID)
{
    if (!nInd) return S_OK;
    const auto [first, end] = KindRange(dwMID);
    const std::string date = szDate ? szDate : "";
    const auto it = std::partition_point(m_Entries.begin() + static_cast<std::ptrdiff_t>(first),
                                         m_Entries.begin() + static_cast<std::ptrdiff_t>(end),
                                         [&](const tagMEASENTRY& e) { return std::strcmp(e.m_szDate, date.c_str()) <= 0; });
    const auto at = static_cast<std::size_t>(it - m_Entries.begin());
    *nInd = at > first ? static_cast<INT>(at) - 1 : -1;
    return S_OK;
}

HRESULT CMeasure::Clear()
{
    for (tagMEASENTRY& e : m_Entries) FreeComment(e);
    m_Entries.clear();
    // m_List points into the entries just dropped, so it must go with them.
    m_List.clear();
    return S_OK;
}

// Without bExact gives the place after all equal keys, where an insert keeps the order; with
// bExact the first entry of exactly that key, or the list's size when there is none.
HRESULT CMeasure::FindIndex(INT* pnIndex, char* szDate, char* szTime, ULONG dwMID, LONG bExact)
{
    if (!pnIndex) return S_OK;
    const tagMEASENTRY key = Key(dwMID, szDate, szTime);
    // After equal keys: the insertion place. A kind not held yet takes its
    // place among the kinds in ascending order.
    const auto it = std::upper_bound(m_Entries.begin(), m_Entries.end(), key,
                                     [](const tagMEASENTRY& a, const tagMEASENTRY& b) { return CompareKey(a, b) < 0; });
    if (!bExact) {
        *pnIndex = static_cast<INT>(it - m_Entries.begin());
        return S_OK;
    }
    const auto found = std::lower_bound(m_Entries.begin(), it, key,
                                        [](const tagMEASENTRY& a, const tagMEASENTRY& b) { return CompareKey(a, b) < 0; });
    *pnIndex = static_cast<INT>(found != it ? found - m_Entries.begin() : static_cast<std::ptrdiff_t>(m_Entries.size()));
    return S_OK;
}

// Tries the entry's minute second by second and changes its time on the way. On S_OK the time
// holds either the first free second or the second of the equal entry found, and pbDupl tells
// which. With 081500 and 081501 taken by other values, it ends at 081502.
HRESULT CMeasure::CheckForDuplicate(tagMEASENTRY* pEntry, LONG* pbDupl)
{
    if (pbDupl) *pbDupl = 0;
    if (!pEntry) return S_FALSE;
    char original[7];
    std::memcpy(original, pEntry->m_szTime, sizeof original);
    for (int s = 0; s <= kLastSecond; ++s) {
        SetSeconds(pEntry->m_szTime, s);
        INT i = 0;
        FindIndex(&i, pEntry->m_szDate, pEntry->m_szTime, pEntry->m_dwMID, TRUE);
        if (static_cast<std::size_t>(i) >= m_Entries.size()) return S_OK; // a free second
        if (SameMeasurement(m_Entries[static_cast<std::size_t>(i)], *pEntry)) {
            if (pbDupl) *pbDupl = 1;
            return S_OK;
        }
    }
    // Every second of the minute is taken by another value.
    std::memcpy(pEntry->m_szTime, original, sizeof original);
    LogDiagnostic("Measure: the entry's minute has no free second.");
    return S_FALSE;
}

} // namespace JXComObj
