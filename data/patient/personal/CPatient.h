#pragma once
// The personal data of one patient (identity and address): held in memory,
// loaded from PATIENT, checked field by field and against every stored
// patient's identity before it is taken, and written back by the patient's
// save (inside the save's transaction, which the caller runs).
#include <cstdint>
#include <memory>

#include "CPatients.h"
#include "PatientRow.h"
#include "VelMetaPatient/PatientInfo.h"

namespace MetaPatient {

class CPatient {
public:
    CPatient();
    ~CPatient();
    CPatient(const CPatient&) = delete;
    CPatient& operator=(const CPatient&) = delete;

    // Loads the patient `id`, or sets the values of a new patient for 0. A
    // patient without a row gives E_MPT_RECORD_NOT_FOUND and the area is
    // left new; a database failure gives E_MPT_DATABASE_ERR, likewise.
    HRESULT Initialize(std::uint32_t id);

    // A copy of the record; every text a new string for the caller.
    HRESULT GetPatientInfo(VELMETAPATIENTLib::_S_PATIENT_INFO* pPatientInfo) const;
    HRESULT IsNewPatient(std::int32_t* pbNew) const;
    // Whether the stored first and last name, date of birth and (when the
    // identity has one) middle initial equal the identity's exactly.
    HRESULT IsThisYou(const VELMETAPATIENTLib::_S_PATIENT_IDENT* pIdent, std::int32_t* pbMatch) const;
    // Validates, then takes the texts and date of birth; on failure nothing changes.
    HRESULT PutPatientInfo(const VELMETAPATIENTLib::_S_PATIENT_INFO* pPatientInfo);
    // Field checks, then (when all pass) the duplicate-identity check.
    HRESULT Validate(const VELMETAPATIENTLib::_S_PATIENT_INFO* pPatientInfo,
                     VELMETAPATIENTLib::_S_PATIENT_INFO_VALIDATION* pValid);
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_PATIENT_INFO_CRITERIA* pCriteria) const;

    // Inserts the row of a new patient (the database gives its id) or updates
    // the row of a saved one; `id` receives the row's id. The area stays new
    // until SetPatientId, which the caller does once the save has committed.
    // A saved patient's row is written only while it still holds what this
    // object loaded: a row changed by another writer since gives the update
    // conflict (platform::db::kErrUpdateConflict) and nothing is written.
    HRESULT Save(std::uint32_t* id);
    // Inside a save's transaction, before any area writes: a saved patient
    // whose row is gone (deleted meanwhile) gives E_MPT_RECORD_NOT_FOUND, so
    // that no area writes rows of a patient that no longer exists.
    HRESULT CheckStillStored() const;
    // The save's transaction committed: the row as written is the row as loaded.
    void Saved() { loaded_ = written_; }
    void SetPatientId(std::uint32_t id);
    std::uint32_t PatientID() const { return id_; }

private:
    void SetNewPatientValues();

    std::uint32_t id_ = 0;
    PatientRow loaded_;  // the row as read at Initialize or written by the last committed save
    PatientRow written_; // the row as the last Save wrote it, until its transaction commits
    VELMETAPATIENTLib::_S_PATIENT_INFO* info_ = nullptr; // from the task allocator
    CPatients patients_;                                 // for the duplicate check
};

} // namespace MetaPatient
