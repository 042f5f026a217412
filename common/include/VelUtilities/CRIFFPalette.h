#pragma once
// Builds a palette from a RIFF palette resource: "RIFF", length, "PAL ",
// chunk name, data length n (32-bit little-endian), then 4-byte entries
// (red, green, blue, unused) from byte 20. Every entry is flagged
// PC_NOCOLLAPSE.
#include "platform/gdi/GdiObjects.h"

#include <string_view>

class CRIFFPalette {
public:
    // A new palette (the caller owns it), or null when the resource is not a
    // RIFF palette, an entry's colour would reach past the data or the
    // resource is shorter than its data length says.
    static platform::gdi::HPALETTE Create(std::string_view resource);
};
