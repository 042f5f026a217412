#pragma once
// What a device context tells about its device: kind, resolution, size and,
// for printers, the printable area's offset on the paper. Screens default to
// the primary screen (96 dpi when there is none); tests inject their own.
#include "platform/gdi/GdiConstants.h"

#include <optional>

namespace platform::gdi {

struct DeviceCaps {
    int technology = DT_RASDISPLAY;
    int horzRes = 1024; // pixels
    int vertRes = 768;
    int logPixelsX = 96; // pixels per logical inch
    int logPixelsY = 96;
    int bitsPixel = 32;
    int horzSizeMm = 0; // 0: derived from resolution and pixels per inch
    int vertSizeMm = 0;
    int physicalWidth = 0; // 0: the same as the resolution
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;

    bool IsPrinter() const { return technology == DT_RASPRINTER; }
    // The value GetDeviceCaps answers for `index`; 0 for an unknown index.
    int Value(int index) const;
};

// The screen's capabilities: the injected value, else the primary screen's.
DeviceCaps ScreenDeviceCaps();
// Replaces the screen's capabilities for this process (nothing restores them).
void SetScreenDeviceCaps(std::optional<DeviceCaps> caps);

} // namespace platform::gdi
