#pragma once
// The Selection object: up to ten criteria deciding which logbook entries a
// report or list takes, their units, a remembered state and selection files.
// It owns its criteria and the code entries of its event and sport lists.
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

#include "CDateTimeValue.h"
#include "JXComObj/JXComObj.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/storage/StorageReader.h"
#include "platform/storage/StorageWriter.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

struct TaskMemFree {
    void operator()(void* p) const { CoTaskMemFree(p); }
};
template <class T>
using TaskPtr = std::unique_ptr<T, TaskMemFree>;

// The room of a code list: N slots, the last always the end marker.
template <std::size_t N>
struct CodeList {
    std::array<tagCODINGENTRY*, N> slots{};
    std::array<std::unique_ptr<tagCODINGENTRY>, N> owned;
    static constexpr std::size_t kMostEntries = N - 1;
    void Clear()
    {
        slots.fill(nullptr);
        for (auto& e : owned) e.reset();
    }
};

class CSelection : public platform::com::ComObjectRoot, public ISelection {
public:
    static constexpr CLSID Clsid = CLSID_Selection;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CSelection, ISelection>();
    }
    void FinalRelease() { Reset(); }

    HRESULT GetMealInfo(tagMEALINFO** p) override;
    HRESULT SetMealInfo(tagMEALINFO** p) override;
    HRESULT GetDateInfo(tagDATEINFO** p) override;
    HRESULT SetDateInfo(tagDATEINFO** p) override;
    HRESULT GetEventInfo(tagEVENTINFO** p) override;
    HRESULT SetEventInfo(tagEVENTINFO** p) override;
    HRESULT SetFoodInfo(tagFOODINFO** p) override;
    HRESULT GetFoodInfo(tagFOODINFO** p) override;
    HRESULT SetGlucoseInfo(tagGLUCOSEINFO** p) override;
    HRESULT GetGlucoseInfo(tagGLUCOSEINFO** p) override;
    HRESULT SetHypoInfo(tagHYPOINFO** p) override;
    HRESULT GetHypoInfo(tagHYPOINFO** p) override;
    HRESULT SetInsulinInfo(tagINSULININFO** p) override;
    HRESULT GetInsulinInfo(tagINSULININFO** p) override;
    HRESULT SetSportInfo(tagSPORTINFO** p) override;
    HRESULT GetSportInfo(tagSPORTINFO** p) override;
    HRESULT SetTimeInfo(tagTIMEINFO** p) override;
    HRESULT GetTimeInfo(tagTIMEINFO** p) override;
    HRESULT SetWeekdayInfo(tagWEEKDAYINFO** p) override;
    HRESULT GetWeekdayInfo(tagWEEKDAYINFO** p) override;
    HRESULT GetSportInfoNewKind(tagSPORTINFO** pSportinfo, SHORT index) override;
    HRESULT GetEventInfoNewEvent(tagEVENTINFO** pEventinfo, SHORT index) override;
    HRESULT Set(LONG bSet) override;
    HRESULT IsSet() override;
    HRESULT IsStandard(tagLOGBOOKENTRYX* pLogEntry) override;
    HRESULT SaveState() override;
    HRESULT RestoreState() override;
    HRESULT Copy(ISelection* pISelection) override;
    HRESULT GetInfoFlags(USHORT* pwInfoFlags) override;
    HRESULT MatchCriteria(tagLOGBOOKENTRYX* pLogEntry, float fHypo, IPatient* pIPatient) override;
    HRESULT Reset() override;
    HRESULT CheckDefault() override;
    HRESULT SaveSelection(char* pwcsName) override;
    HRESULT LoadSelection(char* pwcsName) override;
    HRESULT SetOptions(ULONG dwFlags) override;

    // The criteria streams into or out of a storage (a selection file's
    // root or a report object's storage). Writing with `all` creates every
    // missing criterion first. Reading starts from defaults; S_FALSE when a
    // list was longer than its room.
    void WriteStreams(platform::storage::StorageWriter& storage, bool all);
    HRESULT ReadStreams(const platform::storage::StorageReader& storage);

private:
    // The ten criteria, each with its saved copy.
    template <class T>
    struct Criterion {
        TaskPtr<T> held;
        std::optional<T> saved;
    };
    template <class T>
    T* Make(Criterion<T>& c, void (*defaults)(T&));
    template <class T>
    HRESULT Take(Criterion<T>& c, T** p);
    template <std::size_t N>
    HRESULT NewEntry(CodeList<N>& list, tagCODINGENTRY**& listPointer, SHORT index);
    template <std::size_t N>
    static void CopyList(CodeList<N>& list, tagCODINGENTRY** from);
    template <class F>
    void ForEachCriterion(F&& f);
    // Creates every criterion without a list that is missing, with its defaults.
    void MakeAllFixed();

    bool MatchesGlucose(const tagLOGBOOKENTRYX& e) const;
    bool MatchesFood(const tagLOGBOOKENTRYX& e) const;
    bool MatchesTime(const tagLOGBOOKENTRYX& e) const;
    bool MatchesMeal(const tagLOGBOOKENTRYX& e, IPatient* patient) const;
    bool MatchesEvents(const tagLOGBOOKENTRYX& e) const;
    bool MatchesWeekday(const tagLOGBOOKENTRYX& e);
    bool MatchesInsulin(const tagLOGBOOKENTRYX& e) const;
    bool MatchesHypo(const tagLOGBOOKENTRYX& e, float fHypo) const;
    bool MatchesSport(const tagLOGBOOKENTRYX& e) const;

    Criterion<tagEVENTINFO> m_Event;
    Criterion<tagWEEKDAYINFO> m_Weekday;
    Criterion<tagTIMEINFO> m_Time;
    Criterion<tagINSULININFO> m_Insulin;
    Criterion<tagHYPOINFO> m_Hypo;
    Criterion<tagGLUCOSEINFO> m_Glucose;
    Criterion<tagSPORTINFO> m_Sport;
    Criterion<tagFOODINFO> m_Food;
    Criterion<tagDATEINFO> m_Date;
    Criterion<tagMEALINFO> m_Meal;
    CodeList<100> m_Events;
    CodeList<50> m_Sports;
    bool m_bSaved = false;
    bool m_bStandard = true;
    bool m_bSet = false;
    bool m_bMmol = false;
    bool m_bCarbUnits = false;
    CDateTimeValue m_DayValue; // the entry date whose weekday is asked
};

} // namespace JXComObj
