/*
 * Stateless text routines that work on bytes. NextToken reads a line field by field: it trims each
 * token through TrimBlanks and leaves the cursor where the next call has to begin, so a caller
 * passes the same cursor again for the next field. FormatText and TableMessage build message
 * texts, and OneLogLine makes a text fit for a single log line.
 */
#include "TextHelpers.h"

#include <array>

namespace VelKjfConv {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string FormatText(std::string_view text, const std::vector<std::string>& inserts) {
    static constexpr std::array<std::string_view, 4> kPlaceholders{"%s", "%3d", "%ld", "%d"};
    std::string result(text);
    std::size_t searchFrom = 0;
    for (const std::string& insert : inserts) {
        std::size_t best = std::string::npos;
        std::size_t bestLength = 0;
        for (std::string_view placeholder : kPlaceholders) {
            std::size_t at = result.find(placeholder, searchFrom);
            // npos is the largest size_t, so a placeholder that is not found cannot win the
            // comparison.
            if (at < best) {
                best = at;
                bestLength = placeholder.size();
            }
        }
        if (best == std::string::npos) break;
        result.replace(best, bestLength, insert);
        // An insert that itself holds "%d" is not a placeholder.
        searchFrom = best + insert.size();
    }
    return result;
}

bool NextToken(TokenCursor& cursor, char separator, std::string& token) {
    std::string_view rest = cursor.rest;
    std::size_t at = rest.find(separator);
    std::size_t lineEnd = rest.find('\n');
    if (at != std::string_view::npos && (lineEnd == std::string_view::npos || at < lineEnd)) {
        std::string_view raw = rest.substr(0, at);
        token = std::string(TrimBlanks(raw));
        // With 'X', "5X3" yields "5" and leaves "X3"; the next call finds nothing before the 'X',
        // steps over it and yields an empty token, leaving "3".
        bool stopOnSeparator = separator == 'X' && !raw.empty();
        cursor.rest = rest.substr(stopOnSeparator ? at : at + 1);
        return true;
    }
    if (lineEnd == std::string_view::npos) return false;
    token = std::string(TrimBlanks(rest.substr(0, lineEnd)));
    // The '\n' stays in the cursor, so further calls return true with an empty token.
    cursor.rest = rest.substr(lineEnd);
    return true;
}

std::string OneLogLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped;
        // unsigned, they pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            line += c;
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        line += "\\x";
        line += kHex[byte >> 4];
        line += kHex[byte & 0xF];
    }
    return line;
}

std::string TableMessage(const std::string& message, const std::string& tableFile) {
    return message + " [" + tableFile + "]";
}

} // namespace VelKjfConv
