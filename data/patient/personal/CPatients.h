#pragma once
// The patient list (the work behind CoAllPatients): how many patients there
// are, all of them, one of them, those matching an identity, and deleting a
// patient with every row the store holds for him or her. Its failures are
// the system data store's codes (0xCFDF...), which callers test as they are.
#include <cstdint>
#include <vector>

#include "PatientRow.h"
#include "VelMetaPatient/PatientInfo.h"

namespace MetaPatient {

class CPatients {
public:
    // Removes the patient's rows from every per-patient table and the PATIENT
    // row, all in one transaction: either all go or none.
    HRESULT DeletePatient(std::uint32_t orvyPatientID);
    // Patients whose given identity parts equal the stored ones (as the
    // database compares names); no match is S_OK with a null array and 0.
    HRESULT FindPatientMatch(const VELMETAPATIENTLib::_S_PATIENT_IDENT* pPatientIdent,
                             VELMETAPATIENTLib::_S_PATIENT_INFO** ppPatientInfo, std::int16_t* pNumMatches);
    // Every patient, in the order the database keeps them.
    HRESULT GetAllPatientsInfo(VELMETAPATIENTLib::_S_PATIENT_INFO** ppPatientInfo, std::int16_t* pNumPatients);
    // A count past what the 16-bit output holds is an error, never wrapped.
    HRESULT GetNumPatients(std::int16_t* pNumPatients);
    // Fills the record of the patient its orvyPatientID names (its old texts
    // are freed); an id without a row leaves it as it was.
    HRESULT GetPatientInfo(VELMETAPATIENTLib::_S_PATIENT_INFO* pPatientInfo);

    // The matching rows themselves, for the personal data's duplicate check.
    HRESULT FindMatches(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident, std::vector<PatientRow>& matches);
};

} // namespace MetaPatient
