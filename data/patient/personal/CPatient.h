#pragma once
// The personal data of one patient (identity and address): held in memory,
// loaded from PATIENT, checked field by field and against every stored
// patient's identity before it is taken, and written back by the patient's
// save (inside the save's transaction, which the caller runs).
#include <cstdint>
#include <memory>

#include "CPatients.h"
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
    HRESULT Save(std::uint32_t* id);
    void SetPatientId(std::uint32_t id);
    std::uint32_t PatientID() const { return id_; }

private:
    void SetNewPatientValues();

    std::uint32_t id_ = 0;
    VELMETAPATIENTLib::_S_PATIENT_INFO* info_ = nullptr; // from the task allocator
    CPatients patients_;                                 // for the duplicate check
};

} // namespace MetaPatient
