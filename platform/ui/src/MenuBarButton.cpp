#include "platform/ui/MenuBarButton.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/MenuBar.h"

#include <QAction>

namespace platform::ui {

MenuBarButton::MenuBarButton(QAction* action, MenuBar& bar) : action_(action), bar_(bar) {}

MenuBarButton::~MenuBarButton() = default;

std::string MenuBarButton::Text() const
{
    return action_ ? action_->text().remove(QLatin1Char('&')).toStdString() : std::string();
}

void MenuBarButton::DrawButton(gdi::CDC& dc, const gdi::RECT& rect, bool sunken, bool hot)
{
    dc.FillSolidRect(rect, gdi::GetSysColor(gdi::COLOR_MENU));
    const COLORREF light = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT), dark = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    if (sunken)
        dc.Draw3dRect(rect, dark, light);
    else if (hot)
        dc.Draw3dRect(rect, light, dark);
    const int shift = sunken ? 1 : 0;
    gdi::RECT text{rect.left + 4 + shift, rect.top + 3 + shift, rect.right + shift, rect.bottom + shift};
    gdi::HFONT previous = bar_.ButtonFont() ? dc.SelectObject(bar_.ButtonFont()) : nullptr;
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextColor(gdi::GetSysColor(gdi::COLOR_MENUTEXT));
    dc.DrawText(Text(), text, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    if (previous) dc.SelectObject(previous);
}

} // namespace platform::ui
