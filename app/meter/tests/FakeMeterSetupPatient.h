/*
 * Stands in for a patient in tests of code that reads, validates and stores a meter's language and
 * options. A test fills in the answers, hands the object over through one of its two interfaces
 * and then reads back what arrived. The language and option calls that validate or store append
 * their name to one shared list, so their order can be checked; reading leaves no trace there.
 * Stored values do not flow back: a later read still gives what the test set.
 */
#pragma once
// A patient object whose meter set-up answers what a test gives it (values
// the store never hands out, such as a patient without a language) and
// records what the page validates and stores.
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Activation.h"
#include "NewComObject.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "data/common/MptErrors.h"

#include <cstring>
#include <string>
#include <vector>

namespace meter_testing {

using namespace VELMETAPATIENTLib;

class FakeMeterSetupPatient : public platform::com::ComObjectRoot, public IMeterSetup, public IPatientEvents {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<FakeMeterSetupPatient, IMeterSetup, IPatientEvents>();
    }

    // What the test sets.
    _E_METER_LANGUAGE language = MTRLANG_NONE;
    _S_METER_OPTIONS options{};
    // Decides the verdict as well: a result other than S_OK, S_FALSE included, comes with
    // DATA_BELOW_LIMIT.
    HRESULT languageValidation = S_OK;
    HRESULT optionsValidation = S_OK;

    // What the page did.
    std::vector<std::string> calls;
    // MTRLANG_NONE can also be passed in, so the value alone does not tell a call with it from no
    // call; the list of calls does.
    _E_METER_LANGUAGE validatedLanguage = MTRLANG_NONE;
    _E_METER_LANGUAGE storedLanguage = MTRLANG_NONE;
    _S_METER_OPTIONS storedOptions{};

    HRESULT GetMeterLanguage(_E_METER_LANGUAGE* out) override
    {
        *out = language;
        return S_OK;
    }
    HRESULT GetMeterOptions(_S_METER_OPTIONS* out) override
    {
        *out = options;
        return S_OK;
    }
    // The array comes from CoTaskMemAlloc because the caller takes it over and frees it; the
    // address of a member would break that.
    HRESULT GetMeterTextLanguages(_E_METER_LANGUAGE** out, std::int16_t* count) override
    {
        *out = static_cast<_E_METER_LANGUAGE*>(CoTaskMemAlloc(sizeof(_E_METER_LANGUAGE)));
        **out = MTRLANG_ENGLISH;
        *count = 1;
        return S_OK;
    }
    HRESULT PutMeterLanguage(_E_METER_LANGUAGE value) override
    {
        calls.push_back("PutMeterLanguage");
        storedLanguage = value;
        return S_OK;
    }
    HRESULT PutMeterOptions(_S_METER_OPTIONS* value) override
    {
        calls.push_back("PutMeterOptions");
        storedOptions = *value;
        return S_OK;
    }
    HRESULT PutMeterTextLanguages(_E_METER_LANGUAGE*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateMeterLanguage(_E_METER_LANGUAGE value, _E_VALIDATION* valid) override
    {
        calls.push_back("ValidateMeterLanguage");
        validatedLanguage = value;
        *valid = languageValidation == S_OK ? DATA_VALID : VELORVIADATALib::DATA_BELOW_LIMIT;
        return languageValidation;
    }
    HRESULT ValidateMeterTextLanguages(_E_METER_LANGUAGE*, _E_VALIDATION*, std::int16_t) override
    {
        return E_NOTIMPL;
    }
    // Neither structure is touched: the caller has the result alone to go by, and the test learns
    // that the call was made but not with which options.
    HRESULT ValidateMeterOptions(_S_METER_OPTIONS*, _S_METER_OPTIONS_VALIDATION*) override
    {
        calls.push_back("ValidateMeterOptions");
        return optionsValidation;
    }
    HRESULT GetMeterLanguageValidationCriteria(_S_METER_LANG_CRITERIA*) override { return E_NOTIMPL; }
    HRESULT GetMeterOptionsValidationCriteria(_S_METER_OPTIONS_CRITERIA*) override { return E_NOTIMPL; }

    // IPatientEvents: no events.
    HRESULT GetEvents(_E_EVENT** events, std::int16_t* count) override
    {
        *events = nullptr;
        *count = 0;
        // Success with null and zero is an empty list, with nothing for the caller to free.
        return S_OK;
    }
    HRESULT PutEvents(_E_EVENT*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateEvents(_E_EVENT*, _E_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(_S_EVENT_CRITERIA*) override { return E_NOTIMPL; }
};

inline auto NewFakeMeterSetupPatient() { return NewComObject<FakeMeterSetupPatient>(); }

} // namespace meter_testing
