/*
 * Draws and runs a vertical list of items, each a picture with a label under it. All items share
 * one height, so drawing and hit testing turn an index into a place, and back, by that height and
 * scroll_. A mouse press, move and release go through pressed_ and dragging_ and end in a click or
 * a reorder, which OnItemClicked and OnItemsReordered report to the parent. Changes to the look
 * ask for a repaint through Redraw, which does nothing while SetRedraw(false) holds a frozen
 * picture.
 */
#include "platform/ui/ShortcutList.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/PopupMenus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace platform::ui {

namespace {

// Space above the picture, between picture and label, and below the label.
constexpr int kTopGap = 6;
constexpr int kLabelGap = 2;
constexpr int kBottomGap = 6;
// Space at the sides of a label.
constexpr int kLabelIndent = 4;

QColor ToQColor(COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

unsigned AlignFlag(ShortcutList::Align align)
{
    switch (align) {
    case ShortcutList::Align::Left: return gdi::DT_LEFT;
    case ShortcutList::Align::Right: return gdi::DT_RIGHT;
    case ShortcutList::Align::Center: break;
    }
    return gdi::DT_CENTER;
}

} // namespace

ShortcutList::ShortcutList(QWidget* parent, unsigned id)
    : QWidget(parent), id_(id), back_(gdi::GetSysColor(gdi::COLOR_3DSHADOW)),
      text_(gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT))
{}

ShortcutList::~ShortcutList() = default;

// An index out of range is clamped, so a negative one inserts at the front and a large one
// appends; the index really used is returned.
int ShortcutList::InsertItem(int index, const QString& text, int image)
{
    index = std::clamp(index, 0, GetItemCount());
    items_.insert(items_.begin() + index, Item{text, image, 0, Align::Center});
    // Keeps the same item selected: with item 2 selected, inserting at 1 makes it item 3.
    if (selected_ >= index) ++selected_;
    Redraw();
    return index;
}

bool ShortcutList::SetItemData(int index, std::uint32_t data)
{
    if (index < 0 || index >= GetItemCount()) return false;
    items_[static_cast<std::size_t>(index)].data = data;
    return true;
}

std::uint32_t ShortcutList::GetItemData(int index) const
{
    return index < 0 || index >= GetItemCount() ? 0 : items_[static_cast<std::size_t>(index)].data;
}

QString ShortcutList::GetItemText(int index) const
{
    return index < 0 || index >= GetItemCount() ? QString() : items_[static_cast<std::size_t>(index)].text;
}

bool ShortcutList::SetItemAlign(int index, Align align)
{
    if (index < 0 || index >= GetItemCount()) return false;
    items_[static_cast<std::size_t>(index)].align = align;
    Redraw();
    return true;
}

// Drops the pictures along with the items, so a refilled list needs SetImageList again; until then
// its items are only as high as their labels and gaps.
void ShortcutList::DeleteAllItems()
{
    items_.clear();
    scroll_ = 0;
    images_.reset();
    selected_ = -1;
    // Forgets a press or drag in progress, whose index no longer names an item; the release that
    // follows then neither clicks nor reorders.
    pressed_ = -1;
    dragging_ = false;
    Redraw();
}

void ShortcutList::SetImageList(std::unique_ptr<ImageList> images)
{
    images_ = std::move(images);
    Redraw();
}

// Climbs to the topmost parent; a widget without a parent is its own answer.
QWidget* OwnerWindow(QWidget* widget)
{
    while (widget && widget->parentWidget()) widget = widget->parentWidget();
    return widget;
}

// Measures through a one-pixel scratch image, so no widget or paint event is needed. A null font
// measures whatever font the new DC starts with, and failure gives 0.
int FontLineHeight(gdi::HFONT font)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    gdi::CDC dc;
    if (!dc.CreateForImage(scratch, gdi::ScreenDeviceCaps())) return 0;
    if (font) dc.SelectObject(font);
    gdi::TEXTMETRIC metrics;
    return dc.GetTextMetrics(metrics) ? metrics.tmHeight : 0;
}

int ShortcutList::LabelHeight() const { return FontLineHeight(font_) * (singleLine_ ? 1 : 2); }

