#pragma once
// The menu toolkit's menu bar: the popups' titles as buttons that the bar
// makes (CreateButton), so that a system's own bar can give its own button
// class; the buttons' font; a button size the toolkit computes from the
// title and the font and a bar may adjust (ButtonSize); a background erased
// through a device context. Opening popups and the keyboard are Qt's menu
// bar's. UI thread only.
#include "platform/gdi/CDC.h"
#include "platform/ui/MenuBarButton.h"

#include <QMenuBar>

#include <map>
#include <memory>

namespace platform::ui {

class MenuBar : public QMenuBar {
public:
    explicit MenuBar(QWidget* parent = nullptr);
    ~MenuBar() override;

    // The buttons' font (not owned; null: the widget's). Titles are measured
    // with the widget's font, so a caller sets a matching one.
    void SetButtonFont(gdi::HFONT font) { font_ = font; }
    gdi::HFONT ButtonFont() const { return font_; }

    // The button of a top-level item, made the first time it is asked for.
    MenuBarButton& Button(QAction* action);
    // The area of a top-level item's button.
    QRect ButtonRect(QAction* action) const { return actionGeometry(action); }

    // A button's size after the toolkit computed `size` for it.
    virtual QSize ButtonSize(const QSize& size) const { return size; }
    virtual void EraseBackground(gdi::CDC& dc, const gdi::RECT& client);

protected:
    virtual std::unique_ptr<MenuBarButton> CreateButton(QAction* action);
    // Paints the bar: the background, then each button.
    virtual void PaintBar(gdi::CDC& dc, const gdi::RECT& client);

    void paintEvent(QPaintEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    class SizeStyle;
    std::unique_ptr<SizeStyle> style_;
    std::map<const QAction*, std::unique_ptr<MenuBarButton>> buttons_;
    gdi::HFONT font_ = nullptr;
};

} // namespace platform::ui
