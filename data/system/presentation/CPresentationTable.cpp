/*
 * Holds the fixed presentation data in three small arrays and answers lookups on them by linear
 * search. An empty optional means there is no entry, and callers act on it: CCommonMeas treats a
 * missing default as a locale without defaults, and CPresentation derives carbohydrate limits when
 * no row fits. The tables are constant, so the lookups share no changing state.
 */
#include "presentation/CPresentationTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "units/CUnitCatalogue.h"

namespace OrviaData {

namespace {

struct MeasRow {
    _E_MEAS_PARAM param;
    _E_UNIT_OF_MEAS unit;
    CPresentationTable::Limits limits;
};

// Category and unit together form the key, which is why blood glucose has two rows. The limits are
// in the row's own unit, in the order maximum, minimum, decimals, step: in mmol 55.4, 0, one
// decimal, 0.1.
constexpr std::array<MeasRow, 5> c_measRows{{
    {PARAM_BG, UNIT_MGDL, {999, 0, 0, 1}},
    {PARAM_BG, UNIT_MMOL, {55.4, 0, 1, 0.1}},
    {PARAM_KETONES, UNIT_NONE, {5, 0, 0, 1}},
    {PARAM_HBA1C, UNIT_PCT, {25, 0, 1, 0.1}},
    {PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, {255, 0, 0, 1}},
}};

struct ItemRow {
    _E_DISPLAY_ITEM item;
    CPresentationTable::Limits limits;
};

constexpr std::array<ItemRow, 3> c_itemRows{{
    {ITEM_INSULIN_DOSE, {127.9, 0, 1, 0.1}},
    {ITEM_CARB_CONV_FACTOR, {99, 1, 0, 1}},
    {ITEM_EXER_DURATION, {720, 0, 0, 5}},
}};

// Display units of blood glucose and carbohydrates per locale; ketones are
// always shown without a unit and HbA1c in percent.
struct LocaleUnits {
    std::initializer_list<std::uint32_t> locales;
    _E_UNIT_OF_MEAS bg;
    _E_UNIT_OF_MEAS carb;
};

// A locale belongs in one entry only, because the lookup answers from the first entry that lists
// it.
const LocaleUnits c_localeUnits[] = {
    {{1031}, UNIT_MMOL, UNIT_CARB_BE},
    {{2057, 1043, 1053}, UNIT_MMOL, UNIT_CARB_GRAM},
    {{1033, 1041, 3082}, UNIT_MGDL, UNIT_CARB_GRAM},
    {{1036}, UNIT_MGDL, UNIT_CARB_CE_20},
    {{1040}, UNIT_MGDL, UNIT_CARB_CE_12},
    {{1045}, UNIT_MGDL, UNIT_CARB_CE_10},
};

} // namespace

std::optional<CPresentationTable::Limits> CPresentationTable::MeasLimits(std::int32_t param, std::int32_t unit)
{
    for (const MeasRow& row : c_measRows)
        if (row.param == param && row.unit == unit) return row.limits;
    return std::nullopt;
}

std::optional<CPresentationTable::Limits> CPresentationTable::ItemLimits(std::int32_t item)
{
    for (const ItemRow& row : c_itemRows)
        if (row.item == item) return row.limits;
    return std::nullopt;
}

std::optional<_E_UNIT_OF_MEAS> CPresentationTable::DefaultDisplayUnit(std::uint32_t locale, std::int32_t param)
{
    for (const LocaleUnits& entry : c_localeUnits) {
        if (std::find(entry.locales.begin(), entry.locales.end(), locale) == entry.locales.end()) continue;
        // With the locale found the answer is final: an unknown category gives nothing at once
        // instead of trying further entries.
        switch (param) {
        case PARAM_BG: return entry.bg;
        case PARAM_KETONES: return UNIT_NONE;
        case PARAM_HBA1C: return UNIT_PCT;
        case PARAM_CARBOHYDRATE: return entry.carb;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

bool CPresentationTable::IsDisplayUnitOf(std::int32_t param, std::int32_t unit)
{
    switch (param) {
    case PARAM_BG: return unit == UNIT_MGDL || unit == UNIT_MMOL;
    case PARAM_KETONES: return unit == UNIT_NONE;
    case PARAM_HBA1C: return unit == UNIT_PCT;
    // Carbohydrates are the one category whose units are not a fixed list here; custom units count
    // as well as the built-in ones.
    case PARAM_CARBOHYDRATE: return CUnitCatalogue::IsBuiltInCarbUnit(unit) || CUnitCatalogue::IsCustomUnit(unit);
    default: return false;
    }
}

std::optional<std::uint32_t> CPresentationTable::KetoneLevelTextId(double value)
{
    const double level = std::trunc(value);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    // Truncation comes first: 4.9 becomes level 4 and text 295, 5.9 still counts as 5 and gives
    // 296, 6 gives nothing, and -0.5 becomes level 0.
    if (!(level >= 0 && level <= 5)) return std::nullopt;
    return 291 + static_cast<std::uint32_t>(level);
}

} // namespace OrviaData
