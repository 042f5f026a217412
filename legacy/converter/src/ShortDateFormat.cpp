/*
 * Widens the first two-letter year of a date format to four letters, so "dd.MM.yy" becomes
 * "dd.MM.yyyy".
 */
#include "ShortDateFormat.h"

namespace VelKjfConv {

std::optional<std::string> WidenedShortDateFormat(std::string_view format) {
    std::string result(format);
    // Must come first: "yy" is also found inside "yyyy" and would grow it to six letters.
    if (result.find("yyyy") != std::string::npos || result.find("YYYY") != std::string::npos) return result;
    for (std::string_view year : {std::string_view("yy"), std::string_view("YY")}) {
        std::size_t at = result.find(year);
        if (at != std::string::npos) {
            result.replace(at, year.size(), "yyyy");
            return result;
        }
    }
    return std::nullopt;
}

} // namespace VelKjfConv
