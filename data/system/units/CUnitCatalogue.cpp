/*
 * Holds the fixed facts about built-in units in two tables, one with texts and grams per unit and
 * one with the order and class of carbohydrate units per locale. The look-ups search these tables
 * or switch on the value and keep no state, so they can be called in any order. Custom units do
 * not appear here, and asking for one gives an empty optional. The class of a unit is recorded
 * twice, in the locale lists and in BuiltInCarbClass, so a change to one calls for a look at the
 * other.
 */
#include "units/CUnitCatalogue.h"

#include <algorithm>
#include <initializer_list>

namespace OrviaData {

namespace {

struct UnitRow {
    _E_UNIT_OF_MEAS unit;
    std::uint32_t nameId;
    std::uint32_t abbrId;
    double grams; // 0 for units that are not carbohydrate units
};

// The array size is stated, so one row too many fails to compile, but one too few leaves a
// zero-filled row without any message. Rows are found by unit value, so their order does not
// matter.
constexpr std::array<UnitRow, 12> c_units{{
    {UNIT_MGDL, 261, 200, 0},
    {UNIT_MMOL, 262, 201, 0},
    {UNIT_PCT, 260, 202, 0},
    {UNIT_CARB_GRAM, 253, 203, 1},
    {UNIT_CARB_CE_12, 255, 205, 12},
    {UNIT_CARB_CE_15, 267, 265, 15},
    {UNIT_CARB_CE_20, 268, 266, 20},
    {UNIT_CARB_BE, 254, 204, 12},
    {UNIT_CARB_BW, 256, 206, 10},
    {UNIT_CARB_KE, 258, 208, 10},
    {UNIT_CARB_KHE, 259, 209, 10},
    {UNIT_CARB_CE_10, 317, 318, 10},
}};

const UnitRow* FindUnit(std::int32_t unit)
{
    auto it = std::find_if(c_units.begin(), c_units.end(), [unit](const UnitRow& r) { return r.unit == unit; });
    // The pointer goes into the constant table and stays valid for the whole run; null means the
    // unit is not built in.
    return it == c_units.end() ? nullptr : &*it;
}

constexpr auto S = CARB_STANDARD;
constexpr auto O = CARB_OTHER;

struct LocaleCarbs {
    std::initializer_list<std::uint32_t> locales;
    CUnitCatalogue::CarbList list;
};

// The first entry that names the locale wins, and each locale appears once. Every list holds all
// nine carbohydrate units, with the standard ones ahead of the others. An entry left out would
// still compile and leave a zero-filled place at the end, because CarbList has a fixed size.
const LocaleCarbs c_localeCarbs[] = {
    {{1031},
     {{{UNIT_CARB_GRAM, S},
       {UNIT_CARB_CE_15, S},
       {UNIT_CARB_BE, S},
       {UNIT_CARB_KE, S},
       {UNIT_CARB_KHE, S},
       {UNIT_CARB_BW, S},
       {UNIT_CARB_CE_12, O},
       {UNIT_CARB_CE_20, O},
       {UNIT_CARB_CE_10, O}}}},
    {{1033, 1041, 2057},
     {{{UNIT_CARB_GRAM, S},
       {UNIT_CARB_CE_15, S},
       {UNIT_CARB_CE_12, O},
       {UNIT_CARB_CE_20, O},
       {UNIT_CARB_BE, O},
       {UNIT_CARB_KE, O},
       {UNIT_CARB_KHE, O},
       {UNIT_CARB_BW, O},
       {UNIT_CARB_CE_10, O}}}},
    {{1036},
     {{{UNIT_CARB_GRAM, S},
       {UNIT_CARB_CE_20, S},
       {UNIT_CARB_CE_12, O},
       {UNIT_CARB_CE_15, O},
       {UNIT_CARB_BE, O},
       {UNIT_CARB_KE, O},
       {UNIT_CARB_KHE, O},
       {UNIT_CARB_BW, O},
       {UNIT_CARB_CE_10, O}}}},
    {{1040},
     {{{UNIT_CARB_GRAM, S},
       {UNIT_CARB_CE_12, S},
       {UNIT_CARB_CE_15, O},
       {UNIT_CARB_CE_20, O},
       {UNIT_CARB_BE, O},
       {UNIT_CARB_KE, O},
       {UNIT_CARB_KHE, O},
       {UNIT_CARB_BW, O},
       {UNIT_CARB_CE_10, O}}}},
    {{1045},
     {{{UNIT_CARB_GRAM, S},
       {UNIT_CARB_CE_10, S},
       {UNIT_CARB_CE_12, O},
       {UNIT_CARB_CE_15, O},
       {UNIT_CARB_CE_20, O},
       {UNIT_CARB_BE, O},
       {UNIT_CARB_KE, O},
       {UNIT_CARB_KHE, O},
       {UNIT_CARB_BW, O}}}},
    {{1043, 1053, 3082},
     {{{UNIT_CARB_GRAM, S},
       {UNIT_CARB_CE_12, O},
       {UNIT_CARB_CE_15, O},
       {UNIT_CARB_CE_20, O},
       {UNIT_CARB_BE, O},
       {UNIT_CARB_KE, O},
       {UNIT_CARB_KHE, O},
       {UNIT_CARB_BW, O},
       {UNIT_CARB_CE_10, O}}}},
};

bool OneOf(std::uint32_t locale, std::initializer_list<std::uint32_t> locales)
{
    return std::find(locales.begin(), locales.end(), locale) != locales.end();
}

} // namespace

bool CUnitCatalogue::IsCategory(std::int32_t param)
{
    return std::find(c_categories.begin(), c_categories.end(), param) != c_categories.end();
}

HRESULT CUnitCatalogue::GetStandardUnit(std::int32_t param, _E_UNIT_OF_MEAS& unit)
{
    switch (param) {
    case PARAM_BG: unit = UNIT_MGDL; return S_OK;
    // Ketones are a valid category without a unit of their own, so this is success with UNIT_NONE
    // and not an error.
    case PARAM_KETONES: unit = UNIT_NONE; return S_OK;
    case PARAM_HBA1C: unit = UNIT_PCT; return S_OK;
    case PARAM_CARBOHYDRATE: unit = UNIT_CARB_GRAM; return S_OK;
    // The output is not written for an unknown category.
    default: return E_ODT_INVALID_ARG;
    }
}

std::optional<std::uint32_t> CUnitCatalogue::CategoryTextId(std::int32_t param)
{
    switch (param) {
    case PARAM_BG: return 188;
    case PARAM_KETONES: return 189;
    case PARAM_HBA1C: return 190;
    case PARAM_CARBOHYDRATE: return 199;
    default: return std::nullopt;
    }
}

std::optional<CUnitCatalogue::UnitTextIds> CUnitCatalogue::UnitTexts(std::int32_t unit)
{
    const UnitRow* row = FindUnit(unit);
    if (!row) return std::nullopt;
    return UnitTextIds{row->nameId, row->abbrId};
}

std::optional<double> CUnitCatalogue::BuiltInGramsPerUnit(std::int32_t unit)
{
    const UnitRow* row = FindUnit(unit);
    // Rows with 0 grams, such as UNIT_MGDL, are treated like unknown units. Callers therefore get
    // a positive number or nothing and can divide by it.
    if (!row || row->grams <= 0) return std::nullopt;
    return row->grams;
}

HRESULT CUnitCatalogue::BuiltInCarbList(std::uint32_t locale, CarbList& list)
{
    for (const LocaleCarbs& entry : c_localeCarbs) {
        if (OneOf(locale, entry.locales)) {
            list = entry.list;
            return S_OK;
        }
    }
    // Reached for locale 0 and also for a set locale that no entry names; the list is then left as
    // it was.
    return E_ODT_LOCALE_NOT_SET;
}

// Unlike BuiltInCarbList this cannot fail. For a locale not named below, the gram is standard and
// the other units are CARB_OTHER. For example, UNIT_CARB_CE_20 is standard under 1036 and other
// under 1031.
_E_CARB_CONVERSION CUnitCatalogue::BuiltInCarbClass(std::int32_t unit, std::uint32_t locale)
{
    bool standard = false;
    switch (unit) {
    case UNIT_CARB_GRAM: standard = true; break;
    case UNIT_CARB_CE_12: standard = locale == 1040; break;
    case UNIT_CARB_CE_15: standard = OneOf(locale, {1031, 2057, 1033}); break;
    case UNIT_CARB_CE_20: standard = locale == 1036; break;
    case UNIT_CARB_BE:
    case UNIT_CARB_BW:
    case UNIT_CARB_KE:
    case UNIT_CARB_KHE: standard = locale == 1031; break;
    case UNIT_CARB_CE_10: standard = locale == 1045; break;
    default: break;
    }
    return standard ? CARB_STANDARD : CARB_OTHER;
}

} // namespace OrviaData
