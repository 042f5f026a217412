/*
 * Keeps up to ten filter criteria, makes each on first request with its defaults, and tests
 * logbook entries against nine of them. A criterion that is not held lets an entry pass, and
 * GetInfoFlags tells which are held without making them. MatchCriteria goes by m_bStandard, which
 * CheckDefault works out, so CheckDefault has to run again after the criteria change. Records live
 * in COM task memory and change owner through the Set methods; codes added here are owned by
 * m_Events and m_Sports. SetOptions rescales glucose and food bounds in place, and WriteStreams
 * and ReadStreams carry the criteria to and from named streams.
 */
#include "Selection.h"

#include <cstring>
#include <new>

#include "CodecRecords.h"
#include "LegacyValues.h"
#include "SelectionStreams.h"
#include "VelKjfFormat/AnsiText.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"
#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/StreamReader.h"
#include "platform/storage/StreamWriter.h"

namespace JXComObj {

namespace {

// Longest file name a selection is saved under or loaded from.
constexpr std::size_t kMostFileNameChars = 255;

// The defaults are filled in by position, so reordering the fields of one of these records would
// silently move its values.
void MealDefaults(tagMEALINFO& r) { r = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; }
void DateDefaults(tagDATEINFO& r) { r = {"", "", 2}; }
void FoodDefaults(tagFOODINFO& r) { r = {1, 1, 1, 0.0f, 255.0f}; }
// 1000 is also the value SetOptions and CheckDefault recognise as the open upper limit, as 255 is
// for food. Change them together.
void GlucoseDefaults(tagGLUCOSEINFO& r) { r = {1, 1, 1, 1, 0.0f, 1000.0f}; }
void HypoDefaults(tagHYPOINFO& r) { r = {1, 1, 1}; }
void InsulinDefaults(tagINSULININFO& r) { r = {0.0f, 127.9f, 0.0f, 127.9f, 0.0f, 127.9f}; }
void TimeDefaults(tagTIMEINFO& r) { r = {"000000", "235959"}; }
void WeekdayDefaults(tagWEEKDAYINFO& r) { r = {1, 1, 1, 1, 1, 1, 1, 1}; }

bool Flag(std::int32_t value) { return value != 0; }

// A null list and a list whose first slot is the end marker both count as empty.
bool ListEmpty(tagCODINGENTRY** list) { return !list || !list[0]; }

// Walks to the null end marker, so a list without one would be read past its end.
bool ListHas(tagCODINGENTRY** list, std::uint32_t cid)
{
    for (std::size_t i = 0; list && list[i]; ++i)
        if (list[i]->m_dwCID == cid) return true;
    return false;
}

} // namespace

HRESULT CSelection::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 106, registering);
}

// Returns the held record, or makes one and fills in its defaults; a record already held keeps its
// values. Throws std::bad_alloc when there is no memory.
template <class T>
T* CSelection::Make(Criterion<T>& c, void (*defaults)(T&))
{
    if (!c.held) {
        // Task memory is needed because TaskPtr releases with CoTaskMemFree, and records handed in
        // through Take end the same way.
        void* memory = CoTaskMemAlloc(sizeof(T));
        if (!memory) throw std::bad_alloc();
        T* record = new (memory) T{};
        defaults(*record);
        c.held.reset(record);
    }
    return c.held.get();
}

// Takes over the caller's record, which must come from CoTaskMemAlloc and must not be freed by the
// caller afterwards. The record held before is freed, so pointers to it from an earlier Get become
// stale.
template <class T>
HRESULT CSelection::Take(Criterion<T>& c, T** p)
{
    // Handing back the record that a Get returned is normal use. Without the last test, reset
    // would free the record and keep a pointer to it.
    if (!p || !*p || *p == c.held.get()) return S_OK;
    c.held.reset(*p);
    return S_OK;
}

