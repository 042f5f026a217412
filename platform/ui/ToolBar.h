#pragma once
// The menu toolkit's tool bar: buttons for command items and separators,
// each made by the bar (CreateButton, CreateSeparator) so that a system's own
// bar can give its own button classes; the size of the images (small or
// large buttons) and the flat style; the button size taken from the image
// size (ButtonSize); a background erased through a device context. Items
// carry their command id (SetCommandId); triggering a button triggers its
// item. UI thread only.
#include "platform/gdi/CDC.h"
#include "platform/ui/ToolBarButton.h"

#include <QIcon>
#include <QToolBar>

namespace platform::ui {

// The etched line between groups of buttons, drawn by the bar (DrawSeparator).
class ToolBarSeparator : public QWidget {
public:
    ToolBarSeparator(ToolBar& bar, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolBar& bar_;
};

class ToolBar : public QToolBar {
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // Appends a button for command `commandId` and returns its item.
    QAction* AddButton(const QString& text, const QIcon& icon, unsigned commandId);
    // Appends a separator and returns its item.
    QAction* AddSeparator();
    // The widget showing the item (a button or a separator); null for none.
    QWidget* ItemWidget(QAction* action) const { return widgetForAction(action); }

    // 16 by 15 unless set.
    void SetImageSize(const QSize& size);
    QSize ImageSize() const { return imageSize_; }
    // Flat buttons are raised only while the mouse is over them.
    void SetFlat(bool flat);
    bool IsFlat() const { return flat_; }

    // A button's size for the image size: the toolkit's is the image and a
    // border of 3 pixels all round.
    virtual QSize ButtonSize() const;
    virtual int SeparatorWidth() const { return 8; }

    // Erases the background, then lets each button and separator draw itself.
    virtual void EraseBackground(gdi::CDC& dc, const gdi::RECT& client);
    // The separator's etched line in the middle of `rect`.
    virtual void DrawSeparator(gdi::CDC& dc, const gdi::RECT& rect);
    // `rect` filled with `back` and, in its middle, a line of `shadow` with
    // one of `light` to its right.
    static void DrawEtchedLine(gdi::CDC& dc, const gdi::RECT& rect, COLORREF back, COLORREF shadow, COLORREF light);

protected:
    // The toolkit's button and separator; the bar's parent owns what they give.
    virtual ToolBarButton* CreateButton(QAction* action, QWidget* parent);
    virtual ToolBarSeparator* CreateSeparator(QWidget* parent);
    // Paints the bar's own area; the default erases the background.
    virtual void PaintBar(gdi::CDC& dc, const gdi::RECT& client) { EraseBackground(dc, client); }

    void paintEvent(QPaintEvent* event) override;

private:
    class Item;
    friend class Item;
    QSize imageSize_{16, 15};
    bool flat_ = false;
};

} // namespace platform::ui
