/*
 * Passes a field's value and criteria to the shared validators; a number's precision and increment
 * take no part in the check.
 */
#include "store/FieldValidation.h"

#include "data/common/FieldValidators.h"

namespace OrviaData {

using namespace VELORVIADATALib;

// The checks are the data stores' shared validators.
_E_VALIDATION ValidateNumber(double value, const NumericCriteria& criteria)
{
    return static_cast<_E_VALIDATION>(validation::CheckNumber(value, criteria.applicable, criteria.minValue,
                                                              criteria.maxValue, criteria.defaultValue));
}

_E_VALIDATION ValidateText(std::string_view text, const TextCriteria& criteria)
{
    // Characters are counted, not bytes: "Müller" is 6 characters but 7 bytes in UTF-8.
    return static_cast<_E_VALIDATION>(validation::CheckText(validation::CharacterCount(text), criteria.applicable,
                                                            criteria.required, criteria.maxLen));
}

} // namespace OrviaData
