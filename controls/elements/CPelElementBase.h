#pragma once
// The state every element (and the contained window) shares: its listener,
// colours, font and palette, and whether it is enabled.
#include "controls/elements/CPelElementListener.h"
#include "controls/painting/CPelPainter.h"
#include "platform/com/Unknown.h"

class CPelElementBase : public CPelPainter {
public:
    explicit CPelElementBase(CPelElementListener* listener) : m_listener(listener) {}

    virtual void SetBackColor(COLORREF color) { m_backColor = color; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Takes the font of an OLE font object; null, or an object without IFont,
    // leaves the element without a font. Other failures throw ComError.
    virtual void SetFont(IDispatch* font);
    virtual void SetForeColor(COLORREF color) { m_foreColor = color; }
    virtual void SetPalette(platform::gdi::HPALETTE palette) { m_palette = palette; }

    CPelElementListener* GetListener() const { return m_listener; }
    COLORREF GetBackColor() const { return m_backColor; }
    COLORREF GetForeColor() const { return m_foreColor; }
    CFontHolder& GetFontHolder() { return m_font; }
    bool HasFont() const { return m_font.GetFontHandle() != nullptr; }
    platform::gdi::HPALETTE GetPalette() const { return m_palette; }
    bool IsBaseEnabled() const { return m_enabled; }

private:
    CPelElementListener* m_listener; // not owned
    COLORREF m_backColor = 0x00A4A0A0;
    COLORREF m_foreColor = 0;
    CFontHolder m_font;
    platform::gdi::HPALETTE m_palette = nullptr;
    bool m_enabled = true;
};
