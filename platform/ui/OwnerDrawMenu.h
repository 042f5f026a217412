#pragma once
// The menu toolkit's popups: a QMenu whose items a plug-in may take over.
// Before the popup opens the plug-in sets it up (marking items owner-drawn
// with a record of its own as item data); an owner-drawn item is then
// measured and drawn by the plug-in through a device context, every other
// item by the style as usual. Items carry their command id as a property
// (SetCommandId); an item with an icon is a bitmap item. UI thread only.
#include "platform/gdi/CDC.h"

#include <QMenu>

#include <cstdint>

namespace platform::ui {

// Item states a drawing plug-in is told.
enum : unsigned {
    ODS_SELECTED = 0x1,
    ODS_GRAYED = 0x2,
    ODS_DISABLED = 0x4,
    ODS_CHECKED = 0x8,
    ODS_DEFAULT = 0x20,
};

struct MeasureItemData {
    QAction* action = nullptr;
    void* itemData = nullptr;
    int itemWidth = 0;
    int itemHeight = 0;
};

struct DrawItemData {
    QAction* action = nullptr;
    void* itemData = nullptr;
    unsigned itemState = 0;
    gdi::HDC dc = nullptr;
    gdi::RECT rcItem;
};

class OwnerDrawPlugIn {
public:
    virtual ~OwnerDrawPlugIn() = default;
    // The popup is about to open.
    virtual void InitMenuPopup(QMenu& menu) = 0;
    virtual void MeasureItem(MeasureItemData& measure) = 0;
    virtual void DrawItem(const DrawItemData& draw) = 0;
};

void SetCommandId(QAction* action, unsigned id);
// 0 for an item without one (a submenu, a separator).
unsigned CommandId(const QAction* action);
// Makes the item owner-drawn with `itemData` (the plug-in's record).
void SetOwnerDraw(QAction* action, void* itemData);
bool IsOwnerDrawn(const QAction* action);
void* OwnerDrawData(const QAction* action);

class OwnerDrawMenu : public QMenu {
public:
    explicit OwnerDrawMenu(const QString& title = {}, QWidget* parent = nullptr);
    ~OwnerDrawMenu() override;

    // The plug-in (not owned; null: none) of this popup and of the submenus
    // added through AddSubMenu.
    void SetPlugIn(OwnerDrawPlugIn* plugIn) { plugIn_ = plugIn; }
    OwnerDrawPlugIn* PlugIn() const { return plugIn_; }
    OwnerDrawMenu* AddSubMenu(const QString& title);

    // What the plug-in measures for the item, or the style's size when it is not owner-drawn.
    QSize ItemSize(QAction* action) const;
    // Draws the item into `image` at `rect` as the popup would.
    void PaintItem(QAction* action, unsigned state, QImage& image, const QRect& rect) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    class Style;
    friend class Style;
    OwnerDrawPlugIn* plugIn_ = nullptr;
    Style* style_;
};

} // namespace platform::ui
