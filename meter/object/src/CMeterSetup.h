#pragma once
// The meter's set-up: reading its pump profiles, targets, date and time,
// events, insulin settings, text languages and time blocks, and writing its
// single settings and options. Each operation asks the driver host for set-up
// items and turns the host's texts into the patient store's records, or the
// records into the host's texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CMeterConfig.h"
#include "VelCom32/VelCom32.h"
#include "VelMeter/MeterTypes.h"
#include "platform/com/HResult.h"

namespace velmeter {

using namespace VELMETERLib;

class CMeterSetup {
public:
    explicit CMeterSetup(CMeterConfig& config) : config_(config) {}

    // Reading.
    HRESULT GetBasalProfiles(_S_BASAL_PROFILE** ppProfiles, std::int16_t* pNumProfiles);
    HRESULT GetBGTargets(double* pdHigh, double* pdLow, double* pdHypo);
    HRESULT GetDateTime(DATE* pdtDateTime);
    HRESULT GetEvents(_E_EVENT** ppEvents, std::int16_t* pNumEvents);
    HRESULT GetInsulinStatus(std::int32_t* pbInsulinUser);
    HRESULT GetInsulinTypes(_E_INSULIN** ppInsulins, std::int16_t* pNumInsulins);
    HRESULT GetTextLanguages(_E_METER_LANGUAGE** ppLangs, std::int16_t* pNumLangs);
    HRESULT GetTextMessages(std::uint32_t** ppMsgIds, std::int16_t* pNumMsgs);
    HRESULT GetTimeBlocks(_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* pNumBlocks);

    // Writing single settings.
    HRESULT PutBGTargets(double dHigh, double dLow, double dHypo);
    HRESULT PutDateTime(DATE dtDateTime);
    HRESULT PutEvents(_S_EVENT_TEXTS* pEventTexts, std::int16_t nNumEvents);
    HRESULT PutInsulinStatus(std::int32_t bInsulinUser);
    HRESULT PutInsulinTypes(_E_INSULIN* pInsulins, std::int16_t nNumInsulins);
    HRESULT PutLanguage(_E_METER_LANGUAGE eLang);
    HRESULT PutMessagesStatus(std::int32_t bMsgsEnabled);
    // S_MTR_NOT_SUPPORTED only when the driver lacks all six options.
    HRESULT PutMeterOptions(_S_METER_OPTIONS* pMeterOpts);
    HRESULT PutPumpStatus(std::int32_t bPumpEnabled);
    HRESULT PutTextLanguages(_E_METER_LANGUAGE* peLangs, std::int16_t nLangs, std::int32_t* pbLangsChanged);

    // Writing lists.
    HRESULT PutTimeBlocks(_S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks);
    HRESULT PutBasalProfiles(_S_BASAL_PROFILE* pBasalProfiles, std::int16_t nNumProfiles, std::int16_t nActiveProfile);
    HRESULT PutRegimen(_S_REGIMEN* pRegimen, _S_TIME_BLOCK* pTimeBlks, std::int16_t nNumReg);
    HRESULT PutTextMessages(_S_TIP_MSG_TRANSLATIONS* pMsgTranslations, std::int16_t nNumTips);

    // The meter options one by one, inside PutMeterOptions' busy span:
    // E_MTR_INVALID_ARG for a value outside the option's table (nothing
    // sent), S_MTR_NOT_SUPPORTED when the driver lacks the item.
    HRESULT SetDateFormat(_E_METER_DATE_FMT eDateFmt);
    HRESULT SetTimeFormat(_E_METER_TIME_FMT eTimeFmt);
    HRESULT SetDecimalFormat(_E_METER_DECIMAL_FMT eDecimalFmt);
    HRESULT SetBacklight(std::int32_t bBacklightOn);
    HRESULT SetBeeper(std::int32_t bBeeperOn);
    HRESULT SetInsulinInc(_E_METER_INSULIN_INCMNT eInsulinIncmnt);

    // True for a meter of the 2200 series; a failed identity read is model 0.
    bool IsModel22xx();

private:
    // Writes one option for setter `setter`; E_MTR_INVALID_ARG when `text` is empty.
    HRESULT SetOption(const char* setter, std::int16_t item, const std::optional<std::u16string>& text);

    CMeterConfig& config_;
    // The option items the driver took in the running PutMeterOptions.
    std::vector<std::string> optionsWritten_;
};

// The segment of host record `in`: its start time and flow rate.
HRESULT Fill_S_BASAL_SEGMNT(_S_BASAL_SEGMNT* out, const VELCOM32Lib::BASALPROFILSETUPINFO* in);
// Block `index` (0 to 7) starting at the "HH:MM" text `from`; E_MTR_BAD_VALUE
// for a higher index.
HRESULT Fill_S_TIME_BLOCK(std::int16_t index, _S_TIME_BLOCK* out, const std::string& from);

} // namespace velmeter
