#pragma once
// The fonts rich-text cells draw with, made once per look and kept for the
// grid's life, so painting and fitting many cells creates no font twice.
// UI thread only.
#include "platform/gdi/GdiObjects.h"

#include <map>
#include <tuple>
#include <string>

namespace platform::grid {

class RichTextFonts {
public:
    // The font of `font`'s face, height and weight (the rest of `font` as given).
    gdi::HFONT Get(const gdi::LOGFONT& font);

private:
    using Key = std::tuple<std::string, int, int, int>; // face, height, weight, charset
    std::map<Key, gdi::CFont> fonts_;
};

} // namespace platform::grid
