#pragma once
// Presentation of measurements: limits, decimals and step of each category in
// its display unit, and values as display texts (for the screen with the
// user's decimal separator, for comma-separated files with ".") and back.
// Display units and conversions come from the measurement object that owns
// this one.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "locale/SatelliteText.h"
#include "presentation/CPresentationTable.h"

namespace OrviaData {

class CPresentation {
public:
    using DisplayUnitOf = std::function<HRESULT(std::int32_t param, VELORVIADATALib::_E_UNIT_OF_MEAS& unit)>;
    using FromStandard = std::function<HRESULT(std::int32_t param, double stdValue, std::int32_t unit, double& value)>;

    struct MeasDisplayParam {
        VELORVIADATALib::_E_UNIT_OF_MEAS unit;
        CPresentationTable::Limits limits;
    };

    CPresentation(DisplayUnitOf displayUnit, FromStandard fromStandard);

    HRESULT GetMeasDisplayParameters(std::int32_t param, MeasDisplayParam& params) const;
    // The display text of a measurement; `separator` is the decimal separator
    // to use. Blood glucose outside the meter's range and ketone levels are
    // satellite texts.
    HRESULT GetMeasDisplayText(std::int32_t param, double value, bool valueIsStdUnit, std::int32_t meterRange,
                               std::string_view separator, const TextLookup& texts, std::string& text) const;
    HRESULT GetItemDisplayParameters(std::int32_t item, CPresentationTable::Limits& limits) const;
    HRESULT GetItemDisplayText(std::int32_t item, double value, std::string_view separator, std::string& text) const;

private:
    DisplayUnitOf displayUnit_;
    FromStandard fromStandard_;
};

} // namespace OrviaData