// Get makes the criterion even when p is null, and from then on GetInfoFlags reports it. The
// caller gets the held record itself, so writing to it changes the selection directly.
#define JX_CRITERION(Name, Type, member, defaults)                                                                     \
    HRESULT CSelection::Get##Name(Type** p)                                                                            \
    {                                                                                                                  \
        Type* r = Make(member, defaults);                                                                              \
        if (p) *p = r;                                                                                                 \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT CSelection::Set##Name(Type** p) { return Take(member, p); }

JX_CRITERION(MealInfo, tagMEALINFO, m_Meal, MealDefaults)
JX_CRITERION(DateInfo, tagDATEINFO, m_Date, DateDefaults)
JX_CRITERION(FoodInfo, tagFOODINFO, m_Food, FoodDefaults)
JX_CRITERION(GlucoseInfo, tagGLUCOSEINFO, m_Glucose, GlucoseDefaults)
JX_CRITERION(HypoInfo, tagHYPOINFO, m_Hypo, HypoDefaults)
JX_CRITERION(InsulinInfo, tagINSULININFO, m_Insulin, InsulinDefaults)
JX_CRITERION(TimeInfo, tagTIMEINFO, m_Time, TimeDefaults)
JX_CRITERION(WeekdayInfo, tagWEEKDAYINFO, m_Weekday, WeekdayDefaults)
#undef JX_CRITERION

HRESULT CSelection::GetEventInfo(tagEVENTINFO** p)
{
    if (!m_Event.held) {
        // Codes left from an earlier record are dropped, so a newly made record starts with an
        // empty list.
        m_Events.Clear();
        // The plus sign turns the lambda into a plain function pointer; without it the compiler
        // could not match the lambda to Make's second parameter.
        Make(m_Event, +[](tagEVENTINFO&) {})->m_pCodingList = m_Events.slots.data();
    }
    if (p) *p = m_Event.held.get();
    return S_OK;
}

HRESULT CSelection::SetEventInfo(tagEVENTINFO** p) { return Take(m_Event, p); }

HRESULT CSelection::GetSportInfo(tagSPORTINFO** p)
{
    if (!m_Sport.held) {
        m_Sports.Clear();
        // The list pointer is null only until the next line points it at the slots. The duration
        // bounds 0 to 1440 are the ones CheckDefault expects.
        tagSPORTINFO* r = Make(m_Sport, +[](tagSPORTINFO& s) { s = {1, 1, 1, 1, 0, 1440, nullptr}; });
        r->m_pCodingList = m_Sports.slots.data();
    }
    if (p) *p = m_Sport.held.get();
    return S_OK;
}

HRESULT CSelection::SetSportInfo(tagSPORTINFO** p) { return Take(m_Sport, p); }

// Puts a fresh entry at index and ends the list right behind it, so entries have to be added in
// rising order from 0. With five entries held, index 2 leaves 0, 1 and 2 visible. On an empty
// list, index 3 leaves slot 0 null, and the list still reads as empty.
template <std::size_t N>
HRESULT CSelection::NewEntry(CodeList<N>& list, tagCODINGENTRY**& listPointer, SHORT index)
{
    // The last slot ends the list: past it nothing changes.
    if (index < 0 || static_cast<std::size_t>(index) >= CodeList<N>::kMostEntries) return S_FALSE;
    const auto i = static_cast<std::size_t>(index);
    // An entry already at this index is freed here, so the slot must be set again straight after.
    list.owned[i] = std::make_unique<tagCODINGENTRY>();
    list.slots[i] = list.owned[i].get();
    list.slots[i + 1] = nullptr;
    // A record taken over from a caller may point to another list; from here on it uses the slots
    // of this object.
    listPointer = list.slots.data();
    return S_OK;
}

HRESULT CSelection::GetSportInfoNewKind(tagSPORTINFO** pSportinfo, SHORT index)
{
    if (!pSportinfo || !*pSportinfo) return S_FALSE;
    // Tested before the record is taken over, so a refused index leaves ownership with the caller.
    // With 50 slots the highest index accepted is 48.
    if (index < 0 || static_cast<std::size_t>(index) >= CodeList<50>::kMostEntries) return S_FALSE;
    // Whether the record is new or already held, m_Sport.held is not null after this, which the
    // next line relies on.
    SetSportInfo(pSportinfo);
    return NewEntry(m_Sports, m_Sport.held->m_pCodingList, index);
}

HRESULT CSelection::GetEventInfoNewEvent(tagEVENTINFO** pEventinfo, SHORT index)
{
    if (!pEventinfo || !*pEventinfo) return S_FALSE;
    // With 100 slots the highest index accepted is 98. As for sports, a refusal comes before
    // ownership changes.
    if (index < 0 || static_cast<std::size_t>(index) >= CodeList<100>::kMostEntries) return S_FALSE;
    SetEventInfo(pEventinfo);
    return NewEntry(m_Events, m_Event.held->m_pCodingList, index);
}

HRESULT CSelection::Set(LONG bSet)
{
    m_bSet = bSet != 0;
    return S_OK;
}

// S_FALSE is a success code too, so callers must compare with S_OK; SUCCEEDED would be true for
// both answers.
HRESULT CSelection::IsSet() { return m_bSet ? S_OK : S_FALSE; }

HRESULT CSelection::IsStandard(tagLOGBOOKENTRYX* e)
{
    return e && e->m_sControl == 0 && e->m_fBG <= 1000.0f ? S_OK : S_FALSE;
}

// The records have different types, so f must be a generic callable. SaveState, RestoreState and
// Reset all go through this list, and a criterion left out here would be skipped by all three.
template <class F>
void CSelection::ForEachCriterion(F&& f)
{
    f(m_Event);
    f(m_Weekday);
    f(m_Time);
    f(m_Insulin);
    f(m_Hypo);
    f(m_Glucose);
    f(m_Sport);
    f(m_Food);
    f(m_Date);
    f(m_Meal);
}

// Copies the values of the held criteria. A second call before RestoreState changes nothing and
// returns S_FALSE, so the first saved state stays.
HRESULT CSelection::SaveState()
{
    if (m_bSaved) return S_FALSE;
    ForEachCriterion([](auto& c) {
        if (c.held) c.saved = *c.held;
    });
    m_bSaved = true;
    return S_OK;
}

HRESULT CSelection::RestoreState()
{
    if (!m_bSaved) return S_FALSE;
    ForEachCriterion([](auto& c) {
        // The values go back into the existing record, so pointers that callers hold to it stay
        // valid. A criterion made after SaveState has no saved copy and keeps its present values.
        if (c.saved && c.held) *c.held = *c.saved;
        c.saved.reset();
    });
    m_bSaved = false;
    return S_OK;
}

// Reads at most N - 1 entries, so the last slot stays null as the end marker.
template <std::size_t N>
void CSelection::CopyList(CodeList<N>& list, tagCODINGENTRY** from)
{
    // Entries are copied: the other selection's may go before this one's.
    std::vector<tagCODINGENTRY> entries;
    for (std::size_t i = 0; from && from[i] && i < CodeList<N>::kMostEntries; ++i) entries.push_back(*from[i]);
    // Clearing comes after the entries are collected, since from may point into this very list.
    list.Clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        list.owned[i] = std::make_unique<tagCODINGENTRY>(entries[i]);
        list.slots[i] = list.owned[i].get();
    }
}

