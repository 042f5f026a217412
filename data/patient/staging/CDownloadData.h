#pragma once
// The records of one meter download (IMeterData), staged apart from the
// patient's stored measurements in a diary, a parameter and a pump store:
// counted, reviewed, corrected and deleted there, then merged into the
// stored rows (one call, or two after an overlap question) and written by
// the patient's save. The staged records stay until the next download or a
// cancel; the merged rows are dropped once a save has stored them.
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
    // Writes the merged rows of the diary, parameter and pump stores inside
    // the patient's save transaction, stopping at the first failure.
    HRESULT Save(std::uint32_t patientId);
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
