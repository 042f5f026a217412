// The logbook object's writes: merging a whole new logbook against the
// stored one, inserting or changing one entry after checking it against the
// entries of its minute, deleting with the next entry of the minute moved to
// second 00, and turning readings that only bring new extra data into
// updates of the stored rows.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LegacyValues.h"
#include "Logbook.h"
#include "MinuteMerge.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

namespace {

// The order of the held entries: by date, and by time only within one date. FindHeld's binary
// search and the side by side walk in HandleEvents both need lists sorted this way.
int CompareKey(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b)
{
    const int date = std::strcmp(a.m_szDate, b.m_szDate);
    return date != 0 ? date : std::strcmp(a.m_szTime, b.m_szTime);
}

bool SameDay(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b) { return std::strcmp(a.m_szDate, b.m_szDate) == 0; }

bool SameMinute(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b)
{
    return SameDay(a, b) && SameHourMinute(a.m_szTime, b.m_szTime);
}

// Every field but the time, the blood glucose and the range.
bool SameExtras(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b)
{
    // The flags count as an extra too, so two entries that differ in nothing but m_lFlags are not
    // the same here.
    return a.m_sControl == b.m_sControl && a.m_sHypo == b.m_sHypo && a.m_sMT == b.m_sMT && a.m_sBE == b.m_sBE &&
           std::equal(a.m_fInsulin, a.m_fInsulin + 3, b.m_fInsulin) &&
           std::equal(a.m_lInsType, a.m_lInsType + 3, b.m_lInsType) && a.m_lSportKind == b.m_lSportKind &&
           a.m_sSportIntensity == b.m_sSportIntensity && a.m_sSportDuration == b.m_sSportDuration &&
           std::equal(a.m_lEvent, a.m_lEvent + 4, b.m_lEvent) && a.m_lFlags == b.m_lFlags;
}

// The merge's equality: every field but the time, exactly.
bool SameReading(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b)
{
    return a.m_fBG == b.m_fBG && a.m_sRange == b.m_sRange && SameExtras(a, b);
}

// The entry check's equality: the blood glucose as shown, with one decimal.
bool SameShownReading(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b)
{
    // Compared as texts after rounding: 5.52 and 5.54 both show as 5.5 and are equal, while 5.52
    // and 5.58 show as 5.5 and 5.6 and are not. SameReading would tell both pairs apart.
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%.1f", static_cast<double>(a.m_fBG));
    std::snprintf(y, sizeof y, "%.1f", static_cast<double>(b.m_fBG));
    return std::strcmp(x, y) == 0 && a.m_sRange == b.m_sRange && SameExtras(a, b);
}

// Of the classes CheckEntry gives, Chk_No alone lets a write go on; a duplicate, a collision or a
// similar entry stops it.
bool GoesOn(INT cls) { return cls == Chk_No || cls == Chk_NoBGNoDuplicate; }

// The new logbook against a stored one: days are dates.
struct LogbookMergeTraits {
    // Both are references to the logbook's own vectors, so what the merge erases is gone from the
    // logbook itself.
    std::vector<tagLOGBOOKENTRYX>& fresh;
    std::vector<char>& marks;
    ILogbook* stored;
    std::size_t storedCount;

    int CompareDay(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b) const
    {
        return std::strcmp(a.m_szDate, b.m_szDate);
    }
    static bool Equal(const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b) { return SameReading(a, b); }
    static bool WholeDayRepeat(const tagLOGBOOKENTRYX&) { return false; }
    static bool DropsRepeatsOfMinute(const tagLOGBOOKENTRYX&) { return true; }
    static bool PositionEachEntry() { return false; }
    int FirstMatch(const tagLOGBOOKENTRYX& e) const
    {
        // Stays -1 when the call sets no index.
        INT k = -1;
        stored->GetFirstMatch(&k, const_cast<char*>(e.m_szDate));
        return k;
    }
    std::size_t StoredCount() const { return storedCount; }
    const tagLOGBOOKENTRYX& StoredAt(std::size_t i) const
    {
        tagLOGBOOKENTRYX* e = nullptr;
        stored->GetAtUnselected(static_cast<INT>(i), &e);
        return *e;
    }
    void Erase(std::size_t i)
    {
        // An entry and its mark share one index, so both vectors lose the same position or every
        // later mark would belong to the wrong entry.
        fresh.erase(fresh.begin() + static_cast<std::ptrdiff_t>(i));
        marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(i));
    }
};

