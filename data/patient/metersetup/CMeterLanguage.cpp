/*
 * Keeps a meter's display language and up to four text languages, and moves them between Windows
 * locales, callers and METER_LANGUAGE rows. A locale table links the two sides: defaults go from
 * locale to language, and choosing a language goes back through its locale, so both paths end in
 * the same defaults. Setters check their input before they touch the members, and loading collects
 * rows in local variables first. Saving deletes the patient's rows and then writes new ones, which
 * relies on the caller's transaction to keep both steps together.
 */
#include "CMeterLanguage.h"

#include <algorithm>
#include <vector>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "MeterCriteria.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::meter_language;

namespace {

// A meter language with the locale written for it and the further locales
// read as it.
struct LanguageLocales {
    _E_METER_LANGUAGE language;
    std::uint32_t written;
    std::initializer_list<std::uint32_t> alsoRead;
};
// The first match wins, so a locale belongs in one entry. The two directions are not symmetrical:
// 2057 is read as English, but English is written as 1033.
const LanguageLocales c_locales[] = {
    {MTRLANG_GERMAN, 1031, {}},  {MTRLANG_ENGLISH, 1033, {0, 1041, 1045, 2057}},
    {MTRLANG_FRENCH, 1036, {}},  {MTRLANG_SPANISH, 3082, {}},
    {MTRLANG_ITALIAN, 1040, {}}, {MTRLANG_DUTCH, 1043, {}},
    {MTRLANG_SWEDISH, 1053, {}},
};

// LanguageID values above this are Windows locale identifiers of older rows.
constexpr std::int16_t c_lastLanguage = MTRLANG_SWEDISH;

// One METER_LANGUAGE row by column position.
struct LanguageRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::int16_t language = 0;
    bool isMeterLanguage = false;

    // The binding refers to the fields of this row, so the row must outlive it. Moving through a
    // result refreshes the fields, and adding a record sends them; the id is read-only.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly)
            .bind(2, patientId)
            .bind(3, language)
            .bind(4, isMeterLanguage);
        return binding;
    }
};

} // namespace

// On failure the output is left untouched, so callers must look at the result and not at the
// language.
HRESULT CMeterLanguage::LanguageOfLocale(std::uint32_t locale, _E_METER_LANGUAGE& language)
{
    for (const LanguageLocales& l : c_locales) {
        if (l.written == locale || std::find(l.alsoRead.begin(), l.alsoRead.end(), locale) != l.alsoRead.end()) {
            language = l.language;
            return S_OK;
        }
    }
    return E_MPT_INVALID_ARG;
}

std::uint32_t CMeterLanguage::LocaleOfLanguage(_E_METER_LANGUAGE language)
{
    for (const LanguageLocales& l : c_locales)
        if (l.language == language) return l.written;
    return 0;
}

HRESULT CMeterLanguage::GetMeterLanguage(_E_METER_LANGUAGE* peLang) const
{
    if (!peLang) return E_POINTER;
    *peLang = meterLanguage_;
    return S_OK;
}

HRESULT CMeterLanguage::GetMeterTextLanguages(_E_METER_LANGUAGE** ppMeterLangs, std::int16_t* pNumLangs) const
{
    if (!ppMeterLangs || !pNumLangs) return E_POINTER;
    *ppMeterLangs = nullptr;
    *pNumLangs = 0;
    // The outputs are already null and 0 here, so an empty list needs no allocation.
    if (numTextLanguages_ == 0) return S_OK;
    auto* copy = static_cast<_E_METER_LANGUAGE*>(CoTaskMemAlloc(sizeof(_E_METER_LANGUAGE) * numTextLanguages_));
    if (!copy) return LogOutOfMemory("in CMeterLanguage::GetMeterTextLanguages().");
    std::copy_n(textLanguages_.begin(), numTextLanguages_, copy);
    *ppMeterLangs = copy;
    *pNumLangs = numTextLanguages_;
    return S_OK;
}

HRESULT CMeterLanguage::PutMeterLanguage(_E_METER_LANGUAGE eLang)
{
    // The check must come first: LocaleOfLanguage gives 0 for an unknown value, and 0 is read as
    // English, so a bad value would quietly select English.
    if (CheckMeterValue(eLang, rule::MeterLang) != DATA_VALID) return E_MPT_INVALID_ARG;
    return ApplyLocaleDefaults(LocaleOfLanguage(eLang));
}

HRESULT CMeterLanguage::PutMeterTextLanguages(const _E_METER_LANGUAGE* peMeterLangs, std::int16_t nNumLangs)
{
    // The clamp keeps a negative or huge count from sizing the vector. With -1 it gets one
    // element, and the validation then refuses the count before using it.
    std::vector<_E_VALIDATION> scratch(static_cast<std::size_t>(std::clamp<std::int16_t>(nNumLangs, 1, 4)));
    const HRESULT hr = ValidateMeterTextLanguages(peMeterLangs, scratch.data(), nNumLangs);
    if (FAILED(hr)) return hr;
    // Elements past the new count keep their old values; readers must stop at numTextLanguages_.
    std::copy_n(peMeterLangs, nNumLangs, textLanguages_.begin());
    numTextLanguages_ = nNumLangs;
    return S_OK;
}

HRESULT CMeterLanguage::ValidateMeterLanguage(_E_METER_LANGUAGE eMeterLang, _E_VALIDATION* pValid) const
{
    if (!pValid) return E_POINTER;
    *pValid = CheckMeterValue(eMeterLang, rule::MeterLang);
    return *pValid == DATA_VALID ? S_OK : E_MPT_INVALID_DATA;
}

