/*
 * Creates a font on first request and keeps it, keyed by face, height, weight and character set,
 * for later requests.
 */
#include "platform/grid/RichTextFonts.h"

namespace platform::grid {

gdi::HFONT RichTextFonts::Get(const gdi::LOGFONT& font)
{
    const Key key{std::string(font.lfFaceName), font.lfHeight, font.lfWeight, font.lfCharSet};
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        it = fonts_.emplace(key, gdi::CFont{}).first;
        it->second.CreateFontIndirect(font);
    }
    return it->second;
}

} // namespace platform::grid