std::size_t WholeCount(ILogbook* logbook)
{
    INT n = 0;
    logbook->GetCountEx(&n, nullptr, 2);
    // A negative count becomes 0; cast as it is, it would turn into a huge unsigned number and the
    // loops over the stored entries would run far past the end.
    return static_cast<std::size_t>(std::max<INT>(n, 0));
}

} // namespace

// Takes an entry and its mark out together. Later entries move down by one, so the selected view,
// which holds indices into this list, is no longer valid. The statistics are left to the caller.
void CLogbook::RemoveAt(std::size_t index)
{
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(index));
    m_Marked.erase(m_Marked.begin() + static_cast<std::ptrdiff_t>(index));
    m_bSelectedValid = false;
}

// Index of the entry with exactly this date and time, seconds included, or -1. The key starts
// zeroed and each copy stops one byte short, so both texts stay terminated.
long CLogbook::FindHeld(const char* date, const char* time) const
{
    tagLOGBOOKENTRYX key{};
    std::strncpy(key.m_szDate, date, sizeof key.m_szDate - 1);
    std::strncpy(key.m_szTime, time, sizeof key.m_szTime - 1);
    const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                     [](const tagLOGBOOKENTRYX& a, const tagLOGBOOKENTRYX& b) { return CompareKey(a, b) < 0; });
    return it != m_Entries.end() && CompareKey(*it, key) == 0 ? it - m_Entries.begin() : -1;
}

// Gives the logbook to compare with. Without a patient it is a newly created one that is never
// initialised; otherwise it is the patient's, loaded for m_LogFrom to m_LogTo, so callers set that
// window first.
HRESULT CLogbook::StoredLogbook(IPatient* pIOldPat, platform::com::ComPtr<ILogbook>& stored)
{
    if (!pIOldPat)
        return FAILED(platform::com::CreateComInstance<CLogbook>(nullptr, ILogbook::Iid, stored.ReleaseAndGetVoidAddress()))
                   ? S_FALSE
                   : S_OK;
    if (FAILED(pIOldPat->QueryInterface(ILogbook::Iid, stored.ReleaseAndGetVoidAddress()))) return S_FALSE;
    LONG id = 0;
    pIOldPat->GetID(&id);
    stored->Init(id, m_pGateway, m_LogFrom.data(), m_LogTo.data(), 1, 0);
    return S_OK;
}

HRESULT CLogbook::Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
{
    if (plDupls) *plDupls = 0;
    if (plNoSaves) *plNoSaves = 0;
    if (m_Entries.empty()) return S_OK;
    // The entries are sorted by date, so the first and the last span every day the merge has to
    // compare.
    m_LogFrom = m_Entries.front().m_szDate;
    m_LogTo = m_Entries.back().m_szDate;
    platform::com::ComPtr<ILogbook> stored;
    if (StoredLogbook(pIOldPat, stored) != S_OK) return S_FALSE;

    LogbookMergeTraits traits{m_Entries, m_Marked, stored.Get(), WholeCount(stored.Get())};
    MergeCounts counts;
    MergeMinutes(m_Entries, traits, progress, counts);
    // The merge may have erased entries through the traits, which know nothing of the selected
    // view or the statistics, so these are dropped here.
    m_bSelectedValid = false;
    m_nDayStatistics = -1;
    m_bStatisticValid = false;
    if (counts.refused) LogDiagnostic("Logbook: an entry for a minute without a free second is not written.");
    if (plDupls) *plDupls = counts.dupls;
    // A write-back the table refused is told: its entries stay counted.
    HRESULT written = S_OK;
    if (!m_Entries.empty()) {
        if (!m_pGateway) {
            // With no gateway nothing can be written, so all entries left after the merge count as
            // not saved.
            if (plNoSaves) *plNoSaves = static_cast<LONG>(m_Entries.size());
        } else {
            written = m_pGateway->InsertLogbook(this, progress, plNoSaves) == S_OK ? S_OK : S_FALSE;
        }
    }
    // Added after the write, because the count is filled in above; entries the merge refused are
    // on top of those the table did not take. With nothing left to write and 2 refused, the caller
    // gets 2.
    if (plNoSaves) *plNoSaves += counts.refused;
    return written;
}

