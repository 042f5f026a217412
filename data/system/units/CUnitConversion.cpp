/*
 * Turns a value in one unit into another by finding a single factor and multiplying. Factor holds
 * the rules for each category; Convert applies them, and the two standard-unit calls fill in the
 * category's stored unit and go through Convert. Carbohydrate units are compared by their grams,
 * taken from the catalogue or, for custom units, from the callback.
 */
#include "units/CUnitConversion.h"

#include "units/CUnitCatalogue.h"

namespace OrviaData {

namespace {

HRESULT GramsPerUnit(std::int32_t unit, const CUnitConversion::CustomGrams& customGrams, double& grams)
{
    if (CUnitCatalogue::IsCustomUnit(unit)) {
        // An empty callback means there is no store to ask, so the unit counts as not found;
        // calling an empty std::function would throw.
        if (!customGrams) return E_ODT_RECORD_NOT_FOUND;
        double custom = 0;
        HRESULT hr = customGrams(unit, custom);
        if (FAILED(hr)) return hr;
        // A stored factor that is not positive cannot divide anything sensibly.
        if (!(custom > 0)) return E_ODT_INVALID_ARG;
        // Written only after the check, which also turns away NaN because NaN > 0 is false.
        grams = custom;
        return S_OK;
    }
    // Units below 100 that are not carbohydrate units have no grams.
    auto builtIn = CUnitCatalogue::BuiltInGramsPerUnit(unit);
    if (!builtIn) return E_ODT_INVALID_ARG;
    grams = *builtIn;
    return S_OK;
}

// The standard unit of a category that converts; a category without one converts nothing.
HRESULT ConvertibleStandardUnit(std::int32_t param, _E_UNIT_OF_MEAS& standard)
{
    return FAILED(CUnitCatalogue::GetStandardUnit(param, standard)) ? E_ODT_NOT_CONVERTIBLE : S_OK;
}

} // namespace

HRESULT CUnitConversion::Factor(std::int32_t param, std::int32_t from, std::int32_t to, bool localeSet,
                                const CustomGrams& customGrams, double& factor)
{
    switch (param) {
    case PARAM_BG:
        // Equal units give 1 without a check that they are glucose units. Otherwise 100 mg/dL
        // becomes 100 * 0.055494 = 5.5494 mmol/L, and the way back multiplies by about 18.02.
        if (from == to)
            factor = 1.0;
        else if (from == UNIT_MGDL && to == UNIT_MMOL)
            factor = c_mmolPerMgdl;
        else if (from == UNIT_MMOL && to == UNIT_MGDL)
            factor = c_mgdlPerMmol;
        else
            return E_ODT_INVALID_ARG;
        return S_OK;
    case PARAM_KETONES:
    // The units are not looked at here, so any pair is accepted and the value stays unchanged.
    case PARAM_HBA1C: factor = 1.0; return S_OK;
    case PARAM_CARBOHYDRATE: {
        // Tested before the locale, so a value already in the wanted unit converts even when no
        // locale is set.
        if (from == to) {
            factor = 1.0;
            return S_OK;
        }
        if (!localeSet) return E_ODT_LOCALE_NOT_SET;
        double gramsFrom = 0;
        double gramsTo = 0;
        HRESULT hr = GramsPerUnit(from, customGrams, gramsFrom);
        if (SUCCEEDED(hr)) hr = GramsPerUnit(to, customGrams, gramsTo);
        if (FAILED(hr)) return hr;
        // GramsPerUnit succeeds only with a positive number, so the divisor is not zero. From a 12
        // gram unit to a 10 gram unit the factor is 1.2, and 3 units become 3.6.
        factor = gramsFrom / gramsTo;
        return S_OK;
    }
    default: return E_ODT_NOT_CONVERTIBLE;
    }
}

HRESULT CUnitConversion::Convert(std::int32_t param, std::int32_t from, double value, std::int32_t to, bool localeSet,
                                 const CustomGrams& customGrams, double& result)
{
    double factor = 0;
    HRESULT hr = Factor(param, from, to, localeSet, customGrams, factor);
    if (SUCCEEDED(hr)) result = value * factor;
    return hr;
}

HRESULT CUnitConversion::FromStandard(std::int32_t param, double stdValue, std::int32_t to, bool localeSet,
                                      const CustomGrams& customGrams, double& result)
{
    _E_UNIT_OF_MEAS standard = UNIT_NONE;
    HRESULT hr = ConvertibleStandardUnit(param, standard);
    if (FAILED(hr)) return hr;
    // With grams as the standard, 30 g into a 15 gram unit is 30 * (1 / 15), or 2 units.
    return Convert(param, standard, stdValue, to, localeSet, customGrams, result);
}

HRESULT CUnitConversion::ToStandard(std::int32_t param, std::int32_t from, double value, bool localeSet,
                                    const CustomGrams& customGrams, double& stdValue)
{
    _E_UNIT_OF_MEAS standard = UNIT_NONE;
    HRESULT hr = ConvertibleStandardUnit(param, standard);
    if (FAILED(hr)) return hr;
    // The reverse of FromStandard: 2 units of 15 grams give 2 * (15 / 1) = 30 g.
    return Convert(param, from, value, standard, localeSet, customGrams, stdValue);
}

} // namespace OrviaData
