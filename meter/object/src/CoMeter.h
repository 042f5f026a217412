#pragma once
// The meter object: five interfaces over the worker members that make the
// host calls. Every interface method tests its output pointers (E_POINTER,
// nothing logged or changed) and forwards to its member. Created and used on
// the meter connection's worker thread; it starts no threads of its own.
#include "CMeterConfig.h"
#include "CMeterConnection.h"
#include "CMeterData.h"
#include "CMeterReset.h"
#include "VelMeter/VelMeter.h"
#include "platform/com/ComObject.h"

namespace velmeter {

class CoMeter : public platform::com::ComObjectRoot,
                public IConnection,
                public IAboutMeter,
                public ISetup,
                public IDownload,
                public IReset {
public:
    static constexpr CLSID Clsid = CLSID_CoMeter;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoMeter, IConnection, IAboutMeter, ISetup, IDownload, IReset>();
    }
    // Registrar script 102 of the module.
    static HRESULT UpdateRegistry(bool registering);

    // Shares the process's driver host, creating it for the first object;
    // E_MTR_NO_COM32 when it cannot be created.
    HRESULT FinalConstruct();
    // The last object signs an online meter off and releases the host.
    void FinalRelease();

    // IConnection
    HRESULT Connect(std::int16_t* pPort, std::int32_t* pPortChanged) override;
    HRESULT Disconnect() override;
    // IAboutMeter
    HRESULT GetMeterIdent(BSTR* ppszModel, BSTR* ppszSerialNo) override;
    // IDownload
    HRESULT GetBGMeas(_S_DIARY_DATA** ppBGMeas, std::int16_t* pNumMeas, double dCarbConv) override;
    HRESULT GetParamMeas(_E_MEAS_PARAM eParam, _S_PARAM_DATA** ppParamMeas, std::int16_t* pNumMeas) override;
    HRESULT GetPumpMeas(_E_PUMP_DATA ePumpData, _S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas) override;
    // IReset
    HRESULT ClearMemory() override;
    // ISetup: reading and writing the meter's set-up is not offered yet.
    HRESULT GetBasalProfiles(_S_BASAL_PROFILE**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetBGTargets(double*, double*, double*) override { return E_NOTIMPL; }
    HRESULT GetDateTime(DATE*) override { return E_NOTIMPL; }
    HRESULT GetEvents(_E_EVENT**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetInsulinStatus(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetInsulinTypes(_E_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTextLanguages(_E_METER_LANGUAGE**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTextMessages(std::uint32_t**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTimeBlocks(_S_TIME_BLOCK**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT PutBasalProfiles(_S_BASAL_PROFILE*, std::int16_t, std::int16_t) override { return E_NOTIMPL; }
    HRESULT PutBGTargets(double, double, double) override { return E_NOTIMPL; }
    HRESULT PutDateTime(DATE) override { return E_NOTIMPL; }
    HRESULT PutEvents(_S_EVENT_TEXTS*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT PutInsulinStatus(std::int32_t) override { return E_NOTIMPL; }
    HRESULT PutInsulinTypes(_E_INSULIN*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT PutLanguage(_E_METER_LANGUAGE) override { return E_NOTIMPL; }
    HRESULT PutMessagesStatus(std::int32_t) override { return E_NOTIMPL; }
    HRESULT PutMeterOptions(_S_METER_OPTIONS*) override { return E_NOTIMPL; }
    HRESULT PutPumpStatus(std::int32_t) override { return E_NOTIMPL; }
    HRESULT PutRegimen(_S_REGIMEN*, _S_TIME_BLOCK*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT PutTextLanguages(_E_METER_LANGUAGE*, std::int16_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutTextMessages(_S_TIP_MSG_TRANSLATIONS*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT PutTimeBlocks(_S_TIME_BLOCK*, std::int16_t) override { return E_NOTIMPL; }

private:
    CMeterConnection connection_;
    CMeterConfig config_;
    CMeterReset reset_;
    CMeterData data_;
    bool sharesHost_ = false;
};

} // namespace velmeter