// Classes an entry against the held ones of its minute and, for a new entry, looks for a free
// second in the same walk. The entry's time is changed only when such a second is found;
// noFreeSecond tells that there was none. A duplicate ends the walk at once.
CLogbook::CheckResult CLogbook::CheckEntry(tagLOGBOOKENTRYX& e, const tagLOGBOOKENTRYX* old) const
{
    char probe[7];
    std::memcpy(probe, e.m_szTime, sizeof probe);
    // A changed entry is checked against its whole minute, so the walk starts at second 00; a new
    // one starts at the held entry whose time it shares.
    if (old) SetSeconds(probe, 0);
    const long start = FindHeld(e.m_szDate, probe);
    if (start < 0) return {Chk_No, false};
    INT cls = Chk_No;
    int free = -1;
    std::size_t last = static_cast<std::size_t>(start);
    for (std::size_t i = last; i < m_Entries.size() && SameMinute(m_Entries[i], e); ++i) {
        const tagLOGBOOKENTRYX& held = m_Entries[i];
        last = i;
        // The entry being changed is still in the list under its old time; without this test it
        // could be found to be a duplicate of itself.
        if (!(old && std::strcmp(held.m_szTime, old->m_szTime) == 0)) {
            if (SameShownReading(held, e)) return {Chk_Duplicate, false};
            // A blood glucose of 0 counts as none. Two readings collide, a reading beside an entry
            // without one is similar, and two entries without one leave the class as it is.
            const bool heldBG = held.m_fBG != 0, newBG = e.m_fBG != 0;
            if (heldBG && newBG) cls = Chk_Collision;
            else if (heldBG != newBG) cls = Chk_Similar;
        }
        // The first gap wins: with seconds 00, 01 and 05 held, 01 is followed by 05, so 02 is
        // free.
        if (free < 0 && i + 1 < m_Entries.size() && SameMinute(m_Entries[i + 1], e) &&
            SecondsOf(m_Entries[i + 1].m_szTime) > SecondsOf(held.m_szTime) + 1)
            free = SecondsOf(held.m_szTime) + 1;
    }
    if (!old || std::strcmp(e.m_szTime, old->m_szTime) != 0) {
        // No gap between the held entries, so the second after the last one is tried: 00, 01 and
        // 02 give 03. Past kLastSecond the minute is full.
        if (free < 0) free = SecondsOf(m_Entries[last].m_szTime) + 1;
        if (free > kLastSecond) return {cls, true};
        SetSeconds(e.m_szTime, free);
    }
    return {cls, false};
}

// Decides whether an entry may be written under its key, moving it to a free second if its own is
// taken. On false, refused holds what the caller returns: S_OK when the class stopped it, with the
// reason in nChecked, and S_FALSE when the minute is full. On true, refused is not set.
bool CLogbook::MayTakePlace(tagLOGBOOKENTRYX& e, INT* nChecked, HRESULT& refused) const
{
    INT cls = Chk_No;
    if (FindHeld(e.m_szDate, e.m_szTime) >= 0) {
        const CheckResult check = CheckEntry(e, nullptr);
        cls = check.cls;
        if (nChecked) *nChecked = cls;
        if (!GoesOn(cls)) {
            refused = S_OK;
            return false;
        }
        if (check.noFreeSecond) {
            LogDiagnostic("Logbook: the entry's minute has no free second; it is not written.");
            refused = S_FALSE;
            return false;
        }
    }
    if (nChecked) *nChecked = cls;
    return true;
}

// The table comes first: if the gateway refuses, the held list stays as it was and the two still
// agree.
HRESULT CLogbook::WriteChecked(tagLOGBOOKENTRYX* entry, INT lFlags)
{
    tagLOGBOOKENTRYX* p = entry;
    if (!m_pGateway || m_pGateway->InsertLogbookEntry(&p, lFlags) != S_OK) return S_FALSE;
    return InsertEntry(entry, FALSE);
}

