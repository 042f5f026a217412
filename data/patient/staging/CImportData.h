#pragma once
// The records of one import from an exchange file (IImportData), staged in a
// diary and a parameter store, merged into the patient's stored rows (one
// call, or two after an overlap question) and written by the patient's save.
// The staging empties itself only once that save has committed: a failed
// save keeps the staged records and the merged rows, so the caller can retry.
#include <cstdint>

#include "CStagingStores.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CImportData : public CStagingStores {
public:
    CImportData();
    ~CImportData() override;

    // Binds the staging to a patient, empty; E_POINTER without time blocks.
    HRESULT Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, const CPatientInsulins* insulins = nullptr);
    void SetPatientId(std::uint32_t patientId);
    // Writes the merged rows of the diary and the parameter store inside the
    // patient's save transaction, stopping at the first failure.
    HRESULT Save(std::uint32_t patientId);
    // The save's transaction committed: the merged rows are stored and the
    // staging is emptied.
    void Saved();

    // IImportData
    // The records per minute a merge refuses are not told: they are not stored.
    HRESULT MergeImportedData(_E_MERGE eDataToUse);
    HRESULT PutImportBGMeas(_S_DIARY_DATA* pBGMeas);
    HRESULT PutImportParamMeas(_S_PARAM_DATA* pParamMeas);
};

} // namespace MetaPatient
