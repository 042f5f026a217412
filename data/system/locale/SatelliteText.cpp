#include "locale/SatelliteText.h"

#include "platform/sys/Utf.h"

namespace OrviaData {

std::optional<std::string> LoadText(const TextLookup& texts, std::uint32_t id, std::size_t bufferChars)
{
    if (!texts) return std::nullopt;
    std::optional<std::string> text = texts(id);
    if (!text) return std::nullopt;
    // The buffer keeps one place for its terminator.
    text->resize(platform::sys::Utf8Prefix(*text, bufferChars > 0 ? bufferChars - 1 : 0).size());
    return text;
}

} // namespace OrviaData
