/*
 * Checks event numbers against four ranges and carries a patient's list of them between callers,
 * memory and the PATIENT_EVENTS table. PutEvents passes a list through ValidateEvents before it
 * touches events_, and GetEvents hands out a copy, so a caller never holds the member itself. Load
 * fills events_ from the defaults or from the rows sorted by key, and Save deletes the rows and
 * inserts them again in list order, which is what lets that sorting restore the order. Database
 * work runs in lambdas handed to helpers together with the text to log on failure.
 */
#include "CPatientEvents.h"

#include <new>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"
#include "platform/db/RecordBinding.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace ev = VELORVIADATALib;

namespace {

// The event numbers come in four ranges, tried in this order; 7 and 16 lie
// in none of them.
constexpr criteria::Numeric c_eventRanges[] = {
    criteria::Whole(0, 6),
    criteria::Whole(8, 15),
    criteria::Whole(17, 44),
    criteria::Whole(-33, -1),
};
// What GetValidationCriteria reports: the span from the lowest to the highest range.
constexpr criteria::Numeric c_eventSpan = criteria::Whole(-33, 44);

// The verdict of the range that accepts `event`, or of the last range tried.
validation::Code CheckEvent(std::int32_t event)
{
    // For 7 the ranges answer above, below, below, above, and the last answer stands, so a number
    // in a gap reads as above the limit. -34 is below all four. The order of the ranges therefore
    // decides the verdict for refused numbers.
    validation::Code verdict = validation::kValid;
    for (const criteria::Numeric& range : c_eventRanges) {
        verdict =
            validation::CheckNumber(event, range.bApplicable, range.dMinValue, range.dMaxValue, range.dDefaultValue);
        if (verdict == validation::kValid) break;
    }
    return verdict;
}

// Has to run before the list is read or copied: PutEvents sizes its scratch array by the same
// limit.
bool ValidCount(std::int16_t count) { return count >= 0 && count <= CPatientEvents::c_maxEvents; }

// One PATIENT_EVENTS row as bound by column position.
struct EventRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::int16_t event = 0;

    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        // The key is read-only because the database assigns it on insert. The binding refers to
        // this row's members, so the row must outlive its use.
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly).bind(2, patientId).bind(3, event);
        return binding;
    }
};

} // namespace

CPatientEvents::Events CPatientEvents::GetDefaultPatientEvents()
{
    return {ev::EVNT_BEFORE_MEAL,  ev::EVNT_AFTER_MEAL,      ev::EVNT_FASTING,        ev::EVNT_SNACK,
            ev::EVNT_FEEL_HYPO,    ev::EVNT_BEFORE_EXERCISE, ev::EVNT_AFTER_EXERCISE, ev::EVNT_ILLNESS,
            ev::EVNT_INVALID_TEST, ev::EVNT_OTHERS_RESULT,   ev::EVNT_USER_DEFINED,   ev::EVNT_STRESS,
            ev::EVNT_L1_CONTROL,   ev::EVNT_L2_CONTROL,      ev::EVNT_ORAL_MEDICATION};
}

HRESULT CPatientEvents::GetEvents(_E_EVENT** ppeEvents, std::int16_t* pNumEvents) const
{
    if (!ppeEvents || !pNumEvents) return E_POINTER;
    *ppeEvents = nullptr;
    *pNumEvents = 0;
    if (events_.empty()) return S_OK;
    // Memory from the task allocator can be released by a caller in another module with
    // CoTaskMemFree. The outputs are already null and 0, so a failed allocation leaves nothing to
    // free.
    auto* copy = static_cast<_E_EVENT*>(CoTaskMemAlloc(sizeof(_E_EVENT) * events_.size()));
    if (!copy) return LogOutOfMemory("In CPatientEvents::GetEvents()");
    for (std::size_t i = 0; i < events_.size(); ++i) copy[i] = events_[i];
    *ppeEvents = copy;
    *pNumEvents = static_cast<std::int16_t>(events_.size());
    return S_OK;
}

