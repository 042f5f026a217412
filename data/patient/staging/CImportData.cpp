#include "CImportData.h"

namespace MetaPatient {

CImportData::CImportData() = default;

CImportData::~CImportData() = default;

HRESULT CImportData::Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, const CPatientInsulins* insulins)
{
    if (!timeBlocks) return E_POINTER;
    return InitializeStores(patientId, timeBlocks, insulins);
}

void CImportData::SetPatientId(std::uint32_t patientId) { SetStoresPatientId(patientId); }

HRESULT CImportData::Save(std::uint32_t patientId)
{
    const HRESULT hr = diary_.Save(patientId, false);
    return FAILED(hr) ? hr : params_.Save(patientId, false);
}

void CImportData::Saved()
{
    diary_.MergeSaved();
    params_.MergeSaved();
    // Emptying cannot lose anything now; a failure leaves staged records a
    // later merge would find stored already.
    (void)diary_.ClearAllData();
    (void)params_.ClearAllData();
}

HRESULT CImportData::MergeImportedData(_E_MERGE eDataToUse)
{
    std::int32_t exceeded = 0;
    const HRESULT hr = MergeInto(diary_, eDataToUse, &exceeded);
    if (hr == E_MPT_MERGE_OVERLAP) return AfterOverlap(eDataToUse, &exceeded, params_);
    if (FAILED(hr)) return hr;
    return MergeInto(params_, eDataToUse, &exceeded);
}

HRESULT CImportData::PutImportBGMeas(_S_DIARY_DATA* pBGMeas) { return diary_.PutRecords(pBGMeas, 1); }

HRESULT CImportData::PutImportParamMeas(_S_PARAM_DATA* pParamMeas) { return params_.PutRecords(pParamMeas, 1); }

} // namespace MetaPatient
