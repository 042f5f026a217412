#pragma once
// The constant unit tables of the system data store: measurement categories,
// their standard units, the satellite text identifiers of categories and
// units, and the nine built-in carbohydrate units with their grams and their
// standing in each locale.
#include <array>
#include <cstdint>
#include <optional>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

using namespace VELORVIADATALib;

class CUnitCatalogue {
public:
    // The four categories in the order every list gives them.
    static constexpr std::array<_E_MEAS_PARAM, 4> c_categories{PARAM_BG, PARAM_KETONES, PARAM_HBA1C,
                                                               PARAM_CARBOHYDRATE};

    struct UnitTextIds {
        std::uint32_t nameId;
        std::uint32_t abbrId;
    };
    struct CarbEntry {
        _E_UNIT_OF_MEAS unit;
        _E_CARB_CONVERSION carbConv;
    };
    using CarbList = std::array<CarbEntry, 9>;

    static bool IsCategory(std::int32_t param);
    // S_OK with the standard (stored) unit of a category, E_ODT_INVALID_ARG otherwise.
    static HRESULT GetStandardUnit(std::int32_t param, _E_UNIT_OF_MEAS& unit);
    static std::optional<std::uint32_t> CategoryTextId(std::int32_t param);
    static std::optional<UnitTextIds> UnitTexts(std::int32_t unit);

    static bool IsBuiltInCarbUnit(std::int32_t unit) { return unit >= UNIT_CARB_GRAM && unit <= UNIT_CARB_CE_10; }
    static bool IsCustomUnit(std::int32_t unit) { return unit >= UNIT_MIN_CUSTOM_UNIT; }
    // Grams of carbohydrate in one built-in carbohydrate unit.
    static std::optional<double> BuiltInGramsPerUnit(std::int32_t unit);

    // The built-in carbohydrate units in the order and class the full list
    // gives for a locale; E_ODT_LOCALE_NOT_SET for a locale without a list.
    static HRESULT BuiltInCarbList(std::uint32_t locale, CarbList& list);
    // The class of one built-in unit as a single look-up reports it. This rule
    // differs from the list for some locales (CE 15 under 1041) on purpose:
    // callers depend on both answers.
    static _E_CARB_CONVERSION BuiltInCarbClass(std::int32_t unit, std::uint32_t locale);
};

} // namespace OrviaData
