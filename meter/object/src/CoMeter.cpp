#include "CoMeter.h"

#include "SharedHost.h"

namespace velmeter {

HRESULT CoMeter::FinalConstruct()
{
    if (FAILED(AcquireSharedCom32())) return E_MTR_NO_COM32;
    sharesHost_ = true;
    return S_OK;
}

void CoMeter::FinalRelease()
{
    if (!sharesHost_) return;
    sharesHost_ = false;
    ReleaseSharedCom32([this] { connection_.Disconnect(); });
}

HRESULT CoMeter::Connect(std::int16_t* pPort, std::int32_t* pPortChanged)
{
    if (!pPort || !pPortChanged) return E_POINTER;
    return connection_.Connect(pPort, pPortChanged);
}

HRESULT CoMeter::Disconnect() { return connection_.Disconnect(); }

HRESULT CoMeter::GetMeterIdent(BSTR* ppszModel, BSTR* ppszSerialNo)
{
    if (!ppszModel || !ppszSerialNo) return E_POINTER;
    return config_.GetMeterIdent(ppszModel, ppszSerialNo);
}

HRESULT CoMeter::GetBGMeas(_S_DIARY_DATA** ppBGMeas, std::int16_t* pNumMeas, double dCarbConv)
{
    if (!ppBGMeas || !pNumMeas) return E_POINTER;
    return data_.GetBGMeas(ppBGMeas, pNumMeas, dCarbConv);
}

HRESULT CoMeter::GetParamMeas(_E_MEAS_PARAM eParam, _S_PARAM_DATA** ppParamMeas, std::int16_t* pNumMeas)
{
    if (!ppParamMeas || !pNumMeas) return E_POINTER;
    return data_.GetParamMeas(eParam, ppParamMeas, pNumMeas);
}

HRESULT CoMeter::GetPumpMeas(_E_PUMP_DATA ePumpData, _S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas)
{
    if (!ppPumpMeas || !pNumMeas) return E_POINTER;
    return data_.GetPumpMeas(ePumpData, ppPumpMeas, pNumMeas);
}

HRESULT CoMeter::ClearMemory() { return reset_.ClearMemory(); }

} // namespace velmeter
