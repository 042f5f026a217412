#pragma once
// The meter's display language and the languages of its text messages
// (IMeterSetup, language methods). A new patient's languages follow the
// module locale; choosing a meter language also chooses its text languages.
// Loaded when the patient is opened and written back (all rows anew) by the
// patient's save inside its transaction.
#include <array>
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CMeterLanguage : public CPatientArea {
public:
    static constexpr std::int16_t c_maxTextLanguages = 4;
    using TextLanguages = std::array<VELMETAPATIENTLib::_E_METER_LANGUAGE, c_maxTextLanguages>;

    // The meter language of a Windows locale identifier (0 reads as English);
    // E_MPT_INVALID_ARG for one the meter does not speak.
    static HRESULT LanguageOfLocale(std::uint32_t locale, VELMETAPATIENTLib::_E_METER_LANGUAGE& language);
    // The locale identifier written for a meter language; 0 for none.
    static std::uint32_t LocaleOfLanguage(VELMETAPATIENTLib::_E_METER_LANGUAGE language);

    HRESULT GetMeterLanguage(VELMETAPATIENTLib::_E_METER_LANGUAGE* peLang) const;
    // A copy of the text languages from the task allocator (the caller frees
    // it); null and 0 when there are none.
    HRESULT GetMeterTextLanguages(VELMETAPATIENTLib::_E_METER_LANGUAGE** ppMeterLangs, std::int16_t* pNumLangs) const;
    // Sets the meter language and its default text languages; a value
    // outside 1 to 7 gives E_MPT_INVALID_ARG and changes nothing.
    HRESULT PutMeterLanguage(VELMETAPATIENTLib::_E_METER_LANGUAGE eLang);
    // Validates, then takes the 1 to 4 languages; on failure nothing changes.
    HRESULT PutMeterTextLanguages(const VELMETAPATIENTLib::_E_METER_LANGUAGE* peMeterLangs, std::int16_t nNumLangs);
    HRESULT ValidateMeterLanguage(VELMETAPATIENTLib::_E_METER_LANGUAGE eMeterLang,
                                  VELMETAPATIENTLib::_E_VALIDATION* pValid) const;
    // A count outside 1 to 4 is E_MPT_INVALID_ARG; otherwise each language is
    // checked into its element, stopping at the first that fails.
    HRESULT ValidateMeterTextLanguages(const VELMETAPATIENTLib::_E_METER_LANGUAGE* peMeterLangs,
                                       VELMETAPATIENTLib::_E_VALIDATION* pValid, std::int16_t nNumLangs) const;
    HRESULT GetMeterLanguageValidationCriteria(VELMETAPATIENTLib::_S_METER_LANG_CRITERIA* pValidCrit) const;

    // The patient's stored languages, or for 0 the defaults of the module
    // locale (`moduleLocale` may be null: no locale set). On failure the
    // languages and their count stay as they were.
    HRESULT Initialize(const std::uint32_t* moduleLocale, std::uint32_t patientId);
    // Replaces the patient's rows: the meter language first, then every text
    // language that differs from it.
    HRESULT Save(std::uint32_t patientId);

private:
    // Applies the defaults of a locale; on failure nothing changes.
    HRESULT ApplyLocaleDefaults(std::uint32_t locale);

    VELMETAPATIENTLib::_E_METER_LANGUAGE meterLanguage_ = VELMETAPATIENTLib::MTRLANG_NONE;
    TextLanguages textLanguages_{};
    std::int16_t numTextLanguages_ = 0;
};

} // namespace MetaPatient