HRESULT CLogbook::TryInsertEntry(tagLOGBOOKENTRYX* pNewEntry, INT lFlags, LONG* bInserted, INT* nChecked)
{
    if (bInserted) *bInserted = 0;
    if (!pNewEntry) return S_FALSE;
    ExtendWindow(pNewEntry->m_szDate, pNewEntry->m_szDate, lFlags);
    // S_OK alone does not mean the entry was written: one stopped by its class also returns S_OK,
    // with bInserted still 0.
    if (HRESULT refused = S_OK; !MayTakePlace(*pNewEntry, nChecked, refused)) return refused;
    if (WriteChecked(pNewEntry, lFlags) != S_OK) return S_FALSE;
    if (bInserted) *bInserted = 1;
    return S_OK;
}

// Changes a stored entry in one of two ways. With date and time unchanged, the row and the held
// entry are overwritten in place; otherwise the entry must first find a place under its new key,
// and the held one is then removed and inserted again so that the list stays sorted.
HRESULT CLogbook::StoreEntry(tagLOGBOOKENTRYX* pNewEntry, tagLOGBOOKENTRYX* pOldEntry, INT nFlags, LONG* bInserted,
                             INT* nChecked)
{
    if (bInserted) *bInserted = 0;
    if (!pNewEntry || !pOldEntry || !m_pGateway) return S_FALSE;
    // The old entry may be the held one itself: keep its key.
    const tagLOGBOOKENTRYX old = *pOldEntry;
    const bool sameDate = std::strcmp(pNewEntry->m_szDate, old.m_szDate) == 0;
    if (!sameDate) ExtendWindow(pNewEntry->m_szDate, pNewEntry->m_szDate, nFlags);
    char oldDate[9], oldTime[7];
    std::memcpy(oldDate, old.m_szDate, sizeof oldDate);
    std::memcpy(oldTime, old.m_szTime, sizeof oldTime);

    if (sameDate && std::strcmp(pNewEntry->m_szTime, old.m_szTime) == 0) {
        // nChecked is read as well as written: a value of 1 or more on entry skips the check, so
        // the caller can go ahead with an entry it has already had classed.
        if (!nChecked || *nChecked < 1) {
            const CheckResult check = CheckEntry(*pNewEntry, &old);
            if (nChecked) *nChecked = check.cls;
            if (!GoesOn(check.cls)) return S_OK;
        }
        if (m_pGateway->StoreLogbookEntry(pNewEntry, oldDate, oldTime, nFlags) != S_OK) return S_FALSE;
        if (bInserted) *bInserted = 1;
        const long held = FindHeld(oldDate, oldTime);
        // The key is the same, so overwriting keeps the list sorted.
        if (held >= 0) m_Entries[static_cast<std::size_t>(held)] = *pNewEntry;
        m_bStatisticValid = false;
        m_nDayStatistics = -1;
        return S_OK;
    }

    if (HRESULT refused = S_OK; !MayTakePlace(*pNewEntry, nChecked, refused)) return refused;
    if (m_pGateway->StoreLogbookEntry(pNewEntry, oldDate, oldTime, nFlags) != S_OK) return S_FALSE;
    if (bInserted) *bInserted = 1;
    // Copied before RemoveAt shifts the list: if pNewEntry pointed at a held entry, it would show
    // another one afterwards.
    const tagLOGBOOKENTRYX moved = *pNewEntry;
    const long held = FindHeld(oldDate, oldTime);
    if (held >= 0) {
        // Must run before RemoveAt, as it reads the old entry and its neighbour by index.
        PromoteSeconds(static_cast<std::size_t>(held));
        RemoveAt(static_cast<std::size_t>(held));
    }
    tagLOGBOOKENTRYX copy = moved;
    return InsertEntry(&copy, FALSE);
}

// When the entry at second 00 goes, the next one of its minute takes that second: of 00, 03 and
// 07, the 03 becomes 00 and 07 stays. CheckEntry looks up the minute of a changed entry by second
// 00 and would otherwise find nothing there.
void CLogbook::PromoteSeconds(std::size_t x)
{
    // The next entry of the same minute in the whole list: a selected view
    // may skip entries of the minute, so it is never asked.
    const tagLOGBOOKENTRYX& removed = m_Entries[x];
    if (SecondsOf(removed.m_szTime) != 0 || x + 1 >= m_Entries.size()) return;
    tagLOGBOOKENTRYX& next = m_Entries[x + 1];
    if (!SameMinute(next, removed) || SecondsOf(next.m_szTime) == 0 || !m_pGateway) return;
    // The gateway gets the neighbour's present time to find it by; the held time follows only on
    // success, so list and table do not drift apart.
    if (m_pGateway->SetLogbookEntrySecondsToNull(next.m_lID, next.m_szDate, next.m_szTime) == S_OK)
        SetSeconds(next.m_szTime, 0);
}

