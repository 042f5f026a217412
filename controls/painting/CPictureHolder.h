#pragma once
// Holds a control's picture property: nothing, a bitmap, an icon or a
// metafile (a recorded drawing that scales to any rectangle).
#include "platform/gdi/CDC.h"

#include <QImage>
#include <QPicture>

inline constexpr short PICTYPE_UNINITIALIZED = -1;
inline constexpr short PICTYPE_NONE = 0;
inline constexpr short PICTYPE_BITMAP = 1;
inline constexpr short PICTYPE_METAFILE = 2;
inline constexpr short PICTYPE_ICON = 3;
inline constexpr short PICTYPE_ENHMETAFILE = 4;

class CPictureHolder {
public:
    short GetType() const { return m_type; }
    void CreateEmpty();
    // With `owns` the holder deletes the bitmap when it lets it go.
    bool CreateFromBitmap(platform::gdi::HBITMAP bitmap, platform::gdi::HPALETTE palette = nullptr, bool owns = true);
    bool CreateFromIcon(const QImage& icon);
    bool CreateFromMetafile(const QPicture& drawing, bool enhanced = false);

    platform::gdi::HBITMAP GetBitmap() const { return m_bitmap; }
    platform::gdi::HPALETTE GetPalette() const { return m_palette; }
    // Draws the picture stretched to the rectangle.
    void Render(platform::gdi::CDC& dc, const platform::gdi::RECT& bounds) const;

private:
    void Release();

    short m_type = PICTYPE_NONE;
    platform::gdi::HBITMAP m_bitmap = nullptr;
    platform::gdi::CBitmap m_ownedBitmap;
    platform::gdi::HPALETTE m_palette = nullptr;
    QImage m_icon;
    QPicture m_drawing;
};
