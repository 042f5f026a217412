/*
 * A button that mirrors a QAction and draws itself in the classic raised and sunken style.
 * FollowAction copies the action's state at the start and on each change, and a click triggers the
 * action. The bar supplies sizes and the flat setting. A button shows its picture, or its caption
 * when the action has no icon, and sizeHint and DrawButton make that same choice.
 */
#include "platform/ui/ToolBarButton.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/ToolBar.h"

#include <QAction>
#include <QPainter>

namespace platform::ui {

ToolBarButton::ToolBarButton(QAction* action, ToolBar& bar, QWidget* parent)
    : QAbstractButton(parent), action_(action), bar_(bar)
{
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FollowAction();
    connect(action, &QAction::changed, this, [this] { FollowAction(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_->trigger();
    });
}

ToolBarButton::~ToolBarButton() = default;

void ToolBarButton::FollowAction()
{
    // Without an action the button keeps what it last showed.
    if (!action_) return;
    setText(action_->text());
    setToolTip(action_->toolTip());
    setEnabled(action_->isEnabled());
    setCheckable(action_->isCheckable());
    setChecked(action_->isChecked());
    update();
}

QImage ToolBarButton::Image() const
{
    if (!action_ || action_->icon().isNull()) return {};
    // QIcon may return a pixmap smaller than asked, so it is scaled to the exact size, without
    // keeping proportions.
    return action_->icon().pixmap(bar_.ImageSize()).toImage().scaled(bar_.ImageSize());
}

QString ToolBarButton::Caption() const
{
    // Drops the mnemonic marks, so "&Apply" reads "Apply"; drawing uses DT_NOPREFIX to match.
    return text().remove(QLatin1Char('&'));
}

gdi::HFONT ToolBarButton::CaptionFont()
{
    return static_cast<gdi::HFONT>(gdi::GetStockObject(gdi::DEFAULT_GUI_FONT));
}

QSize ToolBarButton::sizeHint() const
{
    QSize size = bar_.ButtonSize();
    if (!Image().isNull()) return size;
    // Measured with the font the caption is drawn in, so it is never cut.
    gdi::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(CaptionFont());
    const gdi::CSize extent = dc.GetTextExtent(Caption().toStdString());
    // A caption of 40 x 13 on a bar with 22 x 22 buttons gives 48 x 22: the width grows to 40 + 8,
    // while 13 + 6 stays under 22.
    size.setWidth(std::max(size.width(), static_cast<int>(extent.cx) + 8));
    size.setHeight(std::max(size.height(), static_cast<int>(extent.cy) + 6));
    return size;
}

void ToolBarButton::DrawButton(gdi::CDC& dc, const gdi::RECT& rect)
{
    dc.FillSolidRect(rect, gdi::GetSysColor(gdi::COLOR_BTNFACE));
    const COLORREF light = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT), dark = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    if (IsSunken())
        dc.Draw3dRect(rect, dark, light);
    else if (!bar_.IsFlat() || IsHot())
        dc.Draw3dRect(rect, light, dark);
    // A sunken button's content moves one pixel right and down: a 16-pixel picture in a 22-pixel
    // button starts at 3, or at 4 when sunken.
    const int shift = IsSunken() ? 1 : 0;
    const QImage image = Image();
    if (!image.isNull()) {
        const int x = rect.left + (rect.right - rect.left - image.width()) / 2 + shift;
        const int y = rect.top + (rect.bottom - rect.top - image.height()) / 2 + shift;
        dc.DrawImage(gdi::RECT{x, y, x + image.width(), y + image.height()}, image);
        return;
    }
    gdi::RECT area{rect.left + shift, rect.top + shift, rect.right + shift, rect.bottom + shift};
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextColor(gdi::GetSysColor(isEnabled() ? gdi::COLOR_BTNTEXT : gdi::COLOR_BTNSHADOW));
    dc.SelectObject(CaptionFont());
    dc.DrawText(Caption().toStdString(), area, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
}

void ToolBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC dc;
    if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    DrawButton(dc, gdi::RECT{0, 0, width(), height()});
}

void ToolBarButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Drawing reads the hover state, so it needs a repaint here and in leaveEvent.
    hot_ = true;
    update();
}

void ToolBarButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hot_ = false;
    update();
}

} // namespace platform::ui
