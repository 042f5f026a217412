#include "SatelliteText.h"

namespace OrviaData {

std::optional<std::string> LoadText(const TextLookup& texts, std::uint32_t id, std::size_t bufferChars)
{
    if (!texts)
        return std::nullopt;
    std::optional<std::string> text = texts(id);
    if (!text)
        return std::nullopt;
    const std::size_t maxChars = bufferChars > 0 ? bufferChars - 1 : 0;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text->size(); ++i) {
        // Count lead bytes only; cut before the lead byte of character maxChars + 1.
        if ((static_cast<unsigned char>((*text)[i]) & 0xC0) != 0x80 && chars++ == maxChars) {
            text->resize(i);
            break;
        }
    }
    return text;
}

} // namespace OrviaData
