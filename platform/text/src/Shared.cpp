/*
 * Sorts out byte strings before they are compared as text: a scan for ill-formed UTF-8 decides
 * whether a pair has to be ordered by validity and bytes, and an empty result means both are
 * valid.
 */
#include "platform/text/src/Shared.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform::text::detail {

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT moves i past the sequence it read, so the loop has no increment; an ill-formed
        // one leaves c negative.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::optional<int> CompareMalformed(std::string_view a, std::string_view b)
{
    const bool validA = IsValidUtf8(a), validB = IsValidUtf8(b);
    if (validA && validB) return std::nullopt;
    if (validA != validB) return validA ? -1 : 1;
    const int r = a.compare(b);
    return (r > 0) - (r < 0);
}

void IcuFailed(const char* what)
{
    std::fprintf(stderr, "Beacon: Unicode text comparison failed: %s\n", what);
    std::abort();
}

} // namespace platform::text::detail
