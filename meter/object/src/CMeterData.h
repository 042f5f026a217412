#pragma once
// Downloads: blood-glucose results, ketone and HbA1c results, boluses,
// temporary basal rates and square-wave boluses. Each asks the host for one
// kind of data, fetches the records one by one and converts them into an
// array in task memory that the caller frees.
#include <cstdint>

#include "VelMeter/MeterTypes.h"
#include "platform/com/HResult.h"

namespace velmeter {

using namespace VELMETERLib;

class CMeterData {
public:
    // dCarbConv: grams per unit the meter counts carbohydrates in, handed to
    // the host as its (16-bit, whole) meal factor after adding 0.1.
    HRESULT GetBGMeas(_S_DIARY_DATA** ppBGMeas, std::int16_t* pNumMeas, double dCarbConv);
    HRESULT GetParamMeas(_E_MEAS_PARAM eParam, _S_PARAM_DATA** ppParamMeas, std::int16_t* pNumMeas);
    // S_OK when the meter stores `eParam` (ketones or HbA1c), else S_MTR_NOT_SUPPORTED.
    HRESULT IsParamSupported(_E_MEAS_PARAM eParam);
    HRESULT GetPumpMeas(_E_PUMP_DATA ePumpData, _S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas);

private:
    HRESULT GetBolusMeas(_S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas);
    HRESULT GetTempBasalMeas(_S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas);
    HRESULT GetSqWaveBolusMeas(_S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas);
};

} // namespace velmeter
