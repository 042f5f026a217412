/*
 * Fetches display texts for enumeration values from the satellite strings, keeps them by value and
 * copies them into the caller's buffer.
 */
#include "VelUtilities/CEnumText.h"

#include "VelUtilities/Locale.h"
#include "platform/sys/Utf.h"

#include <algorithm>

// Returns the number of bytes copied without the terminator, for which one byte of size is kept
// back.
int CopyTextToBuffer(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    const std::size_t n = platform::sys::Utf8PrefixWithinBytes(text, static_cast<std::size_t>(size - 1)).size();
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::string CutToChars(const std::string& text, int maxChars)
{
    return std::string(platform::sys::Utf8Prefix(text, maxChars > 0 ? static_cast<std::size_t>(maxChars) : 0));
}

int CEnumText::GetText(std::int32_t value, std::optional<std::uint32_t> stringId, char* buffer, int size)
{
    CopyTextToBuffer({}, buffer, size);
    if (!stringId) return 0;
    std::string& text = cache_[value];
    // An empty text counts as not cached, so a string that was not found is looked up again.
    if (text.empty()) {
        const platform::locale::SatelliteBundle* satellite = VelUtilities::GetErrorModule();
        if (satellite) text = CutToChars(satellite->FindString(*stringId).value_or(std::string{}), kMaxChars);
    }
    return CopyTextToBuffer(text, buffer, size);
}
