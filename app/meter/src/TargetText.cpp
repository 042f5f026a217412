#include "app/meter/TargetText.h"

std::string FormatTargetText(const std::string& pattern, const std::string& number)
{
    // Until the checked formatter is in: the first text field takes the number.
    std::string text = pattern;
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, number);
    return text;
}
