#pragma once
// Checks of one field against its criteria descriptor: numbers against
// minimum, maximum and the default that stands for "not given", texts
// against their length and whether they are required.
#include <cstdint>
#include <string_view>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

struct NumericCriteria {
    bool applicable;
    double minValue;
    double maxValue;
    double defaultValue;
    std::uint16_t precision;
    double increment;
};

struct TextCriteria {
    bool applicable;
    bool required;
    std::uint16_t maxLen; // characters
};

VELORVIADATALib::_E_VALIDATION ValidateNumber(double value, const NumericCriteria& criteria);
// `text` is UTF-8; nothing (a null string) counts as empty.
VELORVIADATALib::_E_VALIDATION ValidateText(std::string_view text, const TextCriteria& criteria);

} // namespace OrviaData
