#pragma once
// The patient's own list of events (IPatientEvents): up to fifteen event
// numbers, in the patient's order, that grids, reports and the meter set-up
// offer for this patient. Checked before they are taken, loaded when the
// patient is opened and written back (every row anew) by the patient's save
// inside its transaction. The events' texts belong to the system's event
// catalogue; only the numbers are kept here.
#include <cstdint>
#include <vector>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CPatientEvents : public CPatientArea {
public:
    static constexpr std::int16_t c_maxEvents = 15;
    using Events = std::vector<VELMETAPATIENTLib::_E_EVENT>;

    // A new patient's fifteen events, in the order they are offered.
    static Events GetDefaultPatientEvents();

    // A copy of the list from the task allocator (the caller frees it); null
    // and 0 for an empty list.
    HRESULT GetEvents(VELMETAPATIENTLib::_E_EVENT** ppeEvents, std::int16_t* pNumEvents) const;
    // Validates, then takes the events in their order; on failure nothing
    // changes. A count of 0 empties the list.
    HRESULT PutEvents(const VELMETAPATIENTLib::_E_EVENT* peEvents, std::int16_t nNumEvents);
    // Range and repeat checks event by event; the first event that fails ends
    // the scan (later entries of pValid stay as they were). E_FAIL for an
    // event outside every range, E_MPT_INVALID_DATA for a repeat.
    HRESULT ValidateEvents(const VELMETAPATIENTLib::_E_EVENT* peEvents, VELMETAPATIENTLib::_E_VALIDATION* pValid,
                           std::int16_t nNumEvents) const;
    // The whole span of event numbers, -33 to 44 (7 and 16 lie inside it but
    // are refused by the validation).
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_EVENT_CRITERIA* pValidCrit) const;

    // The patient's stored events in the order they were written, or the
    // defaults for 0. On failure the list is left empty.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's rows with the list; the caller runs the transaction.
    HRESULT Save(std::uint32_t patientId);

private:
    Events events_;
};

} // namespace MetaPatient
