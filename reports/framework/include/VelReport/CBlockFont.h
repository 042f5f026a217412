#pragma once
// One font of a printed block, made from the scheme for the job's device
// context, with its line height (the font's tmHeight on that device).
#include "VelUtilities/COrvScheme.h"
#include "platform/gdi/CDC.h"

class CBlockFont {
public:
    CBlockFont(COrvScheme::E_FONT font, int weight) : m_font(font), m_weight(weight) {}
    CBlockFont(const CBlockFont& other) : m_font(other.m_font), m_weight(other.m_weight) {}
    CBlockFont& operator=(const CBlockFont&) = delete;
    ~CBlockFont() { Delete(); }

    // Makes the font at the scheme's size for `dc` and reads its line height.
    void Create(platform::gdi::CDC* dc);
    // Deletes the font; the line height stays until the next Create.
    void Delete() { m_handle.DeleteObject(); }
    platform::gdi::HFONT Handle() const { return m_handle; }
    int LineHeight() const { return m_lineHeight; }

    // Selects the font into a device context for as long as it lives.
    class Selected {
    public:
        Selected(platform::gdi::CDC* dc, const CBlockFont& font)
            : m_dc(dc), m_previous(dc && font.Handle() ? dc->SelectObject(font.Handle()) : nullptr)
        {
        }
        ~Selected()
        {
            if (m_previous) m_dc->SelectObject(m_previous);
        }
        Selected(const Selected&) = delete;
        Selected& operator=(const Selected&) = delete;

    private:
        platform::gdi::CDC* m_dc;
        platform::gdi::HFONT m_previous;
    };

private:
    COrvScheme::E_FONT m_font;
    int m_weight;
    platform::gdi::CFont m_handle;
    int m_lineHeight = 0;
};
