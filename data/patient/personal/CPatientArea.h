#pragma once
// The common part of a patient area: the internal id of the patient whose
// data it holds (0 for a new patient until its first save).
#include <cstdint>

namespace MetaPatient {

class CPatientArea {
public:
    // A new patient's id, handed out by the patient object after the first save.
    void SetPatientId(std::uint32_t patientId) { patientId_ = patientId; }
    std::uint32_t PatientId() const { return patientId_; }

protected:
    std::uint32_t patientId_ = 0;
};

} // namespace MetaPatient