// With pictures 32 high and a 13-pixel font in two-line mode this is 6 + 32 + 2 + 26 + 6 = 72. The
// gaps alone make 14, which keeps the divisions by this height off zero.
int ShortcutList::ItemHeight() const
{
    return kTopGap + (images_ ? images_->Height() : 0) + kLabelGap + LabelHeight() + kBottomGap;
}

// In widget coordinates, so the scroll offset is taken off: at height 72 and scroll_ 100, item 2
// starts at 144 - 100 = 44. An index out of range gives a null rectangle, which IconRect and
// LabelRect pass on.
QRect ShortcutList::ItemRect(int index) const
{
    if (index < 0 || index >= GetItemCount()) return {};
    const int height = ItemHeight();
    return QRect(0, index * height - scroll_, width(), height);
}

QRect ShortcutList::IconRect(int index) const
{
    const QRect item = ItemRect(index);
    if (item.isNull() || !images_) return {};
    return QRect(item.left() + (item.width() - images_->Width()) / 2, item.top() + kTopGap, images_->Width(),
                 images_->Height());
}

QRect ShortcutList::LabelRect(int index) const
{
    const QRect item = ItemRect(index);
    if (item.isNull()) return {};
    const int top = item.top() + kTopGap + (images_ ? images_->Height() : 0) + kLabelGap;
    return QRect(item.left() + kLabelIndent, top, item.width() - 2 * kLabelIndent, LabelHeight());
}

// The reverse of ItemRect: at height 72 and scroll_ 100, y = 44 gives 144 / 72 = 2. Points above
// or beside the widget, or below the last item, give -1.
int ShortcutList::HitTest(const QPoint& point) const
{
    if (point.x() < 0 || point.x() >= width() || point.y() < 0) return -1;
    const int index = (point.y() + scroll_) / ItemHeight();
    return index < GetItemCount() ? index : -1;
}

void ShortcutList::SelectItem(int index)
{
    selected_ = index >= 0 && index < GetItemCount() ? index : -1;
    Redraw();
}

void ShortcutList::SetRedraw(bool on)
{
    if (on == IsRedrawOn()) return;
    if (on) {
        frozen_ = QImage();
        update();
        return;
    }
    // At least one pixel each way, since an image of no size would be null and paintEvent takes a
    // null frozen_ as not frozen.
    QImage shown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&shown);
    Paint(painter);
    frozen_ = std::move(shown);
}

// Scrolling to the present offset clamps it again, which matters when the list has grown taller or
// its items lower.
void ShortcutList::RecalcLayout()
{
    ScrollTo(scroll_);
    Redraw();
}

// Five items of 72 in a widget 200 high can scroll by 360 - 200 = 160; when everything fits, the
// answer is 0.
int ShortcutList::MaxScroll() const { return std::max(0, GetItemCount() * ItemHeight() - height()); }

void ShortcutList::ScrollTo(int offset)
{
    scroll_ = std::clamp(offset, 0, MaxScroll());
    Redraw();
}

void ShortcutList::SetSingleLineLabels(bool on)
{
    singleLine_ = on;
    Redraw();
}

void ShortcutList::SetBkColor(COLORREF color)
{
    back_ = color;
    Redraw();
}

void ShortcutList::SetTextColor(COLORREF color)
{
    text_ = color;
    Redraw();
}

void ShortcutList::SetListFont(gdi::HFONT font)
{
    font_ = font;
    Redraw();
}

void ShortcutList::Redraw()
{
    if (IsRedrawOn()) update();
}

void ShortcutList::OnItemClicked(int) { NotifyParent(this, id_, SCN_CLICKED); }

void ShortcutList::OnItemsReordered() { NotifyParent(this, id_, SCN_REORDERED); }

void ShortcutList::DrawItemText(gdi::CDC& dc, int item, const gdi::RECT& rect)
{
    const Item& it = items_[static_cast<std::size_t>(item)];
    gdi::RECT label = rect;
    if (singleLine_) {
        // Only the text before the first line break is drawn; if it is too wide, it ends in an
        // ellipsis.
        const std::string line = it.text.section(QLatin1Char('\n'), 0, 0).toStdString();
        dc.DrawText(line, label, gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS | gdi::DT_NOPREFIX | AlignFlag(it.align));
    } else {
        dc.DrawText(it.text.toStdString(), label,
                    gdi::DT_WORDBREAK | gdi::DT_VCENTER | gdi::DT_NOPREFIX | AlignFlag(it.align));
    }
}

