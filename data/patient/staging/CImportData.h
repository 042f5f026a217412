#pragma once
// The records of one import from an exchange file (IImportData), staged in a
// diary and a parameter store, merged into the patient's stored rows (one
// call, or two after an overlap question); the merged rows join the patient's
// pending rows, which the patient's save writes. The staging empties itself
// only once that save has committed: a failed save keeps the staged records
// and the merged rows, so the caller can retry.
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
    // The save's transaction committed: the merged rows are stored and the
    // staging is emptied.
    void Saved();

    // IImportData
    // Merges every record it can. When that leaves records out (no valid date
    // and time, marked to be skipped, a full minute), the call that ends the
    // merge answers E_MPT_RECORDS_NOT_STORED; the records merged stay pending
    // for the next save all the same.
    HRESULT MergeImportedData(_E_MERGE eDataToUse);
    // The records the last merge left out.
    std::int32_t RecordsNotStored() const { return notStored_; }
    HRESULT PutImportBGMeas(_S_DIARY_DATA* pBGMeas);
    HRESULT PutImportParamMeas(_S_PARAM_DATA* pParamMeas);

private:
    std::int32_t notStored_ = 0;
};

} // namespace MetaPatient
