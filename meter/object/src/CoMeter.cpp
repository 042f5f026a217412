/*
 * Turns COM calls on the meter object into calls on its worker members, refusing null pointers
 * first so that the members can dereference them freely. Counts, ranges and enumeration values are
 * passed on untested, and the member's HRESULT is returned unchanged. Around these calls lies the
 * object's hold on the shared driver host: FinalConstruct acquires it and FinalRelease gives it
 * back, with sharesHost_ recording whether there is anything to give back.
 */
#include "CoMeter.h"

#include "SharedHost.h"

namespace velmeter {

HRESULT CoMeter::FinalConstruct()
{
    // Whatever the cause of the failure, the caller sees the one code E_MTR_NO_COM32.
    if (FAILED(AcquireSharedCom32())) return E_MTR_NO_COM32;
    // Set only after the host was acquired, so an object whose construction failed does not
    // release a share it never had.
    sharesHost_ = true;
    return S_OK;
}

void CoMeter::FinalRelease()
{
    // Keeps acquire and release paired: without this test a failed FinalConstruct would be
    // followed by a release too many. Clearing the flag makes a second call do nothing.
    if (!sharesHost_) return;
    sharesHost_ = false;
    // The disconnect is handed over as a callback instead of being called first, because only the
    // release knows whether this object is the last and the meter should be signed off.
    ReleaseSharedCom32([this] { connection_.Disconnect(); });
}

HRESULT CoMeter::Connect(std::int16_t* pPort, std::int32_t* pPortChanged)
{
    // The port is handed on by pointer, and both pointers must be valid before the connection is
    // tried.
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
    // dCarbConv goes through as given; only the two output pointers are tested here.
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

HRESULT CoMeter::GetBasalProfiles(_S_BASAL_PROFILE** ppProfiles, std::int16_t* pNumProfiles)
{
    if (!ppProfiles || !pNumProfiles) return E_POINTER;
    return setup_.GetBasalProfiles(ppProfiles, pNumProfiles);
}

HRESULT CoMeter::GetBGTargets(double* pdHigh, double* pdLow, double* pdHypo)
{
    if (!pdHigh || !pdLow || !pdHypo) return E_POINTER;
    return setup_.GetBGTargets(pdHigh, pdLow, pdHypo);
}

HRESULT CoMeter::GetDateTime(DATE* pdtDateTime)
{
    if (!pdtDateTime) return E_POINTER;
    return setup_.GetDateTime(pdtDateTime);
}

HRESULT CoMeter::GetEvents(_E_EVENT** ppEvents, std::int16_t* pNumEvents)
{
    if (!ppEvents || !pNumEvents) return E_POINTER;
    return setup_.GetEvents(ppEvents, pNumEvents);
}

HRESULT CoMeter::GetInsulinStatus(std::int32_t* pbInsulinUser)
{
    if (!pbInsulinUser) return E_POINTER;
    return setup_.GetInsulinStatus(pbInsulinUser);
}

HRESULT CoMeter::GetInsulinTypes(_E_INSULIN** ppInsulins, std::int16_t* pNumInsulins)
{
    if (!ppInsulins || !pNumInsulins) return E_POINTER;
    return setup_.GetInsulinTypes(ppInsulins, pNumInsulins);
}

HRESULT CoMeter::GetTextLanguages(_E_METER_LANGUAGE** ppLangs, std::int16_t* pNumLangs)
{
    if (!ppLangs || !pNumLangs) return E_POINTER;
    return setup_.GetTextLanguages(ppLangs, pNumLangs);
}

HRESULT CoMeter::GetTextMessages(std::uint32_t** ppMsgIds, std::int16_t* pNumMsgs)
{
    if (!ppMsgIds || !pNumMsgs) return E_POINTER;
    return setup_.GetTextMessages(ppMsgIds, pNumMsgs);
}

HRESULT CoMeter::GetTimeBlocks(_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* pNumBlocks)
{
    if (!ppTimeBlocks || !pNumBlocks) return E_POINTER;
    return setup_.GetTimeBlocks(ppTimeBlocks, pNumBlocks);
}

// With no pointers to test, the call goes straight on; CMeterSetup refuses targets it cannot
// format.
HRESULT CoMeter::PutBGTargets(double dHigh, double dLow, double dHypo) { return setup_.PutBGTargets(dHigh, dLow, dHypo); }

HRESULT CoMeter::PutDateTime(DATE dtDateTime) { return setup_.PutDateTime(dtDateTime); }

HRESULT CoMeter::PutEvents(_S_EVENT_TEXTS* pEventTexts, std::int16_t nNumEvents)
{
    // A null array is refused even with a count of 0, although CMeterSetup would then not read it.
    if (!pEventTexts) return E_POINTER;
    return setup_.PutEvents(pEventTexts, nNumEvents);
}

HRESULT CoMeter::PutInsulinStatus(std::int32_t bInsulinUser) { return setup_.PutInsulinStatus(bInsulinUser); }

HRESULT CoMeter::PutInsulinTypes(_E_INSULIN* pInsulins, std::int16_t nNumInsulins)
{
    // Only the pointer is tested; CMeterSetup refuses a count below 1 and reads as many entries as
    // the count says, so the array must hold that many.
    if (!pInsulins) return E_POINTER;
    return setup_.PutInsulinTypes(pInsulins, nNumInsulins);
}

HRESULT CoMeter::PutLanguage(_E_METER_LANGUAGE eLang) { return setup_.PutLanguage(eLang); }

HRESULT CoMeter::PutMessagesStatus(std::int32_t bMsgsEnabled) { return setup_.PutMessagesStatus(bMsgsEnabled); }

HRESULT CoMeter::PutMeterOptions(_S_METER_OPTIONS* pMeterOpts)
{
    // Needed before forwarding, as CMeterSetup copies the structure in its first statement.
    if (!pMeterOpts) return E_POINTER;
    return setup_.PutMeterOptions(pMeterOpts);
}

HRESULT CoMeter::PutPumpStatus(std::int32_t bPumpEnabled) { return setup_.PutPumpStatus(bPumpEnabled); }

HRESULT CoMeter::PutTextLanguages(_E_METER_LANGUAGE* peLangs, std::int16_t nLangs, std::int32_t* pbLangsChanged)
{
    // The flag pointer must be tested here because CMeterSetup writes 0 through it before any
    // other check. A wrong count therefore still sets the flag, while a null pointer leaves it
    // untouched.
    if (!peLangs || !pbLangsChanged) return E_POINTER;
    return setup_.PutTextLanguages(peLangs, nLangs, pbLangsChanged);
}

HRESULT CoMeter::PutBasalProfiles(_S_BASAL_PROFILE* pBasalProfiles, std::int16_t nNumProfiles, std::int16_t nActiveProfile)
{
    // The number of profiles and the active one are not compared with each other here.
    if (!pBasalProfiles) return E_POINTER;
    return setup_.PutBasalProfiles(pBasalProfiles, nNumProfiles, nActiveProfile);
}

HRESULT CoMeter::PutRegimen(_S_REGIMEN* pRegimen, _S_TIME_BLOCK* pTimeBlks, std::int16_t nNumReg)
{
    // Both arrays are required, and the single count is passed on with them.
    if (!pRegimen || !pTimeBlks) return E_POINTER;
    return setup_.PutRegimen(pRegimen, pTimeBlks, nNumReg);
}

HRESULT CoMeter::PutTextMessages(_S_TIP_MSG_TRANSLATIONS* pMsgTranslations, std::int16_t nNumTips)
{
    if (!pMsgTranslations) return E_POINTER;
    return setup_.PutTextMessages(pMsgTranslations, nNumTips);
}

HRESULT CoMeter::PutTimeBlocks(_S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks)
{
    if (!pTimeBlocks) return E_POINTER;
    return setup_.PutTimeBlocks(pTimeBlocks, nNumBlks);
}

} // namespace velmeter