unsigned ShortcutList::TrackMenu(OwnerDrawMenu& menu, const QPoint& globalPos)
{
    menu.SetPlugIn(plugIn_);
    return TrackPopupMenu(menu, globalPos);
}

// Works in two passes: pictures and the selection frame with QPainter, then the labels through a
// DC laid over the same painter. Also used by SetRedraw to draw into the frozen image.
void ShortcutList::Paint(QPainter& painter)
{
    painter.fillRect(QRect(QPoint(0, 0), size()), ToQColor(back_));
    for (int i = 0; i < GetItemCount(); ++i) {
        const QRect icon = IconRect(i);
        if (images_) images_->Draw(painter, items_[static_cast<std::size_t>(i)].image, icon.topLeft());
        if (i == selected_ && !icon.isNull()) {
            painter.setPen(ToQColor(text_));
            // Leaves one pixel free round the picture: for a picture covering columns 10 to 41,
            // the frame's sides fall on 8 and 43. Without an image list the icon rectangle is null
            // and no frame is drawn.
            painter.drawRect(icon.adjusted(-2, -2, 1, 1));
        }
    }
    gdi::CDC dc;
    if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    if (font_) dc.SelectObject(font_);
    dc.SetTextColor(text_);
    dc.SetBkColor(back_);
    dc.SetBkMode(gdi::TRANSPARENT);
    for (int i = 0; i < GetItemCount(); ++i) {
        const QRect label = LabelRect(i);
        // QRect's right and bottom are the last pixels inside, while RECT's lie one past them,
        // hence the + 1.
        DrawItemText(dc, i, gdi::RECT{label.left(), label.top(), label.right() + 1, label.bottom() + 1});
    }
}

void ShortcutList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!frozen_.isNull())
        painter.drawImage(0, 0, frozen_);
    else
        Paint(painter);
}

void ShortcutList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void ShortcutList::wheelEvent(QWheelEvent* event)
{
    // One item per notch of the wheel.
    const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    // A movement of less than a notch divides to 0 and is left to QWidget. Turning up gives a
    // positive count and so lowers scroll_.
    if (notches == 0 || GetItemCount() == 0) return QWidget::wheelEvent(event);
    ScrollTo(scroll_ - notches * ItemHeight());
}

void ShortcutList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = HitTest(event->position().toPoint());
    pressPoint_ = event->position().toPoint();
    dragging_ = false;
}

// A drag starts only from a pressed item and once the pointer has gone Qt's drag distance; smaller
// moves still count as a click.
void ShortcutList::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ < 0 || dragging_ || !AllowItemDrag()) return;
    if ((event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
}

void ShortcutList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Press and drag state are cleared before anything is reported, so the handlers called below
    // find the gesture finished.
    const int from = std::exchange(pressed_, -1);
    const QPoint at = event->position().toPoint();
    if (std::exchange(dragging_, false)) {
        // Dropping beyond either end of the items means the first or last place.
        const int to = std::clamp((at.y() + scroll_) / ItemHeight(), 0, GetItemCount() - 1);
        if (from < 0 || to == from) return;
        Item moved = std::move(items_[static_cast<std::size_t>(from)]);
        items_.erase(items_.begin() + from);
        // The target is the item's final index, counted after its removal: moving A from 0 to 2 in
        // A B C D leaves B C D, then gives B C A D.
        items_.insert(items_.begin() + to, std::move(moved));
        SelectItem(to);
        OnItemsReordered();
        return;
    }
    const int item = HitTest(at);
    // A click needs press and release on the same item; sliding off it cancels the click.
    if (item < 0 || item != from) return;
    SelectItem(item);
    OnItemClicked(item);
}

void ShortcutList::contextMenuEvent(QContextMenuEvent* event) { OnContextMenu(event->globalPos()); }

} // namespace platform::ui
