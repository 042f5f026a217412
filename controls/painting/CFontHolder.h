#pragma once
// Holds the font a control draws its text with (its own font property or
// the container's ambient font); may hold none.
#include "platform/gdi/GdiObjects.h"

class CFontHolder {
public:
    // Holds a new font made from the description; false when none could be made.
    bool InitializeFont(const LOGFONT& font) { return m_font.CreateFontIndirect(font); }
    void ReleaseFont() { m_font.DeleteObject(); }
    // The font, or null when the holder is empty.
    HFONT GetFontHandle() const { return m_font; }

private:
    CFont m_font;
};
