/*
 * Checks a number or a UTF-8 text against its field's criteria and answers with the first rule it
 * breaks.
 */
#include "FieldValidation.h"

namespace OrviaData {

using namespace VELORVIADATALib;

_E_VALIDATION ValidateNumber(double value, const NumericCriteria& criteria)
{
    // The default passes even when it lies outside the limits.
    if (!criteria.applicable || value == criteria.defaultValue)
        return DATA_VALID;
    if (value < criteria.minValue)
        return DATA_BELOW_LIMIT;
    if (value > criteria.maxValue)
        return DATA_ABOVE_LIMIT;
    return DATA_VALID;
}

_E_VALIDATION ValidateText(std::string_view text, const TextCriteria& criteria)
{
    if (!criteria.applicable)
        return DATA_VALID;
    if (text.empty())
        return criteria.required ? DATA_REQUIRED_DATA_MISSING : DATA_VALID;
    std::size_t chars = 0;
    // Skips UTF-8 continuation bytes: C3 A9 counts as one character.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++chars;
    return chars > criteria.maxLen ? DATA_TEXT_EXCEEDS_MAX_LEN : DATA_VALID;
}

} // namespace OrviaData
