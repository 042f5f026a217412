/*
 * Keeps downloaded meter readings staged in three stores, diary, parameter and pump, until they
 * are merged or cleared. Set-up, patient changes and the sharing of pending rows go first through
 * the CStagingStores helpers for the first two stores, then to pump_ directly. Put, delete and
 * record-set calls pass through small templates that are the same for each store, while
 * statistics, clearing and merging visit the stores in the fixed order diary, parameters, pump and
 * stop early on failure. Initialize must succeed for the stores to be fully set up.
 */
#include "CDownloadData.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/db/DbInterfaces.h"

namespace MetaPatient {

namespace {

// A staged set handed out as a record-set object.
HRESULT HandOut(HRESULT cloned, std::shared_ptr<platform::db::Recordset> clone, IUnknown** ppRs)
{
    // Checked only after StagedSet has asked for the clone, so a null ppRs yields E_POINTER even
    // when cloning failed too.
    if (!ppRs) return E_POINTER;
    *ppRs = nullptr;
    if (FAILED(cloned)) return cloned;
    platform::db::IDbRecordset* object = nullptr;
    const HRESULT hr = platform::db::createRecordsetObject(std::move(clone), &object);
    // The caller's pointer is set only on success and stays null on every failure. No reference is
    // added here.
    if (SUCCEEDED(hr)) *ppRs = object;
    return hr;
}

template <class Store>
HRESULT StagedSet(Store& store, IUnknown** ppRs)
{
    std::shared_ptr<platform::db::Recordset> clone;
    const HRESULT hr = store.GetCurrentRecordsetClone(clone);
    return HandOut(hr, std::move(clone), ppRs);
}

// The count is signed, so 0 and negative values such as -1 are turned away before the store is
// touched. The array pointer goes on as given.
template <class Store>
HRESULT DeleteStaged(Store& store, std::uint32_t* indexes, std::int16_t count)
{
    if (count < 1) return E_MPT_INVALID_ARG;
    return store.DeleteRecords(indexes, count);
}

template <class Store, class Record>
HRESULT PutStaged(Store& store, Record* records, std::int16_t count)
{
    if (count < 1) return E_MPT_INVALID_ARG;
    return store.PutRecords(records, count);
}

} // namespace

CDownloadData::CDownloadData() : pump_(CCommonDatabase::kClientSide, CCommonDatabase::kClientSide) {}

CDownloadData::~CDownloadData() = default;

HRESULT CDownloadData::Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, const CPatientInsulins* insulins)
{
    // The pump store is initialised only once the other two have succeeded; a failure here returns
    // with pump_ not yet set up.
    const HRESULT hr = InitializeStores(patientId, timeBlocks, insulins);
    return FAILED(hr) ? hr : pump_.Initialize(patientId, nullptr, CCommonMeas::kSortNone);
}

void CDownloadData::SetPatientId(std::uint32_t patientId)
{
    SetStoresPatientId(patientId);
    pump_.SetPatientId(patientId);
}

void CDownloadData::SharePendingRows(const CDiaryData& diary, const CParamData& params, const CPumpData& pump)
{
    // The qualified name is needed because this class's own SharePendingRows hides the one in
    // CStagingStores.
    CStagingStores::SharePendingRows(diary, params);
    pump_.SharePendingRows(pump.PendingRows());
}

void CDownloadData::Saved()
{
    diary_.MergeSaved();
    params_.MergeSaved();
    pump_.MergeSaved();
}

// Answers yes or no, so it stops at the first store with an invalid record. With 0 invalid diary
// rows and 2 invalid parameter rows, the pump store is not asked and the flag becomes 1. If a call
// fails, the flag stays 0 and only the returned code tells that the answer is unknown.
HRESULT CDownloadData::AnyInvalidRecords(std::int32_t* pbInvalidRecs)
{
    *pbInvalidRecs = 0;
    std::int32_t valid = 0, invalid = 0;
    HRESULT hr = diary_.GetRecordStats(&valid, &invalid);
    if (SUCCEEDED(hr) && invalid == 0) hr = params_.GetRecordStats(&valid, &invalid);
    if (SUCCEEDED(hr) && invalid == 0) hr = pump_.GetRecordStats(&valid, &invalid);
    if (SUCCEEDED(hr) && invalid > 0) *pbInvalidRecs = 1;
    return hr;
}

// Stops at the first failure, so the stores after the failing one keep their staged rows.
HRESULT CDownloadData::CancelDownload()
{
    HRESULT hr = diary_.ClearAllData();
    if (SUCCEEDED(hr)) hr = params_.ClearAllData();
    if (SUCCEEDED(hr)) hr = pump_.ClearAllData();
    return hr;
}

