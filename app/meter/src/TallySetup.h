#pragma once
// A meter's set-up interface that passes every call on and notes whether
// the meter took any setting: a meter without the set-up items answers each
// write as not supported, which is a success code, so the send alone cannot
// tell the user that nothing reached the meter.
#include "VelMeter/MeterInterfaces.h"

class TallySetup final : public VELMETERLib::ISetup {
public:
    explicit TallySetup(VELMETERLib::ISetup* meter) : meter_(meter) {}

    // True once a write came back S_OK.
    bool Took() const { return took_; }

    // Lives on the caller's stack for one step: no count of its own.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = (iid == VELMETERLib::ISetup::Iid || iid == IUnknown::Iid) ? static_cast<ISetup*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetBasalProfiles(VELMETERLib::_S_BASAL_PROFILE** profiles, std::int16_t* n) override
    {
        return meter_->GetBasalProfiles(profiles, n);
    }
    HRESULT GetBGTargets(double* high, double* low, double* hypo) override
    {
        return meter_->GetBGTargets(high, low, hypo);
    }
    HRESULT GetDateTime(DATE* when) override { return meter_->GetDateTime(when); }
    HRESULT GetEvents(VELMETERLib::_E_EVENT** events, std::int16_t* n) override { return meter_->GetEvents(events, n); }
    HRESULT GetInsulinStatus(std::int32_t* status) override { return meter_->GetInsulinStatus(status); }
    HRESULT GetInsulinTypes(VELMETERLib::_E_INSULIN** insulins, std::int16_t* n) override
    {
        return meter_->GetInsulinTypes(insulins, n);
    }
    HRESULT GetTextLanguages(VELMETERLib::_E_METER_LANGUAGE** languages, std::int16_t* n) override
    {
        return meter_->GetTextLanguages(languages, n);
    }
    HRESULT GetTextMessages(std::uint32_t** ids, std::int16_t* n) override { return meter_->GetTextMessages(ids, n); }
    HRESULT GetTimeBlocks(VELMETERLib::_S_TIME_BLOCK** blocks, std::int16_t* n) override
    {
        return meter_->GetTimeBlocks(blocks, n);
    }
    HRESULT PutBasalProfiles(VELMETERLib::_S_BASAL_PROFILE* profiles, std::int16_t n, std::int16_t active) override
    {
        return Note(meter_->PutBasalProfiles(profiles, n, active));
    }
    HRESULT PutBGTargets(double high, double low, double hypo) override
    {
        return Note(meter_->PutBGTargets(high, low, hypo));
    }
    HRESULT PutDateTime(DATE when) override { return Note(meter_->PutDateTime(when)); }
    HRESULT PutEvents(VELMETERLib::_S_EVENT_TEXTS* texts, std::int16_t n) override
    {
        return Note(meter_->PutEvents(texts, n));
    }
    HRESULT PutInsulinStatus(std::int32_t user) override { return Note(meter_->PutInsulinStatus(user)); }
    HRESULT PutInsulinTypes(VELMETERLib::_E_INSULIN* insulins, std::int16_t n) override
    {
        return Note(meter_->PutInsulinTypes(insulins, n));
    }
    HRESULT PutLanguage(VELMETERLib::_E_METER_LANGUAGE language) override { return Note(meter_->PutLanguage(language)); }
    HRESULT PutMessagesStatus(std::int32_t enabled) override { return Note(meter_->PutMessagesStatus(enabled)); }
    HRESULT PutMeterOptions(VELMETERLib::_S_METER_OPTIONS* options) override
    {
        return Note(meter_->PutMeterOptions(options));
    }
    HRESULT PutPumpStatus(std::int32_t enabled) override { return Note(meter_->PutPumpStatus(enabled)); }
    HRESULT PutRegimen(VELMETERLib::_S_REGIMEN* regimen, VELMETERLib::_S_TIME_BLOCK* blocks, std::int16_t n) override
    {
        return Note(meter_->PutRegimen(regimen, blocks, n));
    }
    HRESULT PutTextLanguages(VELMETERLib::_E_METER_LANGUAGE* languages, std::int16_t n,
                             std::int32_t* changed) override
    {
        return Note(meter_->PutTextLanguages(languages, n, changed));
    }
    HRESULT PutTextMessages(VELMETERLib::_S_TIP_MSG_TRANSLATIONS* texts, std::int16_t n) override
    {
        return Note(meter_->PutTextMessages(texts, n));
    }
    HRESULT PutTimeBlocks(VELMETERLib::_S_TIME_BLOCK* blocks, std::int16_t n) override
    {
        return Note(meter_->PutTimeBlocks(blocks, n));
    }

private:
    HRESULT Note(HRESULT hr)
    {
        if (hr == S_OK) took_ = true;
        return hr;
    }

    VELMETERLib::ISetup* meter_;
    bool took_ = false;
};
