#pragma once
// A button of the main window's tool bar in the scheme: face of colour 4,
// the bar's edges, the picture centred and drawn transparently with colour
// 52 as key (greyed on colour 4 when disabled), moved by one pixel when sunken.
#include "VelUtilities/CDrawing.h"
#include "platform/ui/ToolBarButton.h"

class COrvToolBarButton : public platform::ui::ToolBarButton {
public:
    COrvToolBarButton(QAction* action, platform::ui::ToolBar& bar, QWidget* parent, platform::gdi::HPALETTE palette);

protected:
    void DrawButton(platform::gdi::CDC& dc, const platform::gdi::RECT& rect) override;

private:
    platform::gdi::HPALETTE palette_;
    CDrawing drawing_;
};
