#include "VelUtilities/CRIFFPalette.h"

#include <cstdint>

using platform::gdi::CreatePalette;
using platform::gdi::HPALETTE;
using platform::gdi::LOGPALETTE;
using platform::gdi::PC_NOCOLLAPSE;

HPALETTE CRIFFPalette::Create(std::string_view resource)
{
    constexpr std::size_t kDataStart = 20;
    if (resource.size() < kDataStart || resource.substr(0, 4) != "RIFF" || resource.substr(8, 4) != "PAL ")
        return nullptr;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(resource[i]); };
    const std::uint32_t length =
        byte(16) | (byte(17) << 8) | (byte(18) << 16) | (static_cast<std::uint32_t>(byte(19)) << 24);
    if (resource.size() - kDataStart < length) return nullptr;
    LOGPALETTE palette;
    palette.palVersion = 0x300;
    // The palette has length / 4 entries (a 16-bit count), the data's first
    // four bytes included. Every 4-byte step of the data is read; a step whose
    // three colour bytes pass the data's end spoils the palette, and a step
    // past the counted entries (a trailing part) adds nothing.
    const std::uint16_t count = static_cast<std::uint16_t>(length / 4);
    for (std::uint32_t offset = 0; offset < length; offset += 4) {
        if (offset + 3 > length) return nullptr;
        const std::size_t at = kDataStart + offset;
        if (palette.palPalEntry.size() < count)
            palette.palPalEntry.push_back({byte(at), byte(at + 1), byte(at + 2), PC_NOCOLLAPSE});
    }
    return CreatePalette(palette);
}
