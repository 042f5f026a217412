#pragma once
// One group of the shortcut bar: a title button over an item list. The list
// shows only while the group is open; pressing the title opens the group, and
// a right click on it tracks the group's context menu (chosen commands go to
// the top-level window). The title is drawn on its face colour with a raised
// edge, sunken while the button is held down. UI thread only.
#include "platform/gdi/CDC.h"

#include <QWidget>

#include <functional>

namespace platform::ui {

class OwnerDrawMenu;
class ShortcutList;

class ListBar : public QWidget {
public:
    explicit ListBar(QWidget* parent = nullptr);
    ~ListBar() override;

    const QString& GetTitle() const { return title_; }
    ShortcutList* GetList() const { return list_; }
    bool IsOpen() const;
    bool IsTitlePressed() const { return pressed_; }

    // The title's context menu (not owned; null: none).
    void SetMenu(OwnerDrawMenu* menu) { menu_ = menu; }
    OwnerDrawMenu* GetMenu() const { return menu_; }
    void SetBkColor(COLORREF color);
    void SetTitleFaceColor(COLORREF color);
    COLORREF GetBkColor() const { return back_; }
    // The title's font (not owned; null: the system font).
    void SetBarFont(gdi::HFONT font);
    QRect TitleRect() const;

protected:
    // Paints the title button into `rect`.
    virtual void DrawTitle(gdi::CDC& dc, const gdi::RECT& rect, bool pressed);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class ShortcutBar;
    // Called by the shortcut bar that takes the group in.
    void Setup(const QString& title, ShortcutList* list, std::function<void()> onTitleClicked);
    void SetOpen(bool open);
    int TitleHeight() const;
    void PlaceList();

    QString title_;
    ShortcutList* list_ = nullptr;
    OwnerDrawMenu* menu_ = nullptr;
    std::function<void()> onTitleClicked_;
    COLORREF back_;
    COLORREF face_;
    gdi::HFONT font_ = nullptr;
    bool pressed_ = false;
};

} // namespace platform::ui
