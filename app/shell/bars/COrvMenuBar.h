#pragma once
// The main window's menu bar in the scheme: background of colour 4 painted
// with the application palette, titles drawn by COrvMenuBarButton with the
// scheme's menu font at weight 400, each title one pixel taller than the
// toolkit makes it.
#include "app/shell/frame/AppContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/MenuBar.h"

class COrvMenuBar : public platform::ui::MenuBar {
public:
    explicit COrvMenuBar(S_APP_CONTEXT* context, QWidget* parent = nullptr);

    QSize ButtonSize(const QSize& size) const override { return size + QSize(0, 1); }
    void EraseBackground(platform::gdi::CDC& dc, const platform::gdi::RECT& client) override;

protected:
    std::unique_ptr<platform::ui::MenuBarButton> CreateButton(QAction* action) override;
    void PaintBar(platform::gdi::CDC& dc, const platform::gdi::RECT& client) override;

private:
    platform::gdi::HPALETTE Palette() const { return m_pAppContext ? m_pAppContext->hPalette : nullptr; }

    S_APP_CONTEXT* m_pAppContext;
    platform::gdi::CFont font_;
};
