#pragma once
// The records of one meter download, staged until merged (IMeterData).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"
#include "time/CTimeBlocks.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CDownloadData : public CPendingArea {
public:
    HRESULT Initialize(std::uint32_t patientId, CTimeBlocks*) { return Load(patientId); }
    HRESULT AnyInvalidRecords(std::int32_t*) { return kNotBuilt; }
    HRESULT CancelDownload() { return kNotBuilt; }
    HRESULT DeleteMeterBGMeas(std::uint32_t*, std::int16_t) { return kNotBuilt; }
    HRESULT DeleteMeterParamMeas(std::uint32_t*, std::int16_t) { return kNotBuilt; }
    HRESULT DeleteMeterPumpMeas(std::uint32_t*, std::int16_t) { return kNotBuilt; }
    HRESULT GetBGRecordset(IUnknown**) { return kNotBuilt; }
    HRESULT GetDownloadStats(std::int16_t*, std::int16_t*, std::int16_t*, std::int16_t*, std::int16_t*, std::int16_t*)
    {
        return kNotBuilt;
    }
    HRESULT GetParamRecordset(IUnknown**) { return kNotBuilt; }
    HRESULT GetPumpRecordset(IUnknown**) { return kNotBuilt; }
    HRESULT InitMeterDownload() { return kNotBuilt; }
    HRESULT MergeMeterData(_E_MERGE, std::int32_t*) { return kNotBuilt; }
    HRESULT PutMeterBGMeas(_S_DIARY_DATA*, std::int16_t) { return kNotBuilt; }
    HRESULT PutMeterParamMeas(_S_PARAM_DATA*, std::int16_t) { return kNotBuilt; }
    HRESULT PutMeterPumpMeas(_S_PUMP_DATA*, std::int16_t) { return kNotBuilt; }
    HRESULT UpdateMeterBGRecord(std::uint32_t, _S_DIARY_DATA*) { return kNotBuilt; }
    HRESULT UpdateMeterParamRecord(std::uint32_t, _S_PARAM_DATA*) { return kNotBuilt; }
    HRESULT UpdateMeterPumpRecord(std::uint32_t, _S_PUMP_DATA*) { return kNotBuilt; }
};

} // namespace MetaPatient
