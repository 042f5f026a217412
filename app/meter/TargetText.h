#pragma once
// A target value's text in the settings match: the satellite's printf
// pattern (one text field) filled with the number's display text.
#include <string>

std::string FormatTargetText(const std::string& pattern, const std::string& number);