// Brings over the criteria the other selection holds; those it lacks stay here as they are.
// Copying from itself or from null does nothing and returns S_OK.
HRESULT CSelection::Copy(ISelection* other)
{
    if (!other || other == static_cast<ISelection*>(this)) return S_OK;
    USHORT flags = 0;
    // The flags are asked first because a Get on the other selection could make a criterion it did
    // not hold.
    other->GetInfoFlags(&flags);
    if (flags & InfoEvent) {
        tagEVENTINFO *theirs = nullptr, *mine = nullptr;
        other->GetEventInfo(&theirs);
        GetEventInfo(&mine);
        CopyList(m_Events, theirs->m_pCodingList);
        mine->m_pCodingList = m_Events.slots.data();
    }
    if (flags & InfoSport) {
        tagSPORTINFO *theirs = nullptr, *mine = nullptr;
        other->GetSportInfo(&theirs);
        GetSportInfo(&mine);
        CopyList(m_Sports, theirs->m_pCodingList);
        *mine = *theirs;
        // The assignment above also copied the other selection's list pointer. It must be turned
        // back to the slots here, or this record would refer to entries it does not own.
        mine->m_pCodingList = m_Sports.slots.data();
    }
    // Handles the criteria without a list, for which a plain record assignment is enough. The
    // third argument is a null pointer that serves to name the record type.
    auto copy = [&](SelectionInfos bit, auto get, auto mine) {
        if (!(flags & bit)) return;
        using Record = std::remove_pointer_t<decltype(mine)>;
        Record* theirs = nullptr;
        (other->*get)(&theirs);
        Record* held = nullptr;
        (this->*get)(&held);
        *held = *theirs;
    };
    copy(InfoWeekday, &ISelection::GetWeekdayInfo, static_cast<tagWEEKDAYINFO*>(nullptr));
    copy(InfoTime, &ISelection::GetTimeInfo, static_cast<tagTIMEINFO*>(nullptr));
    copy(InfoInsulin, &ISelection::GetInsulinInfo, static_cast<tagINSULININFO*>(nullptr));
    copy(InfoHypo, &ISelection::GetHypoInfo, static_cast<tagHYPOINFO*>(nullptr));
    copy(InfoGlucose, &ISelection::GetGlucoseInfo, static_cast<tagGLUCOSEINFO*>(nullptr));
    copy(InfoFood, &ISelection::GetFoodInfo, static_cast<tagFOODINFO*>(nullptr));
    copy(InfoDate, &ISelection::GetDateInfo, static_cast<tagDATEINFO*>(nullptr));
    copy(InfoMeal, &ISelection::GetMealInfo, static_cast<tagMEALINFO*>(nullptr));
    return S_OK;
}

