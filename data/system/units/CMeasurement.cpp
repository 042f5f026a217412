/*
 * Answers questions about measurement categories and units by choosing between two sources: the
 * constant catalogue with its satellite texts, and the custom unit store. The unit number decides,
 * since custom units begin at UNIT_MIN_CUSTOM_UNIT. Custom units are validated here before they
 * are added or updated. Conversions are handed to CUnitConversion together with a callback that
 * looks up the grams of custom units and a flag telling whether a locale is set.
 */
#include "units/CMeasurement.h"

#include "units/CUnitCatalogue.h"
#include "units/CUnitConversion.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {
constexpr std::size_t c_nameBufferChars = 40;
}

// The initialisers are matched to the members of CarbCriteria by position, so their order must
// follow that struct.
const CMeasurement::CarbCriteria CMeasurement::c_carbCriteria{
    {true, 0, 9999, 0, 0, 1}, // unit
    {false, 0, 3, 0, 0, 1},   // class: never checked
    {true, true, 20},         // name
    {true, true, 4},          // abbreviation
    {true, 1, 99, 1, 0, 1},   // grams per unit
};

HRESULT CMeasurement::SatelliteName(std::uint32_t id, std::string& text) const
{
    auto loaded = LoadText(texts_, id, c_nameBufferChars);
    // A text that loads but is empty counts as a failure too, so a caller that gets S_OK has
    // something to show. The output is left alone on failure.
    if (!loaded || loaded->empty()) return E_ODT_LOAD_STRING_ERR;
    text = std::move(*loaded);
    return S_OK;
}

HRESULT CMeasurement::GetMeasName(std::int32_t param, std::string& name) const
{
    // Cleared first, so every failure below leaves an empty name rather than an old one. The
    // missing module is reported before the category is checked, so without texts even an unknown
    // category gives E_ODT_NO_RESOURCE_MODULE.
    name.clear();
    if (!texts_) return E_ODT_NO_RESOURCE_MODULE;
    const auto id = CUnitCatalogue::CategoryTextId(param);
    if (!id) return E_ODT_INVALID_ARG;
    return SatelliteName(*id, name);
}

HRESULT CMeasurement::GetAllMeasCategories(std::vector<std::pair<_E_MEAS_PARAM, std::string>>& categories) const
{
    categories.clear();
    for (_E_MEAS_PARAM param : CUnitCatalogue::c_categories) {
        std::string name;
        HRESULT hr = GetMeasName(param, name);
        if (FAILED(hr)) {
            // All or nothing: one name that cannot be loaded discards the categories gathered so
            // far.
            categories.clear();
            return hr;
        }
        categories.emplace_back(param, std::move(name));
    }
    return S_OK;
}

HRESULT CMeasurement::UnitText(std::int32_t unit, bool abbreviation, std::string& text) const
{
    text.clear();
    // Custom units carry their own texts, so they are answered before the module check and work
    // without satellite texts.
    if (CUnitCatalogue::IsCustomUnit(unit)) {
        CCustomUnits::Unit info;
        HRESULT hr = custom_.Get(unit, info);
        if (SUCCEEDED(hr)) text = abbreviation ? info.abbr : info.name;
        return hr;
    }
    if (!texts_) return E_ODT_NO_RESOURCE_MODULE;
    const auto ids = CUnitCatalogue::UnitTexts(unit);
    if (!ids) return E_ODT_INVALID_ARG;
    // For UNIT_MMOL the catalogue gives the identifiers 262 and 201; the name loads 262 and the
    // abbreviation 201.
    return SatelliteName(abbreviation ? ids->abbrId : ids->nameId, text);
}

HRESULT CMeasurement::GetUnitName(std::int32_t unit, std::string& name) const { return UnitText(unit, false, name); }
HRESULT CMeasurement::GetUnitAbbr(std::int32_t unit, std::string& abbr) const { return UnitText(unit, true, abbr); }

HRESULT CMeasurement::BuiltInCarb(std::int32_t unit, _E_CARB_CONVERSION carbConv, CarbInfo& info) const
{
    // The grams are dereferenced without a check, so the unit must be a built-in carbohydrate
    // unit. GetCarbInfo tests this first, and the locale lists name no other units. If a text then
    // fails to load, unit, class and grams are already set, so callers must go by the result code.
    info = {static_cast<_E_UNIT_OF_MEAS>(unit), carbConv, {}, {}, *CUnitCatalogue::BuiltInGramsPerUnit(unit)};
    HRESULT hr = GetUnitName(unit, info.name);
    return FAILED(hr) ? hr : GetUnitAbbr(unit, info.abbr);
}

HRESULT CMeasurement::GetCarbInfo(std::int32_t unit, CarbInfo& info) const
{
    if (CUnitCatalogue::IsCustomUnit(unit)) {
        CCustomUnits::Unit custom;
        HRESULT hr = custom_.Get(unit, custom);
        if (SUCCEEDED(hr))
            info = {static_cast<_E_UNIT_OF_MEAS>(unit), CARB_CUSTOM, custom.name, custom.abbr, custom.gramsPerUnit};
        return hr;
    }
    if (!CUnitCatalogue::IsBuiltInCarbUnit(unit)) return E_ODT_INVALID_ARG;
    // A single look-up takes its class from BuiltInCarbClass, not from the locale's list, and so
    // works for a locale that has no list.
    return BuiltInCarb(unit, CUnitCatalogue::BuiltInCarbClass(unit, locale_), info);
}

