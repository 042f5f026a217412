#pragma once
// A button of the menu toolkit's menu bar (MenuBar): the painter of one
// top-level popup's title. The bar asks it to draw itself through a device
// context; a system's own button replaces DrawButton. UI thread only.
#include "platform/gdi/CDC.h"

#include <QPointer>

class QAction;

namespace platform::ui {

class MenuBar;

class MenuBarButton {
public:
    MenuBarButton(QAction* action, MenuBar& bar);
    virtual ~MenuBarButton();
    MenuBarButton(const MenuBarButton&) = delete;
    MenuBarButton& operator=(const MenuBarButton&) = delete;

    QAction* Action() const { return action_; }
    MenuBar& Bar() const { return bar_; }
    // The title without its mnemonic mark.
    std::string Text() const;

    // `sunken`: its popup is open; `hot`: the mouse or the keyboard is on it.
    // The toolkit's look: the system face and menu text, a flat raised edge
    // while hot, sunken while open, the text moved by one pixel when sunken.
    virtual void DrawButton(gdi::CDC& dc, const gdi::RECT& rect, bool sunken, bool hot);

private:
    QPointer<QAction> action_;
    MenuBar& bar_;
};

} // namespace platform::ui
