#pragma once
// The meter's language and text languages (IMeterSetup, language methods); a new
// patient's default follows the module locale.
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CMeterLanguage : public CPendingArea {
public:
    HRESULT Initialize(const std::uint32_t* /*moduleLocale*/, std::uint32_t patientId) { return Load(patientId); }
    HRESULT GetMeterLanguage(_E_METER_LANGUAGE*) { return kNotBuilt; }
    HRESULT GetMeterTextLanguages(_E_METER_LANGUAGE**, std::int16_t*) { return kNotBuilt; }
    HRESULT PutMeterLanguage(_E_METER_LANGUAGE) { return kNotBuilt; }
    HRESULT PutMeterTextLanguages(_E_METER_LANGUAGE*, std::int16_t) { return kNotBuilt; }
    HRESULT ValidateMeterLanguage(_E_METER_LANGUAGE, _E_VALIDATION*) { return kNotBuilt; }
    HRESULT ValidateMeterTextLanguages(_E_METER_LANGUAGE*, _E_VALIDATION*, std::int16_t) { return kNotBuilt; }
    HRESULT GetMeterLanguageValidationCriteria(_S_METER_LANG_CRITERIA*) { return kNotBuilt; }
};

} // namespace MetaPatient
