/*
 * Stages imported diary and parameter records one at a time, then merges the diary before the
 * parameters and counts what stays out. Initialize has to come first, and Saved belongs after a
 * committed save because it empties both stores. The left-out count is carried across both calls
 * of a merge that stops at an overlap.
 */
#include "CImportData.h"

#include <string>

#include "common/errorlog/ErrorLog.h"

namespace MetaPatient {

CImportData::CImportData() = default;

CImportData::~CImportData() = default;

HRESULT CImportData::Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, const CPatientInsulins* insulins)
{
    // Checked before anything changes, so a refused call leaves the staging as it was.
    if (!timeBlocks) return E_POINTER;
    diary_.StageFromFile();
    return InitializeStores(patientId, timeBlocks, insulins);
}

void CImportData::SetPatientId(std::uint32_t patientId) { SetStoresPatientId(patientId); }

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
    // Only this first pass resets the count; the call with the user's decision adds to it.
    if (eDataToUse == MERGE_UNKNOWN) {
        // A first pass sees every staged record: those the merge leaves out are counted here.
        notStored_ = 0;
        std::int32_t diaryLeftOut = 0, paramsLeftOut = 0;
        HRESULT hr = diary_.CountLeftOut(&diaryLeftOut);
        if (SUCCEEDED(hr)) hr = params_.CountLeftOut(&paramsLeftOut);
        if (FAILED(hr)) return hr;
        notStored_ = diaryLeftOut + paramsLeftOut;
    }
    std::int32_t exceeded = 0;
    HRESULT hr = MergeInto(diary_, eDataToUse, &exceeded, &notStored_);
    // Returns before the count is reported; the call that ends the merge reports it.
    if (hr == E_MPT_MERGE_OVERLAP) return AfterOverlap(eDataToUse, &exceeded, &notStored_, params_);
    if (SUCCEEDED(hr)) hr = MergeInto(params_, eDataToUse, &exceeded, &notStored_);
    if (FAILED(hr)) return hr;
    if (notStored_ == 0) return hr;
    const std::string message =
        std::to_string(notStored_) + " imported record(s) not stored in CImportData::MergeImportedData().";
    WriteErrorLog("E_MPT_RECORDS_NOT_STORED", message.c_str());
    return E_MPT_RECORDS_NOT_STORED;
}

HRESULT CImportData::PutImportBGMeas(_S_DIARY_DATA* pBGMeas) { return diary_.PutRecords(pBGMeas, 1); }

HRESULT CImportData::PutImportParamMeas(_S_PARAM_DATA* pParamMeas) { return params_.PutRecords(pParamMeas, 1); }

} // namespace MetaPatient