HRESULT CSelection::GetInfoFlags(USHORT* pwInfoFlags)
{
    if (!pwInfoFlags) return S_OK;
    USHORT flags = 0;
    if (m_Event.held) flags |= InfoEvent;
    if (m_Weekday.held) flags |= InfoWeekday;
    if (m_Time.held) flags |= InfoTime;
    if (m_Insulin.held) flags |= InfoInsulin;
    if (m_Hypo.held) flags |= InfoHypo;
    if (m_Glucose.held) flags |= InfoGlucose;
    if (m_Sport.held) flags |= InfoSport;
    if (m_Food.held) flags |= InfoFood;
    if (m_Date.held) flags |= InfoDate;
    if (m_Meal.held) flags |= InfoMeal;
    *pwInfoFlags = flags;
    return S_OK;
}

// Both bounds are inclusive. Range 0 needs the low flag, 1 and 3 the in-range flag, 2 the high
// flag; other ranges pass that test.
bool CSelection::MatchesGlucose(const tagLOGBOOKENTRYX& e) const
{
    const tagGLUCOSEINFO* g = m_Glucose.held.get();
    if (!g) return true;
    if (e.m_fBG < g->m_fGlucoseFrom || e.m_fBG > g->m_fGlucoseTo) return false;
    if ((e.m_sRange == 0 && !Flag(g->m_bRangeLow)) || ((e.m_sRange == 1 || e.m_sRange == 3) && !Flag(g->m_bInRange)) ||
        (e.m_sRange == 2 && !Flag(g->m_bRangeHigh)))
        return false;
    // The two control fields are numbered differently: an entry with 0 needs a criterion of 1, and
    // an entry with 1 needs a criterion of 2.
    return !((e.m_sControl == 0 && g->m_sControl != 1) || (e.m_sControl == 1 && g->m_sControl != 2));
}

bool CSelection::MatchesFood(const tagLOGBOOKENTRYX& e) const
{
    const tagFOODINFO* f = m_Food.held.get();
    if (!f) return true;
    const float amount = e.m_sBE;
    if (amount < f->m_fFoodFrom || amount > f->m_fFoodTo) return false;
    return !((e.m_sMT == 0 && !Flag(f->m_bNoMainMeal)) || (e.m_sMT == 1 && !Flag(f->m_bBeforeMainMeal)) ||
             (e.m_sMT == 2 && !Flag(f->m_bAfterMainMeal)));
}

// A span whose start is later than its end runs over midnight. From 220000 to 060000, an entry at
// 233000 passes because it is after the start, one at 050000 because it is before the end, and one
// at 120000 fails both tests.
bool CSelection::MatchesTime(const tagLOGBOOKENTRYX& e) const
{
    const tagTIMEINFO* t = m_Time.held.get();
    if (!t) return true;
    // Six-digit texts: their order as texts is the order of the times.
    const int fromTo = std::strcmp(t->m_szTimeFrom, t->m_szTimeTo);
    const int atFrom = std::strcmp(e.m_szTime, t->m_szTimeFrom);
    const int atTo = std::strcmp(e.m_szTime, t->m_szTimeTo);
    return fromTo <= 0 ? atFrom >= 0 && atTo <= 0 : atFrom >= 0 || atTo <= 0;
}

// Asks the patient object which meal classes the entry's time and meal mark fall into, then
// requires each of them to be wanted, unless m_bAll is set. A selection value of 1 passes entries
// without asking. Without a patient or an answer the entry fails.
bool CSelection::MatchesMeal(const tagLOGBOOKENTRYX& e, IPatient* patient) const
{
    const tagMEALINFO* m = m_Meal.held.get();
    if (!m || m->m_sSelection == 1) return true;
    tagMEALINFO* classes = nullptr;
    if (!patient || patient->GetMealClass(&classes, e.m_sMT, const_cast<char*>(e.m_szTime)) != S_OK || !classes)
        return false;
    const std::pair<std::int32_t, std::int32_t> pairs[] = {
        {classes->m_bPostBreakfast, m->m_bPostBreakfast}, {classes->m_bPostDinner, m->m_bPostDinner},
        {classes->m_bPostLunch, m->m_bPostLunch},         {classes->m_bPreBreakfast, m->m_bPreBreakfast},
        {classes->m_bPreDinner, m->m_bPreDinner},         {classes->m_bPreLunch, m->m_bPreLunch},
        {classes->m_bLate, m->m_bLate},                   {classes->m_bNight, m->m_bNight},
    };
    bool any = false;
    for (const auto& [entry, wanted] : pairs) {
        if (!Flag(entry)) continue;
        any = true;
        if (!Flag(wanted) && !Flag(m->m_bAll)) return false;
    }
    // An entry that falls into no class at all does not match, even with m_bAll set.
    return any;
}

