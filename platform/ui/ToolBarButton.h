#pragma once
// A button of the menu toolkit's tool bar (ToolBar): shows its command item
// (picture, or text without one; enabled and checked states), is pressed and
// released like a push button and then triggers the item. It is drawn through
// a device context by DrawButton, which a system's own button replaces.
// UI thread only.
#include "platform/gdi/CDC.h"

#include <QAbstractButton>
#include <QPointer>

namespace platform::ui {

class ToolBar;

class ToolBarButton : public QAbstractButton {
public:
    ToolBarButton(QAction* action, ToolBar& bar, QWidget* parent);
    ~ToolBarButton() override;

    QAction* Action() const { return action_; }
    ToolBar& Bar() const { return bar_; }
    // Pressed, or in its on state: drawn sunken.
    bool IsSunken() const { return isDown() || isChecked(); }
    // The mouse is over it (between its enter and leave events).
    bool IsHot() const { return hot_; }
    // The command's picture at the bar's image size; null without one.
    QImage Image() const;

    // The text a button without picture shows, its mnemonic marks removed,
    // and the font it is drawn and measured in (the stock GUI font).
    QString Caption() const;
    static gdi::HFONT CaptionFont();

    // A button with a picture has the bar's button size; one without is as
    // wide as its caption in the caption font, plus 8 pixels.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The toolkit's look: the system face, a raised edge (a flat bar's only
    // while the mouse is over it), sunken while pressed, the picture or text
    // centred and moved by one pixel when sunken.
    virtual void DrawButton(gdi::CDC& dc, const gdi::RECT& rect);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void FollowAction();

    QPointer<QAction> action_;
    ToolBar& bar_;
    bool hot_ = false;
};

} // namespace platform::ui
