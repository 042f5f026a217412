#include "platform/ui/MenuBar.h"

#include "platform/gdi/SystemMetrics.h"

#include <QActionEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>

namespace platform::ui {

// Gives the bar the last word on its buttons' sizes.
class MenuBar::SizeStyle : public QProxyStyle {
public:
    explicit SizeStyle(const MenuBar& bar) : bar_(bar) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const QSize computed = QProxyStyle::sizeFromContents(type, option, size, widget);
        return type == CT_MenuBarItem && widget == &bar_ ? bar_.ButtonSize(computed) : computed;
    }

private:
    const MenuBar& bar_;
};

MenuBar::MenuBar(QWidget* parent) : QMenuBar(parent), style_(std::make_unique<SizeStyle>(*this))
{
    setNativeMenuBar(false);
    setStyle(style_.get());
}

MenuBar::~MenuBar()
{
    // The style dies with the members, before the widget is done with it.
    setStyle(nullptr);
}

MenuBarButton& MenuBar::Button(QAction* action)
{
    auto& button = buttons_[action];
    if (!button) button = CreateButton(action);
    return *button;
}

std::unique_ptr<MenuBarButton> MenuBar::CreateButton(QAction* action)
{
    return std::make_unique<MenuBarButton>(action, *this);
}

void MenuBar::EraseBackground(gdi::CDC& dc, const gdi::RECT& client)
{
    dc.FillSolidRect(client, gdi::GetSysColor(gdi::COLOR_MENU));
}

void MenuBar::PaintBar(gdi::CDC& dc, const gdi::RECT& client)
{
    EraseBackground(dc, client);
    for (QAction* action : actions()) {
        const QRect area = actionGeometry(action);
        if (!action->isVisible() || area.isEmpty()) continue;
        const bool sunken = action->menu() && action->menu()->isVisible();
        Button(action).DrawButton(dc, gdi::RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                                  sunken, activeAction() == action);
    }
}

void MenuBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC dc;
    if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    PaintBar(dc, gdi::RECT{0, 0, width(), height()});
}

void MenuBar::actionEvent(QActionEvent* event)
{
    if (event->type() == QEvent::ActionRemoved) buttons_.erase(event->action());
    QMenuBar::actionEvent(event);
}

} // namespace platform::ui
