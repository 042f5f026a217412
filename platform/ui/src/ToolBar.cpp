/*
 * A tool bar whose buttons and separators are its own widgets, drawn with GDI-style calls.
 * AddButton and AddSeparator add an Item, and Qt then asks that action for its widget, which comes
 * from CreateButton or CreateSeparator. The widgets turn back to the bar for sizes and the flat
 * look, so a change to either must be passed on to them.
 */
#include "platform/ui/ToolBar.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QPainter>
#include <QWidgetAction>

namespace platform::ui {

// A bar item whose widget the bar makes: a button, or a separator when it has no command.
class ToolBar::Item : public QWidgetAction {
public:
    Item(ToolBar& bar, bool separator) : QWidgetAction(&bar), bar_(bar), separator_(separator) {}

protected:
    QWidget* createWidget(QWidget* parent) override
    {
        if (separator_) return bar_.CreateSeparator(parent);
        return bar_.CreateButton(this, parent);
    }

private:
    ToolBar& bar_;
    bool separator_;
};

ToolBarSeparator::ToolBarSeparator(ToolBar& bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToolBarSeparator::sizeHint() const
{
    // Asked of the bar each time, so a new image size also changes the separator's height.
    return {bar_.SeparatorWidth(), bar_.ButtonSize().height()};
}

void ToolBarSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC dc;
    if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    bar_.DrawSeparator(dc, gdi::RECT{0, 0, width(), height()});
}

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
}

ToolBar::~ToolBar() = default;

QAction* ToolBar::AddButton(const QString& text, const QIcon& icon, unsigned commandId)
{
    auto* item = new Item(*this, false); // the bar owns it
    item->setText(text);
    item->setToolTip(text);
    item->setIcon(icon);
    SetCommandId(item, commandId);
    // Added last, so the button that Qt makes for the action finds text, icon and tool tip in
    // place.
    addAction(item);
    return item;
}

QAction* ToolBar::AddSeparator()
{
    auto* item = new Item(*this, true); // the bar owns it
    addAction(item);
    return item;
}

void ToolBar::SetImageSize(const QSize& size)
{
    imageSize_ = size;
    for (QAction* action : actions())
        if (QWidget* widget = widgetForAction(action)) widget->updateGeometry();
    update();
}

// Changes how edges are drawn but no sizes, so a repaint of each widget is enough.
void ToolBar::SetFlat(bool flat)
{
    flat_ = flat;
    for (QAction* action : actions())
        if (QWidget* widget = widgetForAction(action)) widget->update();
}

// Three pixels are left on each side of the picture: 16 x 15 gives 22 x 21.
QSize ToolBar::ButtonSize() const
{
    return imageSize_ + QSize(6, 6);
}

void ToolBar::EraseBackground(gdi::CDC& dc, const gdi::RECT& client)
{
    dc.FillSolidRect(client, gdi::GetSysColor(gdi::COLOR_BTNFACE));
}

void ToolBar::DrawSeparator(gdi::CDC& dc, const gdi::RECT& rect)
{
    DrawEtchedLine(dc, rect, gdi::GetSysColor(gdi::COLOR_BTNFACE), gdi::GetSysColor(gdi::COLOR_BTNSHADOW),
                   gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT));
}

// Two columns side by side, dark then light, look like a groove. In a rectangle from 0 to 8 the
// dark one is at 0 + 4 - 1 = 3 and the light one at 4.
void ToolBar::DrawEtchedLine(gdi::CDC& dc, const gdi::RECT& rect, COLORREF back, COLORREF shadow, COLORREF light)
{
    dc.FillSolidRect(rect, back);
    const int x = rect.left + (rect.right - rect.left) / 2 - 1;
    dc.FillSolidRect(x, rect.top, 1, rect.bottom - rect.top, shadow);
    dc.FillSolidRect(x + 1, rect.top, 1, rect.bottom - rect.top, light);
}

ToolBarButton* ToolBar::CreateButton(QAction* action, QWidget* parent)
{
    return new ToolBarButton(action, *this, parent); // the parent owns it
}

ToolBarSeparator* ToolBar::CreateSeparator(QWidget* parent)
{
    return new ToolBarSeparator(*this, parent); // the parent owns it
}

// Replaces QToolBar's own painting, which is not called.
void ToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC dc;
    if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    PaintBar(dc, gdi::RECT{0, 0, width(), height()});
}

} // namespace platform::ui
