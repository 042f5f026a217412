/*
 * Declares the abstract interfaces through which a client drives the meter object. The client
 * creates the object, connects through IConnection and then asks the same object for the other
 * interfaces it needs. Slot order, parameter types and interface identifiers form the binary
 * contract, so inserting or reordering a method breaks clients already built against it.
 */
#pragma once
// The five interfaces of CoMeter. All derive from IUnknown; arrays are
// allocated with the task allocator and freed by the caller, strings are
// BSTRs the caller frees. Methods are in slot order.
#include <cstdint>

#include "VelMeter/MeterTypes.h"
#include "platform/com/Unknown.h"

namespace VELMETERLib {

// The port goes in and out by pointer: with 1 asked and the meter found on 3, *pPort becomes 3 and
// *pPortChanged 1.
struct IConnection : IUnknown {
    BEACON_INTERFACE_ID("{6C016880-21BE-11D4-9E2E-00E029102EFB}")
    // Finds the meter on *pPort or, failing that, on another existing port 1
    // to 4; *pPortChanged is 1 when it answered elsewhere.
    virtual HRESULT Connect(std::int16_t* pPort, std::int32_t* pPortChanged) = 0;
    // CMeterConnection answers S_OK without calling the host when the meter is already offline.
    virtual HRESULT Disconnect() = 0;

protected:
    // Protected, so delete through an interface pointer does not compile and clients end their use
    // with Release. Non-virtual, so it takes no slot in the method table.
    ~IConnection() = default;
};

struct IAboutMeter : IUnknown {
    BEACON_INTERFACE_ID("{EA61F7B0-21BF-11D4-9E2E-00E029102EFB}")
    virtual HRESULT GetMeterIdent(BSTR* ppszModel, BSTR* ppszSerialNo) = 0;

protected:
    ~IAboutMeter() = default;
};

struct ISetup : IUnknown {
    BEACON_INTERFACE_ID("{94BECA20-21C0-11D4-9E2E-00E029102EFB}")
    virtual HRESULT GetBasalProfiles(_S_BASAL_PROFILE** ppBasalProfiles, std::int16_t* pNumProfiles) = 0;
    virtual HRESULT GetBGTargets(double* pdHigh, double* pdLow, double* pdHypo) = 0;
    // A DATE counts days from 30 December 1899, with the time as the fraction: 1.5 is noon on 31
    // December 1899.
    virtual HRESULT GetDateTime(DATE* pdtDateTime) = 0;
    virtual HRESULT GetEvents(_E_EVENT** ppEventIDs, std::int16_t* pNumEvents) = 0;
    virtual HRESULT GetInsulinStatus(std::int32_t* pbInsulinStatus) = 0;
    virtual HRESULT GetInsulinTypes(_E_INSULIN** ppInsulin, std::int16_t* pNumIns) = 0;
    virtual HRESULT GetTextLanguages(_E_METER_LANGUAGE** ppLangs, std::int16_t* pNumLangs) = 0;
    virtual HRESULT GetTextMessages(std::uint32_t** ppMsgIDs, std::int16_t* pNumMsgs) = 0;
    // Start times are clock times only, so a block starting at 06:00 has dtStartTime 0.25.
    virtual HRESULT GetTimeBlocks(_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* pNumBlks) = 0;
    virtual HRESULT PutBasalProfiles(_S_BASAL_PROFILE* pBasalProfiles, std::int16_t nNumProfiles,
                                     std::int16_t nActiveProfile) = 0;
    virtual HRESULT PutBGTargets(double dHigh, double dLow, double dHypo) = 0;
    virtual HRESULT PutDateTime(DATE dtDateTime) = 0;
    virtual HRESULT PutEvents(_S_EVENT_TEXTS* pEventTexts, std::int16_t nNumEvents) = 0;
    virtual HRESULT PutInsulinStatus(std::int32_t bInsulinUser) = 0;
    virtual HRESULT PutInsulinTypes(_E_INSULIN* pInsulins, std::int16_t nNumInsulins) = 0;
    virtual HRESULT PutLanguage(_E_METER_LANGUAGE eLang) = 0;
    virtual HRESULT PutMessagesStatus(std::int32_t bMsgsEnabled) = 0;
    virtual HRESULT PutMeterOptions(_S_METER_OPTIONS* pMeterOpts) = 0;
    virtual HRESULT PutPumpStatus(std::int32_t bPumpEnabled) = 0;
    virtual HRESULT PutRegimen(_S_REGIMEN* pRegimen, _S_TIME_BLOCK* pTimeBlks, std::int16_t nNumReg) = 0;
    virtual HRESULT PutTextLanguages(_E_METER_LANGUAGE* peLangs, std::int16_t nLangs,
                                     std::int32_t* pbLangsChanged) = 0;
    virtual HRESULT PutTextMessages(_S_TIP_MSG_TRANSLATIONS* pMsgTranslations, std::int16_t nNumTips) = 0;
    virtual HRESULT PutTimeBlocks(_S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks) = 0;

protected:
    ~ISetup() = default;
};

// Counts are signed 16-bit, so one call can report at most 32,767 records. With dCarbConv 12.0, 3
// units on the meter stand for 36 grams.
struct IDownload : IUnknown {
    BEACON_INTERFACE_ID("{AA01CC00-21C0-11D4-9E2E-00E029102EFB}")
    // dCarbConv: grams of carbohydrate per unit the meter counts in.
    virtual HRESULT GetBGMeas(_S_DIARY_DATA** ppBGMeas, std::int16_t* pNumMeas, double dCarbConv) = 0;
    virtual HRESULT GetParamMeas(_E_MEAS_PARAM eParam, _S_PARAM_DATA** ppParamMeas, std::int16_t* pNumMeas) = 0;
    // dtDuration in a record is a fraction of a day: 1 hour 30 minutes is 0.0625.
    virtual HRESULT GetPumpMeas(_E_PUMP_DATA ePumpData, _S_PUMP_DATA** ppPumpMeas, std::int16_t* pNumMeas) = 0;

protected:
    ~IDownload() = default;
};

struct IReset : IUnknown {
    BEACON_INTERFACE_ID("{D952DB50-21C0-11D4-9E2E-00E029102EFB}")
    virtual HRESULT ClearMemory() = 0;

protected:
    ~IReset() = default;
};

} // namespace VELMETERLib