HRESULT CMeterLanguage::ValidateMeterTextLanguages(const _E_METER_LANGUAGE* peMeterLangs, _E_VALIDATION* pValid,
                                                   std::int16_t nNumLangs) const
{
    // The count is tested before the pointers, so null pointers with a count of 0 give
    // E_MPT_INVALID_ARG, not E_POINTER.
    if (nNumLangs < 1 || nNumLangs > c_maxTextLanguages) return E_MPT_INVALID_ARG;
    if (!peMeterLangs || !pValid) return E_POINTER;
    for (std::int16_t i = 0; i < nNumLangs; ++i) {
        const HRESULT hr = ValidateMeterLanguage(peMeterLangs[i], &pValid[i]);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CMeterLanguage::GetMeterLanguageValidationCriteria(_S_METER_LANG_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->intMeterLang = criteria::As<_S_NUMERIC_DESCR>(rule::MeterLang);
    return S_OK;
}

HRESULT CMeterLanguage::ApplyLocaleDefaults(std::uint32_t locale)
{
    _E_METER_LANGUAGE language = MTRLANG_NONE;
    const HRESULT hr = LanguageOfLocale(locale, language);
    if (FAILED(hr)) return hr;
    // German, English and French always; the fourth is Spanish unless the
    // meter speaks Italian, Dutch or Swedish, which then takes its place.
    const bool ownFourth = language == MTRLANG_ITALIAN || language == MTRLANG_DUTCH || language == MTRLANG_SWEDISH;
    // The members change only after the lookup has succeeded. For 1040 the texts become German,
    // English, French and Italian; for 1033 the fourth is Spanish.
    meterLanguage_ = language;
    textLanguages_ = {MTRLANG_GERMAN, MTRLANG_ENGLISH, MTRLANG_FRENCH, ownFourth ? language : MTRLANG_SPANISH};
    numTextLanguages_ = c_maxTextLanguages;
    return S_OK;
}

HRESULT CMeterLanguage::Initialize(const std::uint32_t* moduleLocale, std::uint32_t patientId)
{
    patientId_ = patientId;
    // A null locale is treated as 0, which the table reads as English.
    if (patientId == 0) {
        // A language the meter texts do not have (Russian, 1049) gives English ones.
        const std::uint32_t locale = moduleLocale ? *moduleLocale : 0;
        _E_METER_LANGUAGE known = MTRLANG_NONE;
        return ApplyLocaleDefaults(SUCCEEDED(LanguageOfLocale(locale, known)) ? locale
                                                                               : LocaleOfLanguage(MTRLANG_ENGLISH));
    }
    return AreaWork("Error in CMeterLanguage::GetLanguagesFromDB().", [&]() -> HRESULT {
        ServerSet set(CPatientQueries::SelectMeterLanguages(patientId), false);
        LanguageRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        _E_METER_LANGUAGE meter = MTRLANG_NONE;
        std::vector<_E_METER_LANGUAGE> read;
        for (; !set.Empty() && !set->eof(); set->moveNext()) {
            _E_METER_LANGUAGE language = static_cast<_E_METER_LANGUAGE>(row.language);
            // Small values are languages already. A larger one such as 1031 is looked up and
            // becomes German; an unknown locale ends the load before the members change.
            if (row.language > c_lastLanguage) {
                const HRESULT hr = LanguageOfLocale(static_cast<std::uint32_t>(row.language), language);
                if (FAILED(hr)) return hr;
            }
            // Only four fit; the meter language counts even on a fifth row.
            if (read.size() < textLanguages_.size()) read.push_back(language);
            if (row.isMeterLanguage) meter = language;
        }
        // Save writes the meter language first, so row order says nothing about the text
        // languages. Sorting gives the same list whatever order the rows arrive in.
        std::sort(read.begin(), read.end());
        meterLanguage_ = meter;
        textLanguages_ = {};
        std::copy(read.begin(), read.end(), textLanguages_.begin());
        numTextLanguages_ = static_cast<std::int16_t>(read.size());
        return S_OK;
    });
}

HRESULT CMeterLanguage::Save(std::uint32_t patientId)
{
    const HRESULT hr = AreaWork("Error in CMeterLanguage::DeleteMeterLanguages().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::METER_LANGUAGE, patientId), true);
        return S_OK;
    });
    // Stopping here keeps new rows from being added beside old ones that could not be deleted.
    if (FAILED(hr)) return hr;
    return AreaWork("Error in CMeterLanguage::SaveMeterLanguages().", [&] {
        ServerSet set(Table::METER_LANGUAGE);
        LanguageRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        const auto add = [&](_E_METER_LANGUAGE language, bool isMeter) {
            row.patientId = patientId;
            row.language = static_cast<std::int16_t>(language);
            row.isMeterLanguage = isMeter;
            set->addNew(binding);
        };
        // The meter language gets the one flagged row and is skipped in the loop below, because
        // loading counts that row as a text language too. Dutch with its defaults gives four rows:
        // Dutch flagged, then German, English and French.
        if (meterLanguage_ != MTRLANG_NONE) add(meterLanguage_, true);
        for (std::int16_t i = 0; i < numTextLanguages_; ++i)
            if (textLanguages_[static_cast<std::size_t>(i)] != meterLanguage_)
                add(textLanguages_[static_cast<std::size_t>(i)], false);
        return S_OK;
    });
}

} // namespace MetaPatient
