#pragma once
// A title of the main window's menu bar in the scheme: face of colour 4, the
// bars' edges (raised while hot, sunken while its popup is open), the text in
// colour 5 with the bar's font, 4 pixels from the left and 3 from the top (5
// and 4 when sunken).
#include "platform/ui/MenuBarButton.h"

class COrvMenuBarButton : public platform::ui::MenuBarButton {
public:
    COrvMenuBarButton(QAction* action, platform::ui::MenuBar& bar, platform::gdi::HPALETTE palette);

    void DrawButton(platform::gdi::CDC& dc, const platform::gdi::RECT& rect, bool sunken, bool hot) override;

private:
    platform::gdi::HPALETTE palette_;
};