HRESULT CLogbook::DeleteLogbookEntry(LONG lIndex, LONG bDeleteSelected)
{
    // lIndex counts within the selected view only if a selection is active and the caller asks for
    // it; otherwise it is a position in the whole list. Either way x ends up as an index into
    // m_Entries.
    const bool inView = m_bSelectionActive && bDeleteSelected;
    std::size_t x = 0;
    if (inView) {
        const auto& selected = Selected();
        if (lIndex < 0 || static_cast<std::size_t>(lIndex) >= selected.size()) return S_FALSE;
        x = selected[static_cast<std::size_t>(lIndex)];
    } else {
        if (lIndex < 0 || static_cast<std::size_t>(lIndex) >= m_Entries.size()) return S_FALSE;
        x = static_cast<std::size_t>(lIndex);
    }
    if (m_pGateway) m_pGateway->DeleteLogbookEntry(&m_Entries[x]);
    PromoteSeconds(x);
    if (inView) {
        m_Marked[x] = 0;
        m_bSelectedValid = false;
    } else {
        RemoveAt(x);
    }
    m_nDayStatistics = -1;
    m_bStatisticValid = false;
    return S_OK;
}

// Flags the new entries whose date, time, blood glucose and range are already stored but whose
// other fields differ, and counts them in pnDupls. Nothing is written here; StoreEvents acts on
// the flag. Unlike Store, it needs a patient.
HRESULT CLogbook::HandleEvents(IPatient* pIPatient, ProgressSink*, INT* pnDupls)
{
    if (pnDupls) *pnDupls = 0;
    if (!pIPatient) return S_FALSE;
    if (!m_Entries.empty()) {
        m_LogFrom = m_Entries.front().m_szDate;
        m_LogTo = m_Entries.back().m_szDate;
    }
    platform::com::ComPtr<ILogbook> stored;
    if (StoredLogbook(pIPatient, stored) != S_OK) return S_FALSE;
    const std::size_t m = WholeCount(stored.Get());
    std::size_t j = 0;
    for (tagLOGBOOKENTRYX& e : m_Entries) {
        if (j >= m) break;
        // Both lists are sorted, so j never goes back. With 08:00 and 12:00 stored, a new 08:00
        // stops at the first; a new 10:00 then passes it and stops at 12:00, which is kept for the
        // next entry.
        for (; j < m; ++j) {
            tagLOGBOOKENTRYX* s = nullptr;
            stored->GetAtUnselected(static_cast<INT>(j), &s);
            if (CompareKey(*s, e) > 0) break;
            if (CompareKey(*s, e) == 0 && s->m_fBG == e.m_fBG && s->m_sRange == e.m_sRange && !SameExtras(*s, e)) {
                e.m_lFlags |= kEventUpdateFlag;
                if (pnDupls) ++*pnDupls;
                break;
            }
        }
    }
    return S_OK;
}

// Takes every flagged entry out of the list, writing it over its stored row first if bUpdate is
// set and there is a gateway. With bUpdate 0 the flagged entries are dropped unwritten.
HRESULT CLogbook::StoreEvents(LONG bUpdate)
{
    // The index moves on only past entries that stay; after RemoveAt the next entry already sits
    // at i.
    for (std::size_t i = 0; i < m_Entries.size();) {
        tagLOGBOOKENTRYX& e = m_Entries[i];
        if (!(e.m_lFlags & kEventUpdateFlag)) {
            ++i;
            continue;
        }
        // Cleared before the write, so this working mark does not reach the table with the entry's
        // flags.
        e.m_lFlags &= ~kEventUpdateFlag;
        if (bUpdate && m_pGateway) m_pGateway->StoreLogbookEntry(&e, e.m_szDate, e.m_szTime, 0);
        RemoveAt(i);
    }
    // RemoveAt drops only the selected view, so the statistics are reset here, once for the whole
    // walk.
    m_nDayStatistics = -1;
    m_bStatisticValid = false;
    return S_OK;
}

} // namespace JXComObj
