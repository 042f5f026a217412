#include "controls/painting/CPictureHolder.h"

#include <QPainter>

using platform::gdi::BITMAP;
using platform::gdi::CDC;
using platform::gdi::CRect;
using platform::gdi::GetObject;
using platform::gdi::HBITMAP;
using platform::gdi::HPALETTE;
using platform::gdi::RECT;
using platform::gdi::SRCCOPY;

void CPictureHolder::Release()
{
    m_ownedBitmap.DeleteObject();
    m_bitmap = nullptr;
    m_palette = nullptr;
    m_icon = QImage();
    m_drawing = QPicture();
    m_type = PICTYPE_NONE;
}

void CPictureHolder::CreateEmpty() { Release(); }

bool CPictureHolder::CreateFromBitmap(HBITMAP bitmap, HPALETTE palette, bool owns)
{
    BITMAP info;
    if (!GetObject(bitmap, info)) return false;
    if (m_type == PICTYPE_BITMAP && bitmap == m_bitmap) {
        // The picture it already holds: letting it go first would delete it.
        if (!owns)
            m_ownedBitmap.Detach();
        else if (!m_ownedBitmap.GetSafeHandle())
            m_ownedBitmap.Attach(bitmap);
        m_palette = palette;
        return true;
    }
    Release();
    m_bitmap = bitmap;
    if (owns) m_ownedBitmap.Attach(bitmap);
    m_palette = palette;
    m_type = PICTYPE_BITMAP;
    return true;
}

bool CPictureHolder::CreateFromIcon(const QImage& icon)
{
    if (icon.isNull()) return false;
    Release();
    m_icon = icon;
    m_type = PICTYPE_ICON;
    return true;
}

bool CPictureHolder::CreateFromMetafile(const QPicture& drawing, bool enhanced)
{
    Release();
    m_drawing = drawing;
    m_type = enhanced ? PICTYPE_ENHMETAFILE : PICTYPE_METAFILE;
    return true;
}

void CPictureHolder::Render(CDC& dc, const RECT& bounds) const
{
    const CRect r(bounds);
    switch (m_type) {
    case PICTYPE_BITMAP: {
        BITMAP info;
        if (!GetObject(m_bitmap, info)) return;
        CDC source;
        source.CreateCompatibleDC(&dc);
        HBITMAP held = source.SelectObject(m_bitmap);
        dc.StretchBlt(r.left, r.top, r.Width(), r.Height(), &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        source.SelectObject(held);
        return;
    }
    case PICTYPE_ICON: dc.DrawImage(r, m_icon); return;
    case PICTYPE_METAFILE:
    case PICTYPE_ENHMETAFILE: {
        // Played into an image of the rectangle's size, scaled from the drawing's own bounds.
        const QRect frame = m_drawing.boundingRect();
        if (frame.isEmpty() || r.IsRectEmpty()) return;
        QImage image(r.Width(), r.Height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(static_cast<double>(r.Width()) / frame.width(), static_cast<double>(r.Height()) / frame.height());
        painter.translate(-frame.topLeft());
        painter.drawPicture(0, 0, m_drawing);
        painter.end();
        dc.DrawImage(r, image);
        return;
    }
    default: return;
    }
}
