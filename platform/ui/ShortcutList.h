#pragma once
// The shortcut bar's item list: items with a text, a picture of the image
// list and a 32-bit data word, shown one below the other as a picture with
// its label under it. It tells two notices, by default to its parent as
// notifications: a click (the left button pressed and released on one item,
// SCN_CLICKED) and a reorder (an item dragged to another place, SCN_REORDERED,
// only where AllowItemDrag lets it). A redraw lock keeps the list as it was
// shown while it is refilled. Context menus open through the popup seam with
// the list's menu plug-in drawing them. Items that do not fit are reached
// with the mouse wheel. UI thread only.
#include "platform/gdi/CDC.h"
#include "platform/ui/ImageList.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {

class OwnerDrawMenu;
class OwnerDrawPlugIn;

// The outermost widget that `widget` sits in, also across a window of its
// own between them (a floating dock): where the bar's commands go.
QWidget* OwnerWindow(QWidget* widget);

// The cell height of a font on the screen (null: the system font); 0 when it cannot be measured.
int FontLineHeight(gdi::HFONT font);

inline constexpr unsigned SCN_REORDERED = 1100;
inline constexpr unsigned SCN_CLICKED = 1101;

class ShortcutList : public QWidget {
public:
    enum class Align { Left, Center, Right };

    explicit ShortcutList(QWidget* parent = nullptr, unsigned id = 0);
    ~ShortcutList() override;

    // Inserts before `index` (clamped to the list); answers the item's index.
    int InsertItem(int index, const QString& text, int image);
    bool SetItemData(int index, std::uint32_t data);
    // 0 for an index out of range.
    std::uint32_t GetItemData(int index) const;
    QString GetItemText(int index) const;
    bool SetItemAlign(int index, Align align);
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    // Removes every item and the image list.
    virtual void DeleteAllItems();

    void SetImageList(std::unique_ptr<ImageList> images);
    ImageList* GetImageList() const { return images_.get(); }

    // The item under the point (list coordinates), -1 for none.
    int HitTest(const QPoint& point) const;
    QRect ItemRect(int index) const;
    QRect IconRect(int index) const;
    QRect LabelRect(int index) const;
    void SelectItem(int index);
    int GetSelectedItem() const { return selected_; }

    // Off: the list keeps showing what it showed until redrawing is on again.
    void SetRedraw(bool on);
    bool IsRedrawOn() const { return frozen_.isNull(); }
    // Lays the items out again after a change of items, pictures or font.
    void RecalcLayout();
    // Items that do not fit are reached by scrolling (the mouse wheel moves
    // one item a notch); the offset is in pixels, kept between 0 and the
    // height the items take beyond the list's.
    void ScrollTo(int offset);
    int GetScrollOffset() const { return scroll_; }

    // Labels on one line: text to the first line feed, cut with an ellipsis.
    void SetSingleLineLabels(bool on);
    bool HasSingleLineLabels() const { return singleLine_; }
    void SetBkColor(COLORREF color);
    void SetTextColor(COLORREF color);
    COLORREF GetBkColor() const { return back_; }
    COLORREF GetTextColor() const { return text_; }
    // The labels' font (not owned; null: the system font).
    void SetListFont(gdi::HFONT font);

    // The plug-in (not owned) that draws the list's context menus.
    void SetMenuPlugIn(OwnerDrawPlugIn* plugIn) { plugIn_ = plugIn; }
    OwnerDrawPlugIn* GetMenuPlugIn() const { return plugIn_; }

protected:
    // Whether items may be dragged to another place; they may by default.
    virtual bool AllowItemDrag() const { return true; }
    // The notices; by default sent to the parent with the list's id.
    virtual void OnItemClicked(int item);
    virtual void OnItemsReordered();
    // A context menu was asked for at `globalPos`; nothing by default.
    virtual void OnContextMenu(const QPoint& globalPos) {}
    // Draws an item's label into `rect` with the list's font and colours.
    virtual void DrawItemText(gdi::CDC& dc, int item, const gdi::RECT& rect);
    // Tracks `menu` with the list's plug-in; answers the chosen command, 0 for none.
    unsigned TrackMenu(OwnerDrawMenu& menu, const QPoint& globalPos);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Item {
        QString text;
        int image = -1;
        std::uint32_t data = 0;
        Align align = Align::Center;
    };
    int ItemHeight() const;
    int LabelHeight() const;
    int MaxScroll() const;
    void Paint(QPainter& painter);
    void Redraw();

    unsigned id_;
    std::vector<Item> items_;
    std::unique_ptr<ImageList> images_;
    int selected_ = -1;
    int scroll_ = 0;
    QImage frozen_;
    bool singleLine_ = false;
    COLORREF back_;
    COLORREF text_;
    gdi::HFONT font_ = nullptr;
    OwnerDrawPlugIn* plugIn_ = nullptr;
    int pressed_ = -1;
    QPoint pressPoint_;
    bool dragging_ = false;
};

} // namespace platform::ui