// One listed code among the entry's events is enough. An empty list sets no condition.
bool CSelection::MatchesEvents(const tagLOGBOOKENTRYX& e) const
{
    const tagEVENTINFO* ev = m_Event.held.get();
    if (!ev || ListEmpty(ev->m_pCodingList)) return true;
    for (std::int32_t code : e.m_lEvent)
        if (ListHas(ev->m_pCodingList, static_cast<std::uint32_t>(code))) return true;
    return false;
}

// Not const, unlike the other tests, because the date is parsed into the shared m_DayValue.
bool CSelection::MatchesWeekday(const tagLOGBOOKENTRYX& e)
{
    const tagWEEKDAYINFO* w = m_Weekday.held.get();
    if (!w || w->m_bAll == 1) return true;
    // The length is limited to the field, so a date that fills it without a terminator is not read
    // past its end.
    m_DayValue.SetText(std::string(e.m_szDate, strnlen(e.m_szDate, sizeof e.m_szDate)));
    m_DayValue.Parse();
    const std::int32_t byDay[] = {w->m_bSunday,   w->m_bMonday, w->m_bTuesday,  w->m_bWednesday,
                                  w->m_bThursday, w->m_bFriday, w->m_bSaturday};
    const int day = m_DayValue.DayOfWeek();
    // Day 1 is Sunday and day 7 Saturday, hence the shift by one. A result below 1 gives no
    // weekday to test, and the entry passes.
    return day < 1 || byDay[day - 1] == 1;
}

// Each of the three amounts must lie within its own inclusive bounds; one outside is enough to
// fail.
bool CSelection::MatchesInsulin(const tagLOGBOOKENTRYX& e) const
{
    const tagINSULININFO* i = m_Insulin.held.get();
    if (!i) return true;
    const float bounds[3][2] = {{i->m_Insulin1Min, i->m_Insulin1Max},
                                {i->m_Insulin2Min, i->m_Insulin2Max},
                                {i->m_Insulin3Min, i->m_Insulin3Max}};
    for (int k = 0; k < 3; ++k)
        if (e.m_fInsulin[k] < bounds[k][0] || e.m_fInsulin[k] > bounds[k][1]) return false;
    return true;
}

// An entry can be a hypo by its mark (m_sHypo is 1), by a value below fHypo, or both. One that is
// both passes if either flag is on. With fHypo 60 and only m_bSymptomatic set, a marked entry at
// 50 passes, an unmarked one at 50 fails the second test, and an unmarked one at 90 fails the
// third.
bool CSelection::MatchesHypo(const tagLOGBOOKENTRYX& e, float fHypo) const
{
    const tagHYPOINFO* h = m_Hypo.held.get();
    if (!h) return true;
    const bool below = e.m_fBG < fHypo;
    if (e.m_sHypo == 1 && !Flag(h->m_bSymptomatic) && !(below && Flag(h->m_bAbsolute))) return false;
    if (below && !Flag(h->m_bAbsolute) && !(e.m_sHypo == 1 && Flag(h->m_bSymptomatic))) return false;
    if (e.m_sHypo == 0 && !below && !Flag(h->m_bNoHypo)) return false;
    return true;
}

bool CSelection::MatchesSport(const tagLOGBOOKENTRYX& e) const
{
    const tagSPORTINFO* s = m_Sport.held.get();
    if (!s) return true;
    if (e.m_sSportDuration < s->m_sSportFrom || e.m_sSportDuration > s->m_sSportTo) return false;
    const std::int32_t byIntensity[] = {s->m_bNoSports, s->m_bEasy, s->m_bMedium, s->m_bHard};
    // The intensity is the index into the flags, so its range is tested first; a value outside 0
    // to 3 is not filtered by intensity.
    if (e.m_sSportIntensity >= 0 && e.m_sSportIntensity <= 3 && !Flag(byIntensity[e.m_sSportIntensity])) return false;
    return ListEmpty(s->m_pCodingList) || ListHas(s->m_pCodingList, static_cast<std::uint32_t>(e.m_lSportKind));
}

