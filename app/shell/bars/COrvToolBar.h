#pragma once
// The main window's tool bar in the scheme: background of colour 4 painted
// with the application palette, buttons of the image size plus 7 both ways
// (COrvToolBarButton), separators as an etched line of colours 59 and 57,
// and as wide as its parent.
#include "app/shell/frame/AppContext.h"
#include "platform/ui/ToolBar.h"

class COrvToolBar : public platform::ui::ToolBar {
public:
    explicit COrvToolBar(S_APP_CONTEXT* context, QWidget* parent = nullptr);

    QSize ButtonSize() const override;
    void EraseBackground(platform::gdi::CDC& dc, const platform::gdi::RECT& client) override;
    void DrawSeparator(platform::gdi::CDC& dc, const platform::gdi::RECT& rect) override;
    QSize sizeHint() const override;

protected:
    platform::ui::ToolBarButton* CreateButton(QAction* action, QWidget* parent) override;
    void PaintBar(platform::gdi::CDC& dc, const platform::gdi::RECT& client) override;

private:
    platform::gdi::HPALETTE Palette() const { return m_pAppContext ? m_pAppContext->hPalette : nullptr; }

    S_APP_CONTEXT* m_pAppContext;
};
