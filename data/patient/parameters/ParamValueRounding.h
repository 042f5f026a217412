#pragma once
// Parameter values in their stored units: ketones as a whole-number level,
// HbA1c in percent with one decimal. Rounding works on the value's shortest
// decimal text, so that 6.45 (held in binary as 6.4499999...) becomes 6.5.
#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

// `value` rounded to `decimals` places, halves away from zero; values that
// are not finite stay as they are.
double RoundDecimal(double value, int decimals);
// Ketones to a whole number, HbA1c to one decimal, other categories unchanged.
double RoundParamValue(VELMETAPATIENTLib::_E_MEAS_PARAM category, double value);

} // namespace MetaPatient
