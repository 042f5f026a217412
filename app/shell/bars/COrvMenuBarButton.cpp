/*
 * Paints one menu title in layers, background, edge and text, all under the application palette.
 */
#include "app/shell/bars/COrvMenuBarButton.h"

#include "app/shell/bars/BarButtonEdge.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/ui/MenuBar.h"

namespace gdi = platform::gdi;

COrvMenuBarButton::COrvMenuBarButton(QAction* action, platform::ui::MenuBar& bar, gdi::HPALETTE palette)
    : MenuBarButton(action, bar), palette_(palette)
{
}

void COrvMenuBarButton::DrawButton(gdi::CDC& dc, const gdi::RECT& rect, bool sunken, bool hot)
{
    WithBackgroundPalette(dc, palette_, [&] {
        dc.FillSolidRect(rect, COrvScheme::GetPalRGBColor(COrvScheme::CLR_FRAME_BACK));
        // Sunken wins over hot, so an open title stays pressed under the mouse.
        DrawBarButtonEdge(dc, rect, sunken ? BarButtonEdge::Sunken : hot ? BarButtonEdge::Raised : BarButtonEdge::None);
        const int shift = sunken ? 1 : 0;
        // For a title at 10, 0 the text starts at 14, 3, or at 15, 4 when sunken; right and bottom
        // shift too, keeping its size.
        gdi::RECT text{rect.left + 4 + shift, rect.top + 3 + shift, rect.right + shift, rect.bottom + shift};
        const gdi::HFONT previous = Bar().ButtonFont() ? dc.SelectObject(Bar().ButtonFont()) : nullptr;
        dc.SetBkMode(gdi::TRANSPARENT);
        dc.SetTextColor(COrvScheme::GetPalRGBColor(COrvScheme::CLR_MENU_TEXT));
        // With this flag an ampersand in the text is drawn as such and underlines nothing.
        dc.DrawText(Text(), text, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
        // A font must not be deleted while selected, so the bar's font is taken out again.
        if (previous) dc.SelectObject(previous);
    });
}
