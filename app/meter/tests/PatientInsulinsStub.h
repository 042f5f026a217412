/*
 * Answers two questions from values the test sets: GetInsulinsInfo builds its array from the
 * insulins list, and ValidateTesseraMeterInsulins returns meterCheck. Writing and the other
 * validations answer E_NOTIMPL.
 */
#pragma once
// The patient insulins of a test's chosen patient: the insulins it is given
// (each slot numbered from 1) and the answer of the meter insulin check;
// everything else is not there.
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/com/Activation.h"

#include <vector>

namespace meter_testing {

class PatientInsulinsStub : public VELMETAPATIENTLib::IPatientInsulins {
public:
    std::vector<VELORVIADATALib::_E_INSULIN> insulins;
    HRESULT meterCheck = S_OK;

    // The array comes from CoTaskMemAlloc, so the receiver must release it with CoTaskMemFree. An
    // empty list still allocates room for one entry, leaving that entry unset, and reports a count
    // of 0 and a use flag of 0.
    HRESULT GetInsulinsInfo(std::int32_t* uses, VELMETAPATIENTLib::_S_PATIENT_INSULIN** out, std::int16_t* n) override
    {
        *uses = insulins.empty() ? 0 : 1;
        *out = static_cast<VELMETAPATIENTLib::_S_PATIENT_INSULIN*>(
            CoTaskMemAlloc(std::max<std::size_t>(1, insulins.size()) * sizeof(VELMETAPATIENTLib::_S_PATIENT_INSULIN)));
        // Slots follow list order: two insulins get numbers 1 and 2, each with a null last member.
        for (std::size_t i = 0; i < insulins.size(); ++i) (*out)[i] = {std::int16_t(i + 1), insulins[i], nullptr};
        *n = std::int16_t(insulins.size());
        return S_OK;
    }
    HRESULT PutInsulinsInfo(std::int32_t, VELMETAPATIENTLib::_S_PATIENT_INSULIN*, std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT ValidateInsulinsInfo(VELMETAPATIENTLib::_S_PATIENT_INSULIN*,
                                 VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION*, std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT ValidateInsulinsUIInfo(VELMETAPATIENTLib::_S_PATIENT_INSULIN*,
                                   VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION*, std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_PATIENT_INSULIN_CRITERIA*) override { return E_NOTIMPL; }
    HRESULT ValidateTesseraMeterInsulins() override { return meterCheck; }

protected:
    // Protected and not virtual, so a test needs a derived class, and nobody can delete the object
    // through this type.
    ~PatientInsulinsStub() = default;
};

} // namespace meter_testing