HRESULT CPatientEvents::PutEvents(const _E_EVENT* peEvents, std::int16_t nNumEvents)
{
    if (!ValidCount(nNumEvents)) return E_MPT_INVALID_ARG;
    if (nNumEvents > 0) {
        if (!peEvents) return E_POINTER;
        // PutEvents reports only a result code, so the verdicts for the single entries are dropped
        // here.
        _E_VALIDATION scratch[c_maxEvents]{};
        const HRESULT hr = ValidateEvents(peEvents, scratch, nNumEvents);
        if (FAILED(hr)) return hr;
    }
    try {
        // With a count of 0 the pointer may be null. Null plus 0 is a valid empty range, and the
        // assignment then clears the list.
        events_.assign(peEvents, peEvents + nNumEvents);
    } catch (const std::bad_alloc&) {
        WriteErrorLog("E_OUT_OF_HEAP", "In CPatientEvents::PutEvents()");
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CPatientEvents::ValidateEvents(const _E_EVENT* peEvents, _E_VALIDATION* pValid, std::int16_t nNumEvents) const
{
    if (!ValidCount(nNumEvents)) return E_MPT_INVALID_ARG;
    if (nNumEvents == 0) return S_OK;
    if (!peEvents || !pValid) return E_POINTER;
    // Each event is checked for its range and then against all later ones before the next is
    // looked at. {1, 7, 1} thus ends at the first entry as a repeat, and 7 is never checked.
    for (std::int16_t i = 0; i < nNumEvents; ++i) {
        const validation::Code verdict = CheckEvent(peEvents[i]);
        pValid[i] = static_cast<_E_VALIDATION>(verdict);
        if (verdict != validation::kValid) return E_FAIL;
        for (std::int16_t later = i + 1; later < nNumEvents; ++later)
            if (peEvents[later] == peEvents[i]) return E_MPT_INVALID_DATA;
    }
    return S_OK;
}

HRESULT CPatientEvents::GetValidationCriteria(_S_EVENT_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->intEvent = criteria::As<_S_NUMERIC_DESCR>(c_eventSpan);
    return S_OK;
}

HRESULT CPatientEvents::Load(std::uint32_t patientId)
{
    patientId_ = patientId;
    // Cleared before anything can fail, so an error never leaves the previous patient's events
    // under the new id.
    events_.clear();
    if (patientId == 0) {
        try {
            events_ = GetDefaultPatientEvents();
        } catch (const std::bad_alloc&) {
            return LogOutOfMemory("In CPatientEvents::GetDefaultPatientEvents()");
        }
        return S_OK;
    }
    return StoreWork({"E_MPT_DATABASE_ERR", E_MPT_DATABASE_ERR}, "In CPatientEvents::GetPatientEventsFromDB()",
                     "Error in CPatientEvents::GetPatientEventsFromDB().", [&] {
                         Statement statement = CPatientQueries::SelectByPatient(Table::PATIENT_EVENTS, patientId);
                         statement.sql += " ORDER BY PatientEventsID"; // the patient's order, as written
                         ServerSet set(statement, false);
                         // A stored patient without rows has an empty list. The defaults are only
                         // for id 0, otherwise a list emptied on purpose would come back filled.
                         if (set.Empty()) return S_OK;
                         EventRow row;
                         platform::db::RecordBinding binding = row.Binding();
                         set->bind(binding);
                         // Collected apart, so a failure halfway through the rows does not leave
                         // part of a list in events_.
                         Events read;
                         for (; !set->eof(); set->moveNext()) read.push_back(static_cast<_E_EVENT>(row.event));
                         events_ = std::move(read);
                         return S_OK;
                     });
}

HRESULT CPatientEvents::Save(std::uint32_t patientId)
{
    const HRESULT hr = AreaWork("Error in CPatientEvents::DeleteAllEvents().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::PATIENT_EVENTS, patientId), true);
        return S_OK;
    });
    // A failed delete must stop here, or the new rows would join the old ones. For an empty list
    // the delete was the whole job.
    if (FAILED(hr) || events_.empty()) return hr;
    return AreaWork("Error in CPatientEvents::SavePatientEvents().", [&] {
        ServerSet set(Table::PATIENT_EVENTS);
        EventRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // Rows are added in list order so that their keys rise with it, as the sort in Load
        // expects. They go to the id passed in, which lets a list loaded for id 0 be saved under a
        // new patient's id.
        for (const _E_EVENT event : events_) {
            row.patientId = patientId;
            row.event = static_cast<std::int16_t>(event);
            set->addNew(binding);
        }
        return S_OK;
    });
}

} // namespace MetaPatient
