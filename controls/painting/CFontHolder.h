#pragma once
// Holds the font a control draws its text with (its own font property or
// the container's ambient font); may hold none.
#include "platform/gdi/GdiObjects.h"

class CFontHolder {
public:
    // Holds a new font made from the description; false when none could be made.
    bool InitializeFont(const platform::gdi::LOGFONT& font) { return m_font.CreateFontIndirect(font); }
    void ReleaseFont() { m_font.DeleteObject(); }
    // The font, or null when the holder is empty.
    platform::gdi::HFONT GetFontHandle() const { return m_font; }

private:
    platform::gdi::CFont m_font;
};
