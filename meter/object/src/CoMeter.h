#pragma once
// The meter object: five interfaces over the worker members that make the
// host calls. Every interface method tests its output pointers (E_POINTER,
// nothing logged or changed) and forwards to its member. Created and used on
// the meter connection's worker thread; it starts no threads of its own.
#include "CMeterConfig.h"
#include "CMeterConnection.h"
#include "CMeterData.h"
#include "CMeterReset.h"
#include "CMeterSetup.h"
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
    // ISetup
    HRESULT GetBasalProfiles(_S_BASAL_PROFILE** ppProfiles, std::int16_t* pNumProfiles) override;
    HRESULT GetBGTargets(double* pdHigh, double* pdLow, double* pdHypo) override;
    HRESULT GetDateTime(DATE* pdtDateTime) override;
    HRESULT GetEvents(_E_EVENT** ppEvents, std::int16_t* pNumEvents) override;
    HRESULT GetInsulinStatus(std::int32_t* pbInsulinUser) override;
    HRESULT GetInsulinTypes(_E_INSULIN** ppInsulins, std::int16_t* pNumInsulins) override;
    HRESULT GetTextLanguages(_E_METER_LANGUAGE** ppLangs, std::int16_t* pNumLangs) override;
    HRESULT GetTextMessages(std::uint32_t** ppMsgIds, std::int16_t* pNumMsgs) override;
    HRESULT GetTimeBlocks(_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* pNumBlocks) override;
    HRESULT PutBasalProfiles(_S_BASAL_PROFILE* pBasalProfiles, std::int16_t nNumProfiles,
                             std::int16_t nActiveProfile) override;
    HRESULT PutBGTargets(double dHigh, double dLow, double dHypo) override;
    HRESULT PutDateTime(DATE dtDateTime) override;
    HRESULT PutEvents(_S_EVENT_TEXTS* pEventTexts, std::int16_t nNumEvents) override;
    HRESULT PutInsulinStatus(std::int32_t bInsulinUser) override;
    HRESULT PutInsulinTypes(_E_INSULIN* pInsulins, std::int16_t nNumInsulins) override;
    HRESULT PutLanguage(_E_METER_LANGUAGE eLang) override;
    HRESULT PutMessagesStatus(std::int32_t bMsgsEnabled) override;
    HRESULT PutMeterOptions(_S_METER_OPTIONS* pMeterOpts) override;
    HRESULT PutPumpStatus(std::int32_t bPumpEnabled) override;
    HRESULT PutRegimen(_S_REGIMEN* pRegimen, _S_TIME_BLOCK* pTimeBlks, std::int16_t nNumReg) override;
    HRESULT PutTextLanguages(_E_METER_LANGUAGE* peLangs, std::int16_t nLangs, std::int32_t* pbLangsChanged) override;
    HRESULT PutTextMessages(_S_TIP_MSG_TRANSLATIONS* pMsgTranslations, std::int16_t nNumTips) override;
    HRESULT PutTimeBlocks(_S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks) override;

private:
    CMeterConnection connection_;
    CMeterConfig config_;
    CMeterReset reset_;
    CMeterData data_;
    CMeterSetup setup_{config_};
    bool sharesHost_ = false;
};

} // namespace velmeter
