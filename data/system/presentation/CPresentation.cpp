/*
 * Turns measurement values and edited items into display limits and texts by joining the constant
 * table with two callbacks, one giving the display unit of a category and one converting from the
 * standard unit. For a measurement the unit is asked first, then the value is converted if needed,
 * and last it is formatted with the decimals of the table row. Items have no unit, so their limits
 * come straight from the table.
 */
#include "presentation/CPresentation.h"

#include <cmath>

#include "presentation/CNumberText.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

constexpr std::size_t c_textBufferChars = 259;
constexpr double c_maxCarbGrams = 255;

// A missing lookup and a missing text give different errors; an empty text counts as not loaded.
// `text` changes only on success.
HRESULT SatelliteText(const TextLookup& texts, std::uint32_t id, std::string& text)
{
    if (!texts) return E_ODT_NO_RESOURCE_MODULE;
    auto loaded = LoadText(texts, id, c_textBufferChars);
    if (!loaded || loaded->empty()) return E_ODT_LOAD_STRING_ERR;
    text = std::move(*loaded);
    return S_OK;
}

} // namespace

CPresentation::CPresentation(DisplayUnitOf displayUnit, FromStandard fromStandard)
    : displayUnit_(std::move(displayUnit)), fromStandard_(std::move(fromStandard))
{}

HRESULT CPresentation::GetMeasDisplayParameters(std::int32_t param, MeasDisplayParam& params) const
{
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    HRESULT hr = displayUnit_(param, unit);
    if (FAILED(hr)) return hr;
    if (auto limits = CPresentationTable::MeasLimits(param, unit)) {
        params = {unit, *limits};
        return S_OK;
    }
    if (param != PARAM_CARBOHYDRATE) return E_ODT_INVALID_ARG;
    // Other carbohydrate units (custom ones too) take the gram limits converted.
    double minValue = 0;
    double maxValue = 0;
    // Both ends of the gram range are converted and rounded down to whole units. With a unit of 12
    // grams, 255 becomes 21.25 and the upper limit 21; decimals are 0 and the step is 1.
    hr = fromStandard_(param, 0, unit, minValue);
    if (SUCCEEDED(hr)) hr = fromStandard_(param, c_maxCarbGrams, unit, maxValue);
    if (FAILED(hr)) return hr;
    params = {unit, {std::floor(maxValue), std::floor(minValue), 0, 1}};
    return S_OK;
}

HRESULT CPresentation::GetMeasDisplayText(std::int32_t param, double value, bool valueIsStdUnit,
                                          std::int32_t meterRange, std::string_view separator, const TextLookup& texts,
                                          std::string& text) const
{
    // The range mark decides before the value is looked at, so an out-of-range reading shows its
    // text whatever number came with it.
    if (param == PARAM_BG && meterRange == MTRANGE_LOW_RANGE)
        return SatelliteText(texts, CPresentationTable::c_bgBelowRangeTextId, text);
    if (param == PARAM_BG && meterRange == MTRANGE_HIGH_RANGE)
        return SatelliteText(texts, CPresentationTable::c_bgAboveRangeTextId, text);
    // Ketones are shown as a level text, so neither unit, conversion nor separator plays a part; a
    // value that gives no level from 0 to 5 is an invalid argument.
    if (param == PARAM_KETONES) {
        const auto id = CPresentationTable::KetoneLevelTextId(value);
        return id ? SatelliteText(texts, *id, text) : E_ODT_INVALID_ARG;
    }
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    HRESULT hr = displayUnit_(param, unit);
    if (FAILED(hr)) return hr;
    if (valueIsStdUnit) {
        // `value` is both input and output here: the callback takes the input by value, so writing
        // the result cannot disturb it.
        hr = fromStandard_(param, value, unit, value);
        if (FAILED(hr)) return hr;
    }
    const auto limits = CPresentationTable::MeasLimits(param, unit);
    // A unit without a table row, such as a carbohydrate unit other than grams, is shown without
    // decimals, so 2.5 reads "3".
    return CNumberText::Format(value, limits ? limits->precision : 0, separator, text);
}

HRESULT CPresentation::GetItemDisplayParameters(std::int32_t item, CPresentationTable::Limits& limits) const
{
    const auto row = CPresentationTable::ItemLimits(item);
    if (!row) return E_ODT_INVALID_ARG;
    limits = *row;
    return S_OK;
}

HRESULT CPresentation::GetItemDisplayText(std::int32_t item, double value, std::string_view separator,
                                          std::string& text) const
{
    const auto row = CPresentationTable::ItemLimits(item);
    if (!row) return E_ODT_INVALID_ARG;
    // Only the decimals of the row are used; the value is not held against its limits. An insulin
    // dose of 12.34 reads "12.3".
    return CNumberText::Format(value, row->precision, separator, text);
}

} // namespace OrviaData
