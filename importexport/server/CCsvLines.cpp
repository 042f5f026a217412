/*
 * Formats CSV cells with static functions that keep no state, and collects the finished rows in
 * text_ through Line.
 */
#include "importexport/server/CCsvLines.h"

#include <charconv>
#include <cmath>

namespace ImportExport {

std::string CCsvLines::Quoted(std::string_view text)
{
    std::string cell = "\"";
    for (char c : text) {
        if (c == '"') cell += '"';
        cell += c;
    }
    return cell + '"';
}

std::string CCsvLines::Bare(std::string_view text)
{
    return text.find_first_of(",\"\r\n") == std::string_view::npos ? std::string(text) : Quoted(text);
}

std::string CCsvLines::Number(double value, int decimals)
{
    // NaN and infinity are written as zero, since to_chars would put words into the cell.
    if (!std::isfinite(value)) value = 0.0;
    // The largest double has 309 digits before the point, so 400 characters leave room for 89
    // decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

void CCsvLines::Line(std::string_view text)
{
    text_.append(text);
    text_.append("\r\n");
}

} // namespace ImportExport
