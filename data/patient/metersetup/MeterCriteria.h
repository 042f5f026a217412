#pragma once
// One meter set-up value held against its criteria descriptor.
#include "VelMetaPatient/VelMetaPatient.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"

namespace MetaPatient {

inline VELMETAPATIENTLib::_E_VALIDATION CheckMeterValue(double value, const criteria::Numeric& d)
{
    return static_cast<VELMETAPATIENTLib::_E_VALIDATION>(
        validation::CheckNumber(value, d.bApplicable == 1, d.dMinValue, d.dMaxValue, d.dDefaultValue));
}

} // namespace MetaPatient
