#pragma once
// The display units of a blood-glucose chart, filled by the charts from the
// report's unit helpers and passed by value. A new one holds empty texts.
#include "VelOrviaData/VelOrviaDataTypes.h"

#include <cstdint>
#include <string>

struct S_UNIT_PARAMS {
    std::string strBgUnits;     // the display unit's abbreviation for the axis
    std::string strBgAxisTitle; // the blood-glucose axis title text
    std::string strCarbUnits;   // the carbohydrate unit's abbreviation
    std::string strInsulinAbbrev[VELORVIADATALib::INSULIN_TOTAL_INS]; // by insulin
    VELORVIADATALib::_E_UNIT_OF_MEAS eUnit = VELORVIADATALib::_E_UNIT_OF_MEAS{};
    std::int16_t nBgPrecision = 0;   // decimals shown
    std::int16_t nCarbPrecision = 0;
};
