/*
 * Splits one name text into last and first name, trying the comma before the blank.
 */
#include "PatientName.h"

#include "TextHelpers.h"

namespace VelKjfConv {

SplitName SplitPatientName(std::string_view name) {
    static const std::string kNoFirstName(1, '-');
    name = TrimBlanks(name);
    // The comma goes first because a last name may hold blanks: "Van Last, First" gives "Van Last"
    // and "First", not first name "Van".
    std::size_t comma = name.find(',');
    if (comma != std::string_view::npos) {
        std::string_view first = TrimBlanks(name.substr(comma + 1));
        return {std::string(TrimBlanks(name.substr(0, comma))), first.empty() ? kNoFirstName : std::string(first)};
    }
    std::size_t blank = name.find(' ');
    if (blank != std::string_view::npos) {
        return {std::string(TrimBlanks(name.substr(blank + 1))), std::string(name.substr(0, blank))};
    }
    return {std::string(name), kNoFirstName};
}

} // namespace VelKjfConv