// With m_bStandard set the criteria are not looked at and IsStandard alone decides. Otherwise the
// tests run until one fails. The date criterion is not among them.
HRESULT CSelection::MatchCriteria(tagLOGBOOKENTRYX* pLogEntry, float fHypo, IPatient* pIPatient)
{
    if (!pLogEntry) return S_FALSE;
    if (m_bStandard) return IsStandard(pLogEntry);
    const tagLOGBOOKENTRYX& e = *pLogEntry;
    const bool match = MatchesGlucose(e) && MatchesFood(e) && MatchesTime(e) && MatchesMeal(e, pIPatient) &&
                       MatchesEvents(e) && MatchesWeekday(e) && MatchesInsulin(e) && MatchesHypo(e, fHypo) &&
                       MatchesSport(e);
    return match ? S_OK : S_FALSE;
}

// Frees the records, so pointers from earlier Gets become stale. The unit flags fall back too,
// because criteria made next start with unconverted bounds such as 1000 and 255.
HRESULT CSelection::Reset()
{
    ForEachCriterion([](auto& c) {
        c.held.reset();
        c.saved.reset();
    });
    m_Events.Clear();
    m_Sports.Clear();
    m_bSaved = false;
    m_bMmol = false;
    m_bCarbUnits = false;
    return S_OK;
}

// A criterion that is not held counts as default. The result is kept in m_bStandard for
// MatchCriteria.
HRESULT CSelection::CheckDefault()
{
    m_bStandard = false;
    bool standard = true;
    if (const tagGLUCOSEINFO* g = m_Glucose.held.get())
        standard &= g->m_fGlucoseFrom == 0.0f && g->m_fGlucoseTo == (m_bMmol ? 55.5f : 1000.0f) &&
                    Flag(g->m_bRangeLow) && Flag(g->m_bInRange) && Flag(g->m_bRangeHigh) && g->m_sControl == 1;
    if (const tagFOODINFO* f = m_Food.held.get())
        standard &= Flag(f->m_bNoMainMeal) && Flag(f->m_bBeforeMainMeal) && Flag(f->m_bAfterMainMeal) &&
                    f->m_fFoodFrom == 0.0f && f->m_fFoodTo == (m_bCarbUnits ? 25.0f : 255.0f);
    if (const tagTIMEINFO* t = m_Time.held.get())
        standard &= std::strcmp(t->m_szTimeFrom, "000000") == 0 && std::strcmp(t->m_szTimeTo, "235900") == 0;
    if (const tagMEALINFO* m = m_Meal.held.get()) standard &= m->m_sSelection == 1;
    if (const tagINSULININFO* i = m_Insulin.held.get())
        standard &= i->m_Insulin1Min == 0.0f && i->m_Insulin2Min == 0.0f && i->m_Insulin3Min == 0.0f &&
                    i->m_Insulin1Max == 127.9f && i->m_Insulin2Max == 127.9f && i->m_Insulin3Max == 127.9f;
    if (const tagHYPOINFO* h = m_Hypo.held.get())
        standard &= Flag(h->m_bNoHypo) && Flag(h->m_bAbsolute) && Flag(h->m_bSymptomatic);
    if (const tagWEEKDAYINFO* w = m_Weekday.held.get()) standard &= w->m_bAll == 1;
    if (const tagSPORTINFO* s = m_Sport.held.get())
        standard &= Flag(s->m_bNoSports) && Flag(s->m_bEasy) && Flag(s->m_bMedium) && Flag(s->m_bHard) &&
                    s->m_sSportFrom == 0 && s->m_sSportTo == 1440 && ListEmpty(s->m_pCodingList);
    if (const tagEVENTINFO* ev = m_Event.held.get()) standard &= ListEmpty(ev->m_pCodingList);
    if (!standard) return S_FALSE;
    m_bStandard = true;
    return S_OK;
}

