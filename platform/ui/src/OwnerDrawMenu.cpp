#include "platform/ui/OwnerDrawMenu.h"

#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/SystemMetrics.h"

#include <QImage>

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace platform::ui {

namespace {

constexpr char kCommandId[] = "beaconCommandId";
constexpr char kOwnerDraw[] = "beaconOwnerDraw";

// The owner-drawn action an option stands for; null for any other item.
QAction* OwnerDrawnAction(const QStyleOption* option)
{
    auto* action = option ? qobject_cast<QAction*>(option->styleObject) : nullptr;
    return action && IsOwnerDrawn(action) ? action : nullptr;
}

unsigned StateOf(const QStyleOptionMenuItem& item, const QAction& action)
{
    unsigned state = 0;
    if (item.state & QStyle::State_Selected) state |= ODS_SELECTED;
    if (!(item.state & QStyle::State_Enabled)) state |= ODS_GRAYED | ODS_DISABLED;
    if (action.isCheckable() && action.isChecked()) state |= ODS_CHECKED;
    if (item.menuItemType == QStyleOptionMenuItem::DefaultItem) state |= ODS_DEFAULT;
    return state;
}

// What the popup adds to the width a plug-in measures: the room of the check
// mark, which a drawing plug-in leaves for the accelerator and the submenu
// arrow. It also keeps an item measured 0 wide (a separator) on the popup.
int ExtraItemWidth() { return gdi::GetSystemMetrics(gdi::SM_CXMENUCHECK) - 1; }

// The submenu arrow the popup draws over an owner-drawn item that opens a
// submenu: a small right-pointing triangle, vertically centred in the room
// of the check mark at the item's right edge, in the item's text colour.
void DrawSubmenuArrow(gdi::CDC& dc, const gdi::RECT& item, unsigned state)
{
    const int colour = (state & ODS_GRAYED)     ? gdi::COLOR_GRAYTEXT
                       : (state & ODS_SELECTED) ? gdi::COLOR_HIGHLIGHTTEXT
                                                : gdi::COLOR_MENUTEXT;
    const int box = gdi::GetSystemMetrics(gdi::SM_CXMENUCHECK);
    const int half = 3; // the arrow is 4 wide and 7 high
    const int left = item.right - box + (box - half - 1) / 2;
    const int middle = item.top + (item.bottom - item.top) / 2;
    for (int column = 0; column <= half; ++column)
        dc.FillSolidRect(gdi::RECT{left + column, middle - half + column, left + column + 1, middle + half - column + 1},
                         gdi::GetSysColor(colour));
}

} // namespace

void SetCommandId(QAction* action, unsigned id) { action->setProperty(kCommandId, id); }
unsigned CommandId(const QAction* action) { return action->property(kCommandId).toUInt(); }
void SetOwnerDraw(QAction* action, void* itemData)
{
    action->setProperty(kOwnerDraw, QVariant::fromValue(reinterpret_cast<quintptr>(itemData)));
}
bool IsOwnerDrawn(const QAction* action) { return action->property(kOwnerDraw).isValid(); }
void* OwnerDrawData(const QAction* action)
{
    return reinterpret_cast<void*>(action->property(kOwnerDraw).value<quintptr>());
}

// Hands owner-drawn items to the menu's plug-in. As the classic popup does, it
// widens every owner-drawn item by the room of a check mark beyond what the
// plug-in measured (so an item measured 0 wide, a separator, still shows)
// and draws the arrow of an item that opens a submenu over the plug-in's
// drawing.
class OwnerDrawMenu::Style : public QProxyStyle {
public:
    explicit Style(OwnerDrawMenu& menu) : menu_(menu) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QAction* action = type == CT_MenuItem ? OwnerDrawnAction(option) : nullptr;
        if (!action || !menu_.plugIn_) return QProxyStyle::sizeFromContents(type, option, size, widget);
        const QSize measured = menu_.ItemSize(action);
        return {std::max(0, measured.width()) + ExtraItemWidth(), measured.height()};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QAction* action = element == CE_MenuItem ? OwnerDrawnAction(option) : nullptr;
        if (!action || !menu_.plugIn_) return QProxyStyle::drawControl(element, option, painter, widget);
        // The item is drawn off screen first, so that the plug-in can read
        // back what it drew (greying an image, lightening a checked one).
        const QRect& r = option->rect;
        if (r.isEmpty()) return;
        QImage buffer(r.size(), QImage::Format_RGB32);
        buffer.fill(Qt::white);
        {
            gdi::CDC dc;
            if (!dc.CreateForImage(buffer)) return;
            dc.SetWindowOrg(r.left(), r.top());
            DrawItemData draw{action, OwnerDrawData(action),
                              StateOf(*static_cast<const QStyleOptionMenuItem*>(option), *action), dc.GetSafeHdc(),
                              gdi::RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}};
            menu_.plugIn_->DrawItem(draw);
            if (action->menu()) DrawSubmenuArrow(dc, draw.rcItem, draw.itemState);
        }
        painter->drawImage(r.topLeft(), buffer);
    }

private:
    OwnerDrawMenu& menu_;
};

OwnerDrawMenu::OwnerDrawMenu(const QString& title, QWidget* parent) : QMenu(title, parent), style_(new Style(*this))
{
    style_->setParent(this);
    setStyle(style_);
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (plugIn_) plugIn_->InitMenuPopup(*this);
    });
}

OwnerDrawMenu::~OwnerDrawMenu() = default;

OwnerDrawMenu* OwnerDrawMenu::AddSubMenu(const QString& title)
{
    auto* sub = new OwnerDrawMenu(title, this);
    sub->SetPlugIn(plugIn_);
    addMenu(sub);
    return sub;
}

void OwnerDrawMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (IsOwnerDrawn(action)) option->styleObject = const_cast<QAction*>(action);
}

QSize OwnerDrawMenu::ItemSize(QAction* action) const
{
    if (plugIn_ && IsOwnerDrawn(action)) {
        MeasureItemData measure{action, OwnerDrawData(action), 0, 0};
        plugIn_->MeasureItem(measure);
        return {measure.itemWidth, measure.itemHeight};
    }
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return style_->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(), this);
}

void OwnerDrawMenu::PaintItem(QAction* action, unsigned state, QImage& image, const QRect& rect) const
{
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    option.rect = rect;
    option.state.setFlag(QStyle::State_Selected, state & ODS_SELECTED);
    option.state.setFlag(QStyle::State_Enabled, !(state & ODS_DISABLED));
    QPainter painter(&image);
    style_->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
}

} // namespace platform::ui