HRESULT CMeasurement::GetAllCarbsInfo(std::vector<CarbInfo>& carbs) const
{
    carbs.clear();
    std::vector<CCustomUnits::Unit> customUnits;
    // The store is read before the locale is looked at, so a database failure is reported ahead of
    // E_ODT_LOCALE_NOT_SET.
    HRESULT hr = custom_.GetAll(customUnits);
    CUnitCatalogue::CarbList list{};
    if (SUCCEEDED(hr)) hr = CUnitCatalogue::BuiltInCarbList(locale_, list);
    for (std::size_t i = 0; SUCCEEDED(hr) && i < list.size(); ++i) {
        CarbInfo info;
        hr = BuiltInCarb(list[i].unit, list[i].carbConv, info);
        // An entry whose texts failed is pushed too, but the failure ends the loop and the whole
        // list is cleared below.
        carbs.push_back(std::move(info));
    }
    if (FAILED(hr)) {
        carbs.clear();
        return hr;
    }
    // Custom units follow the built-in ones in the order the store gave them. Their strings can be
    // moved out because customUnits is not read again.
    for (auto& unit : customUnits)
        carbs.push_back({static_cast<_E_UNIT_OF_MEAS>(unit.unit), CARB_CUSTOM, std::move(unit.name),
                         std::move(unit.abbr), unit.gramsPerUnit});
    return S_OK;
}

HRESULT CMeasurement::ValidateCustomCarb(const CarbInfo& info, CarbValidation& valid) const
{
    // The second member, carbConv, is set to DATA_VALID unconditionally and plays no part in the
    // verdict. The caller gets a result for each field even when several fail.
    valid = {ValidateNumber(info.unit, c_carbCriteria.intUnit), DATA_VALID,
             ValidateText(info.name, c_carbCriteria.txtName), ValidateText(info.abbr, c_carbCriteria.txtAbbr),
             ValidateNumber(info.convFactor, c_carbCriteria.fpConvFactor)};
    const bool ok = valid.unit == DATA_VALID && valid.name == DATA_VALID && valid.abbr == DATA_VALID &&
                    valid.convFactor == DATA_VALID;
    return ok ? S_OK : E_ODT_VALIDATION_ERR;
}

HRESULT CMeasurement::AddCustomCarb(CarbInfo& info)
{
    CarbValidation valid{};
    HRESULT hr = ValidateCustomCarb(info, valid);
    if (FAILED(hr)) return hr;
    // The 0 is a placeholder; the store picks the number. The unit passed in by the caller still
    // has to pass validation above, and is replaced only when the store succeeds.
    CCustomUnits::Unit unit{0, info.name, info.abbr, info.convFactor};
    hr = custom_.Add(unit);
    if (SUCCEEDED(hr)) info.unit = static_cast<_E_UNIT_OF_MEAS>(unit.unit);
    return hr;
}

HRESULT CMeasurement::UpdateCustomCarb(const CarbInfo& info)
{
    CarbValidation valid{};
    HRESULT hr = ValidateCustomCarb(info, valid);
    if (FAILED(hr)) return hr;
    return custom_.Update({info.unit, info.name, info.abbr, info.convFactor});
}

HRESULT CMeasurement::DeleteCustomCarb(std::int32_t unit)
{
    // The store's Delete does not test the range itself, so built-in numbers are stopped here.
    if (!CUnitCatalogue::IsCustomUnit(unit)) return E_ODT_INVALID_ARG;
    return custom_.Delete(unit);
}

namespace {
// The returned function holds a reference to the store and must not outlive it. The methods below
// use it only for the length of one conversion call. Grams are written only when the unit was
// found.
CUnitConversion::CustomGrams GramsFrom(CCustomUnits& custom)
{
    return [&custom](std::int32_t unit, double& grams) {
        CCustomUnits::Unit info;
        HRESULT hr = custom.Get(unit, info);
        if (SUCCEEDED(hr)) grams = info.gramsPerUnit;
        return hr;
    };
}
} // namespace

HRESULT CMeasurement::Convert(std::int32_t param, std::int32_t from, double value, std::int32_t to,
                              double& result) const
{
    // Locale 0 means none is set, which stops conversions between different carbohydrate units.
    return CUnitConversion::Convert(param, from, value, to, locale_ != 0, GramsFrom(custom_), result);
}

HRESULT CMeasurement::FromStandard(std::int32_t param, double stdValue, std::int32_t to, double& result) const
{
    return CUnitConversion::FromStandard(param, stdValue, to, locale_ != 0, GramsFrom(custom_), result);
}

HRESULT CMeasurement::ToStandard(std::int32_t param, std::int32_t from, double value, double& stdValue) const
{
    return CUnitConversion::ToStandard(param, from, value, locale_ != 0, GramsFrom(custom_), stdValue);
}

} // namespace OrviaData