// Converts the bounds when the unit asked for differs from the one the flags record, making the
// criterion first if it is missing. The flags keep a repeated call from scaling twice.
HRESULT CSelection::SetOptions(ULONG dwFlags)
{
    if ((dwFlags & mmol) && !m_bMmol) {
        tagGLUCOSEINFO* g = nullptr;
        GetGlucoseInfo(&g);
        if (g->m_fGlucoseFrom != 0.0f) g->m_fGlucoseFrom *= 0.05549389f;
        // The open limit is exchanged rather than multiplied so that CheckDefault still knows it.
        // Other bounds are scaled: 180 becomes about 9.99.
        g->m_fGlucoseTo = g->m_fGlucoseTo == 1000.0f ? 55.5f : g->m_fGlucoseTo * 0.05549389f;
        m_bMmol = true;
    } else if (!(dwFlags & mmol) && m_bMmol) {
        tagGLUCOSEINFO* g = nullptr;
        GetGlucoseInfo(&g);
        if (g->m_fGlucoseFrom != 0.0f) g->m_fGlucoseFrom *= 18.02f;
        g->m_fGlucoseTo = g->m_fGlucoseTo == 55.5f ? 1000.0f : g->m_fGlucoseTo * 18.02f;
        m_bMmol = false;
    }
    // Zero means that no carbohydrate unit was asked for. If several unit flags are set, the first
    // in this order wins.
    float factor = 0.0f;
    if (dwFlags & BE) factor = 0.083333336f;
    else if (dwFlags & CE) factor = 0.1f;
    else if (dwFlags & BW) factor = 0.1f;
    else if (dwFlags & CA) factor = 0.06666667f;
    if (factor != 0.0f && !m_bCarbUnits) {
        tagFOODINFO* f = nullptr;
        GetFoodInfo(&f);
        if (f->m_fFoodFrom != 0.0f) f->m_fFoodFrom *= factor;
        // With BE, an upper bound of 120 becomes 10, while the open limit 255 becomes 25 instead
        // of 21.25.
        f->m_fFoodTo = f->m_fFoodTo == 255.0f ? 25.0f : f->m_fFoodTo * factor;
        m_bCarbUnits = true;
    } else if (factor == 0.0f && m_bCarbUnits) {
        // Back to grams at 12 g a unit, whichever unit was active.
        tagFOODINFO* f = nullptr;
        GetFoodInfo(&f);
        if (f->m_fFoodFrom != 0.0f) f->m_fFoodFrom *= 12.0f;
        f->m_fFoodTo = f->m_fFoodTo == 25.0f ? 255.0f : f->m_fFoodTo * 12.0f;
        m_bCarbUnits = false;
    }
    return S_OK;
}

// Writes just the criteria that are held. Failures come back as S_FALSE, which SUCCEEDED accepts,
// so callers should test for S_OK.
HRESULT CSelection::SaveSelection(char* pwcsName)
{
    if (!pwcsName || std::strlen(pwcsName) > kMostFileNameChars) return S_FALSE;
    platform::storage::CompoundFileWriter file;
    if (FAILED(file.Create(VelKjfFormat::AnsiToUtf8(pwcsName)))) return S_FALSE;
    WriteStreams(file.Root(), false);
    return SUCCEEDED(file.Close()) ? S_OK : S_FALSE;
}

void CSelection::WriteStreams(platform::storage::StorageWriter& storage, bool all)
{
    if (all) {
        tagEVENTINFO* ev = nullptr;
        tagSPORTINFO* sport = nullptr;
        GetEventInfo(&ev);
        GetSportInfo(&sport);
        MakeAllFixed();
    }
    // Writes the fixed part, then the list entries back to back with no count; the reader goes on
    // until no whole entry is left. A stream that cannot be made is logged and the others are
    // still written.
    auto stream = [&](const char* name, const Bytes& head, tagCODINGENTRY** list) {
        platform::storage::StreamWriter out;
        if (FAILED(storage.CreateStream(name, out))) {
            LogDiagnostic(std::string("Selection: stream ") + name + " could not be made.");
            return;
        }
        if (!head.empty()) out.Write(head.data(), head.size());
        for (std::size_t i = 0; list && list[i]; ++i) {
            const Bytes entry = PackCodingEntry(*list[i]);
            out.Write(entry.data(), entry.size());
        }
        out.Close();
    };
    // Events have no fixed part, so their stream is just the entries.
    if (m_Event.held) stream("EVENTINFO", {}, m_Event.held->m_pCodingList);
    if (m_Weekday.held) stream("WEEKDAYINFO", ToBytes(*m_Weekday.held), nullptr);
    if (m_Time.held) stream("TIMEINFO", ToBytes(*m_Time.held), nullptr);
    if (m_Insulin.held) stream("INSULININFO", ToBytes(*m_Insulin.held), nullptr);
    if (m_Hypo.held) stream("HYPOINFO", ToBytes(*m_Hypo.held), nullptr);
    if (m_Glucose.held) stream("GLUCOSEINFO", ToBytes(*m_Glucose.held), nullptr);
    if (m_Sport.held) stream("SPORTINFO", ToBytes(*m_Sport.held), m_Sport.held->m_pCodingList);
    if (m_Food.held) stream("FOODINFO", ToBytes(*m_Food.held), nullptr);
    if (m_Date.held) stream("DATEINFO", ToBytes(*m_Date.held), nullptr);
    if (m_Meal.held) stream("MEALINFO", ToBytes(*m_Meal.held), nullptr);
}

