/*
 * Draws one scheme button in layers: face, edge, then either the caption or the picture. The order
 * matters, since each layer paints over the one before and greying works on the picture already
 * drawn.
 */
#include "app/shell/bars/COrvToolBarButton.h"

#include "app/shell/bars/BarButtonEdge.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ToolBar.h"

#include <QAction>

namespace gdi = platform::gdi;

COrvToolBarButton::COrvToolBarButton(QAction* action, platform::ui::ToolBar& bar, QWidget* parent,
                                     gdi::HPALETTE palette)
    : ToolBarButton(action, bar, parent), palette_(palette)
{
}

void COrvToolBarButton::DrawButton(gdi::CDC& dc, const gdi::RECT& rect)
{
    const COLORREF face = COrvScheme::GetPalRGBColor(COrvScheme::CLR_FRAME_BACK);
    dc.FillSolidRect(rect, face);
    // Sunken wins over the other states; a bar that is not flat raises its buttons at rest, a flat
    // one just the button that is hot.
    DrawBarButtonEdge(dc, rect,
                      IsSunken()                      ? BarButtonEdge::Sunken
                      : !Bar().IsFlat() || IsHot() ? BarButtonEdge::Raised
                                                      : BarButtonEdge::None);
    const int shift = IsSunken() ? 1 : 0;
    const QImage image = Image();
    // Without a picture the caption takes its place, and the early return skips the bitmap steps.
    if (image.isNull()) {
        gdi::RECT area{rect.left + shift, rect.top + shift, rect.right + shift, rect.bottom + shift};
        dc.SetBkMode(gdi::TRANSPARENT);
        dc.SetTextColor(COrvScheme::GetPalRGBColor(isEnabled() ? COrvScheme::CLR_MENU_TEXT
                                                               : COrvScheme::CLR_MENU_DISABLED_TEXT));
        dc.SelectObject(CaptionFont());
        dc.DrawText(Caption().toStdString(), area,
                    gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
        return;
    }
    // A 16-pixel picture in a 23-pixel button starts 3 pixels in, as 7 / 2 rounds down, and 4
    // pixels in when sunken.
    const int x = rect.left + (rect.right - rect.left - image.width()) / 2 + shift;
    const int y = rect.top + (rect.bottom - rect.top - image.height()) / 2 + shift;
    gdi::CBitmap bitmap;
    bitmap.Attach(gdi::CreateBitmapFromImage(image));
    drawing_.TransparentBlt(dc, x, y, bitmap, palette_, COrvScheme::GetPalRGBColor(COrvScheme::CLR_TRANSPARENT));
    // Receives no bitmap, only the area, so it must follow the blit at the same position.
    if (!isEnabled()) drawing_.DisableInPlace(dc, x, y, image.width(), image.height(), palette_, face);
}