// A new download starts from the same cleared state that a cancel leaves.
HRESULT CDownloadData::InitMeterDownload() { return CancelDownload(); }

HRESULT CDownloadData::DeleteMeterBGMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs)
{
    return DeleteStaged(diary_, pRecIndexes, nNumRecs);
}

HRESULT CDownloadData::DeleteMeterParamMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs)
{
    return DeleteStaged(params_, pRecIndexes, nNumRecs);
}

HRESULT CDownloadData::DeleteMeterPumpMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs)
{
    return DeleteStaged(pump_, pRecIndexes, nNumRecs);
}

HRESULT CDownloadData::GetBGRecordset(IUnknown** ppRs) { return StagedSet(diary_, ppRs); }

HRESULT CDownloadData::GetParamRecordset(IUnknown** ppRs) { return StagedSet(params_, ppRs); }

HRESULT CDownloadData::GetPumpRecordset(IUnknown** ppRs) { return StagedSet(pump_, ppRs); }

HRESULT CDownloadData::GetDownloadStats(std::int32_t* pnValidBGRecs, std::int32_t* pnInvalidBGRecs,
                                        std::int32_t* pnValidParamRecs, std::int32_t* pnInvalidParamRecs,
                                        std::int32_t* pnValidPumpRecs, std::int32_t* pnInvalidPumpRecs)
{
    // Zeroed up front so that counts of stores not reached after a failure read 0. All six
    // pointers are written unconditionally and must be valid.
    for (std::int32_t* count :
         {pnValidBGRecs, pnInvalidBGRecs, pnValidParamRecs, pnInvalidParamRecs, pnValidPumpRecs, pnInvalidPumpRecs})
        *count = 0;
    HRESULT hr = diary_.GetRecordStats(pnValidBGRecs, pnInvalidBGRecs);
    if (SUCCEEDED(hr)) hr = params_.GetRecordStats(pnValidParamRecs, pnInvalidParamRecs);
    if (SUCCEEDED(hr)) hr = pump_.GetRecordStats(pnValidPumpRecs, pnInvalidPumpRecs);
    return hr;
}

HRESULT CDownloadData::MergeMeterData(_E_MERGE eDataToUse, std::int32_t* pbRecsPerMinuteExceeded)
{
    *pbRecsPerMinuteExceeded = 0;
    HRESULT hr = MergeInto(diary_, eDataToUse, pbRecsPerMinuteExceeded);
    // Overlap is tested before the general failure check because it takes its own path:
    // AfterOverlap receives the stores not yet merged, here parameters and pump. Other failures
    // return at once, leaving the later stores unmerged.
    if (hr == E_MPT_MERGE_OVERLAP) return AfterOverlap(eDataToUse, pbRecsPerMinuteExceeded, nullptr, params_, pump_);
    if (FAILED(hr)) return hr;
    hr = MergeInto(params_, eDataToUse, pbRecsPerMinuteExceeded);
    if (hr == E_MPT_MERGE_OVERLAP) return AfterOverlap(eDataToUse, pbRecsPerMinuteExceeded, nullptr, pump_);
    if (FAILED(hr)) return hr;
    // No store follows the pump, so an overlap here is returned directly like any other result.
    return MergeInto(pump_, eDataToUse, pbRecsPerMinuteExceeded);
}

HRESULT CDownloadData::PutMeterBGMeas(_S_DIARY_DATA* pBGMeas, std::int16_t nNumMeas)
{
    return PutStaged(diary_, pBGMeas, nNumMeas);
}

HRESULT CDownloadData::PutMeterParamMeas(_S_PARAM_DATA* pParamMeas, std::int16_t nNumMeas)
{
    return PutStaged(params_, pParamMeas, nNumMeas);
}

HRESULT CDownloadData::PutMeterPumpMeas(_S_PUMP_DATA* pPumpMeas, std::int16_t nNumMeas)
{
    return PutStaged(pump_, pPumpMeas, nNumMeas);
}

// The index and record reach the store unchecked, unlike the count in the put and delete calls.
HRESULT CDownloadData::UpdateMeterBGRecord(std::uint32_t nRecordIndex, _S_DIARY_DATA* pBGMeas)
{
    return diary_.UpdateMeterRecord(nRecordIndex, pBGMeas);
}

HRESULT CDownloadData::UpdateMeterParamRecord(std::uint32_t nRecordIndex, _S_PARAM_DATA* pParamMeas)
{
    return params_.UpdateMeterRecord(nRecordIndex, pParamMeas);
}

HRESULT CDownloadData::UpdateMeterPumpRecord(std::uint32_t nRecordIndex, _S_PUMP_DATA* pPumpMeas)
{
    return pump_.UpdateMeterRecord(nRecordIndex, pPumpMeas);
}

} // namespace MetaPatient
