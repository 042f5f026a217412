#pragma once
// Conversion factors between the units of one measurement category. Values
// are stored in the standard unit of their category (blood glucose in mg/dL)
// and converted only for display; no rounding happens here.
#include <cstdint>
#include <functional>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

using namespace VELORVIADATALib;

class CUnitConversion {
public:
    // mmol/L per mg/dL.
    static constexpr double c_mmolPerMgdl = 0.055494;
    // mg/dL per mmol/L, computed once by division.
    static constexpr double c_mgdlPerMmol = 1.0 / c_mmolPerMgdl;

    // Grams of carbohydrate in one custom unit (value 100 and up), read from
    // wherever custom units are kept; a failure code is passed on unchanged.
    using CustomGrams = std::function<HRESULT(std::int32_t unit, double& grams)>;

    // The factor that turns a value in `from` into a value in `to`. Carbohydrate
    // conversions between different units need a locale (`localeSet`) and
    // consult `customGrams` for custom units. `factor` is written only on success.
    static HRESULT Factor(std::int32_t param, std::int32_t from, std::int32_t to, bool localeSet,
                          const CustomGrams& customGrams, double& factor);

    // value * Factor(...), written to `result` only on success.
    static HRESULT Convert(std::int32_t param, std::int32_t from, double value, std::int32_t to, bool localeSet,
                           const CustomGrams& customGrams, double& result);
    static HRESULT FromStandard(std::int32_t param, double stdValue, std::int32_t to, bool localeSet,
                                const CustomGrams& customGrams, double& result);
    static HRESULT ToStandard(std::int32_t param, std::int32_t from, double value, bool localeSet,
                              const CustomGrams& customGrams, double& stdValue);
};

} // namespace OrviaData