// Relies on each Get making what is missing; the returned pointers are not used. ReadStreams needs
// this before it dereferences the held records.
void CSelection::MakeAllFixed()
{
    tagWEEKDAYINFO* weekday = nullptr;
    GetWeekdayInfo(&weekday);
    tagTIMEINFO* time = nullptr;
    GetTimeInfo(&time);
    tagINSULININFO* insulin = nullptr;
    GetInsulinInfo(&insulin);
    tagHYPOINFO* hypo = nullptr;
    GetHypoInfo(&hypo);
    tagGLUCOSEINFO* glucose = nullptr;
    GetGlucoseInfo(&glucose);
    tagFOODINFO* food = nullptr;
    GetFoodInfo(&food);
    tagDATEINFO* date = nullptr;
    GetDateInfo(&date);
    tagMEALINFO* meal = nullptr;
    GetMealInfo(&meal);
}

HRESULT CSelection::LoadSelection(char* pwcsName)
{
    if (!pwcsName || std::strlen(pwcsName) > kMostFileNameChars) return S_FALSE;
    platform::storage::CompoundFileReader file;
    // A file that cannot be opened leaves the present criteria alone, since the reset happens in
    // ReadStreams.
    if (FAILED(file.Open(VelKjfFormat::AnsiToUtf8(pwcsName), platform::storage::Sharing::Exclusive))) return S_FALSE;
    return ReadStreams(file.Root());
}

HRESULT CSelection::ReadStreams(const platform::storage::StorageReader& storage)
{
    Reset();
    HRESULT result = S_OK;
    // The fixed part of a criterion's stream over its defaults; the stream
    // stays open for the list that may follow.
    auto fixed = [&](const char* name, std::size_t size, auto& record, platform::storage::StreamReader& in) {
        if (FAILED(storage.OpenStream(name, in))) return false;
        Bytes bytes(size);
        platform::storage::EntryRead outcome{};
        if (size > 0 && SUCCEEDED(in.ReadEntry(bytes.data(), size, outcome)) &&
            outcome == platform::storage::EntryRead::Whole)
            FromBytes(bytes, record);
        return true;
    };
    auto entries = [&](platform::storage::StreamReader& in, auto addAt) {
        Bytes bytes(kCodingEntrySize);
        for (SHORT index = 0;; ++index) {
            platform::storage::EntryRead outcome{};
            // The end of the stream and a partial last entry both end the list without an error.
            if (FAILED(in.ReadEntry(bytes.data(), bytes.size(), outcome)) ||
                outcome != platform::storage::EntryRead::Whole)
                return;
            tagCODINGENTRY* slot = addAt(index);
            if (!slot) {
                // More entries than the list holds: the list keeps what fits.
                LogDiagnostic("Selection: a code list in the file is longer than its room.");
                // Only this list is cut short; the remaining criteria are still read before
                // S_FALSE is returned.
                result = S_FALSE;
                return;
            }
            *slot = UnpackCodingEntry(bytes);
        }
    };
    platform::storage::StreamReader in;
    tagEVENTINFO* events = nullptr;
    GetEventInfo(&events);
    if (SUCCEEDED(storage.OpenStream("EVENTINFO", in)))
        entries(in, [&](SHORT i) {
            return GetEventInfoNewEvent(&events, i) == S_OK ? m_Events.slots[static_cast<std::size_t>(i)] : nullptr;
        });
    MakeAllFixed();
    fixed("WEEKDAYINFO", kWeekdayInfoSize, *m_Weekday.held, in);
    fixed("TIMEINFO", kTimeInfoSize, *m_Time.held, in);
    fixed("INSULININFO", kInsulinInfoSize, *m_Insulin.held, in);
    fixed("HYPOINFO", kHypoInfoSize, *m_Hypo.held, in);
    fixed("GLUCOSEINFO", kGlucoseInfoSize, *m_Glucose.held, in);
    tagSPORTINFO* sport = nullptr;
    GetSportInfo(&sport);
    // The same reader goes on behind the fixed part, so the entries must be read before it is
    // opened on another stream.
    if (fixed("SPORTINFO", kSportInfoSize, *sport, in))
        entries(in, [&](SHORT i) {
            return GetSportInfoNewKind(&sport, i) == S_OK ? m_Sports.slots[static_cast<std::size_t>(i)] : nullptr;
        });
    fixed("FOODINFO", kFoodInfoSize, *m_Food.held, in);
    fixed("DATEINFO", kDateInfoSize, *m_Date.held, in);
    fixed("MEALINFO", kMealInfoSize, *m_Meal.held, in);
    return result;
}

} // namespace JXComObj
