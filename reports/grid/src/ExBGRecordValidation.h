#pragma once
// A diary record the patient store refused: its validation record, one
// result per field, for the record dialog to say which field is wrong.
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelReport/ExReport.h"

class ExBGRecordValidation : public ExReport {
public:
    // The store's code for a record that failed its checks.
    static constexpr HRESULT E_RECORD_INVALID = MakeHResult(0xCFCF000Bu);

    explicit ExBGRecordValidation(const VELMETAPATIENTLib::_S_DIARY_DATA_VALIDATION& validation)
        : ExReport(E_RECORD_INVALID), validation_(validation)
    {
    }
    ~ExBGRecordValidation() override;
    const VELMETAPATIENTLib::_S_DIARY_DATA_VALIDATION& Validation() const { return validation_; }

private:
    VELMETAPATIENTLib::_S_DIARY_DATA_VALIDATION validation_;
};
