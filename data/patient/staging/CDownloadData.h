#pragma once
// The records of one meter download (IMeterData), staged apart from the
// patient's stored measurements in a diary, a parameter and a pump store:
// counted, reviewed, corrected and deleted there, then merged into the
// stored rows (one call, or two after an overlap question); the merged rows
// join the patient's pending rows, which the patient's save writes. The
// staged records stay until the next download or a cancel.
#include <cstdint>

#include "CPumpData.h"
#include "CStagingStores.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CDownloadData : public CStagingStores {
public:
    CDownloadData();
    ~CDownloadData() override;

    // Binds the staging to a patient, empty.
    HRESULT Initialize(std::uint32_t patientId, CTimeBlocks* timeBlocks, const CPatientInsulins* insulins = nullptr);
    void SetPatientId(std::uint32_t patientId);
    using CStagingStores::SharePendingRows;
    // The same with the patient's pending pump rows.
    void SharePendingRows(const CDiaryData& diary, const CParamData& params, const CPumpData& pump);
    // The save's transaction committed.
    void Saved();

    // IMeterData
    HRESULT AnyInvalidRecords(std::int32_t* pbInvalidRecs);
    HRESULT CancelDownload();
    HRESULT DeleteMeterBGMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs);
    HRESULT DeleteMeterParamMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs);
    HRESULT DeleteMeterPumpMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs);
    HRESULT GetBGRecordset(IUnknown** ppRs);
    HRESULT GetDownloadStats(std::int32_t* pnValidBGRecs, std::int32_t* pnInvalidBGRecs,
                             std::int32_t* pnValidParamRecs, std::int32_t* pnInvalidParamRecs,
                             std::int32_t* pnValidPumpRecs, std::int32_t* pnInvalidPumpRecs);
    HRESULT GetParamRecordset(IUnknown** ppRs);
    HRESULT GetPumpRecordset(IUnknown** ppRs);
    HRESULT InitMeterDownload();
    HRESULT MergeMeterData(_E_MERGE eDataToUse, std::int32_t* pbRecsPerMinuteExceeded);
    HRESULT PutMeterBGMeas(_S_DIARY_DATA* pBGMeas, std::int16_t nNumMeas);
    HRESULT PutMeterParamMeas(_S_PARAM_DATA* pParamMeas, std::int16_t nNumMeas);
    HRESULT PutMeterPumpMeas(_S_PUMP_DATA* pPumpMeas, std::int16_t nNumMeas);
    HRESULT UpdateMeterBGRecord(std::uint32_t nRecordIndex, _S_DIARY_DATA* pBGMeas);
    HRESULT UpdateMeterParamRecord(std::uint32_t nRecordIndex, _S_PARAM_DATA* pParamMeas);
    HRESULT UpdateMeterPumpRecord(std::uint32_t nRecordIndex, _S_PUMP_DATA* pPumpMeas);

private:
    CPumpData pump_;
};

} // namespace MetaPatient
