#include "platform/ui/ListBar.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/PopupMenus.h"
#include "platform/ui/ShortcutList.h"
#include "platform/ui/WindowHandles.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform::ui {

namespace {
// Space above and below the title text.
constexpr int kTitlePadding = 4;
} // namespace

ListBar::ListBar(QWidget* parent)
    : QWidget(parent), back_(gdi::GetSysColor(gdi::COLOR_3DSHADOW)), face_(gdi::GetSysColor(gdi::COLOR_3DFACE))
{}

ListBar::~ListBar() = default;

void ListBar::Setup(const QString& title, ShortcutList* list, std::function<void()> onTitleClicked)
{
    title_ = title;
    list_ = list;
    list_->setParent(this);
    onTitleClicked_ = std::move(onTitleClicked);
    SetOpen(false);
}

bool ListBar::IsOpen() const { return list_ && !list_->isHidden(); }

void ListBar::SetOpen(bool open)
{
    if (list_) list_->setVisible(open);
    setMaximumHeight(open ? QWIDGETSIZE_MAX : TitleHeight());
    setMinimumHeight(TitleHeight());
    PlaceList();
}

void ListBar::SetBkColor(COLORREF color)
{
    back_ = color;
    update();
}

void ListBar::SetTitleFaceColor(COLORREF color)
{
    face_ = color;
    update();
}

void ListBar::SetBarFont(gdi::HFONT font)
{
    font_ = font;
    SetOpen(IsOpen());
}

int ListBar::TitleHeight() const { return FontLineHeight(font_) + 2 * kTitlePadding; }

QRect ListBar::TitleRect() const { return QRect(0, 0, width(), TitleHeight()); }

void ListBar::PlaceList()
{
    if (!list_) return;
    const int top = TitleHeight();
    list_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void ListBar::DrawTitle(gdi::CDC& dc, const gdi::RECT& rect, bool pressed)
{
    dc.FillSolidRect(rect, face_);
    const COLORREF light = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT);
    const COLORREF dark = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    dc.Draw3dRect(rect, pressed ? dark : light, pressed ? light : dark);
    gdi::RECT text = rect;
    if (pressed) {
        ++text.left;
        ++text.top;
        ++text.right;
        ++text.bottom;
    }
    if (font_) dc.SelectObject(font_);
    dc.SetTextColor(gdi::GetSysColor(gdi::COLOR_BTNTEXT));
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.DrawText(title_.toStdString(), text,
                gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
}

void ListBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC dc;
    if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    dc.FillSolidRect(gdi::RECT{0, 0, width(), height()}, back_);
    const QRect title = TitleRect();
    DrawTitle(dc, gdi::RECT{title.left(), title.top(), title.right() + 1, title.bottom() + 1}, pressed_);
}

void ListBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceList();
}

void ListBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !TitleRect().contains(event->position().toPoint()))
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void ListBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    if (TitleRect().contains(event->position().toPoint()) && onTitleClicked_) onTitleClicked_();
}

void ListBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (!menu_ || !TitleRect().contains(event->pos())) return;
    if (const unsigned command = TrackPopupMenu(*menu_, event->globalPos()))
        PostCommand(WindowHandle(OwnerWindow(this)), command);
}

} // namespace platform::ui
