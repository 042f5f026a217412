/*
 * Adapts the toolkit's tool bar to the program's colour scheme: it overrides the steps the base
 * class calls for erasing, separators, button creation and size. Whole-bar painting is wrapped so
 * that the base painting runs with the application palette, and new buttons get the same palette
 * handle.
 */
#include "app/shell/bars/COrvToolBar.h"

#include "app/shell/bars/BarButtonEdge.h"
#include "app/shell/bars/COrvToolBarButton.h"
#include "VelUtilities/COrvScheme.h"

#include <algorithm>

namespace gdi = platform::gdi;

COrvToolBar::COrvToolBar(S_APP_CONTEXT* context, QWidget* parent) : ToolBar(parent), m_pAppContext(context) {}

QSize COrvToolBar::ButtonSize() const
{
    // An image of 16 by 15 gives a button of 23 by 22.
    return ImageSize() + QSize(7, 7);
}

void COrvToolBar::EraseBackground(gdi::CDC& dc, const gdi::RECT& client)
{
    dc.FillSolidRect(client, COrvScheme::GetPalRGBColor(COrvScheme::CLR_FRAME_BACK));
}

void COrvToolBar::DrawSeparator(gdi::CDC& dc, const gdi::RECT& rect)
{
    DrawEtchedLine(dc, rect, COrvScheme::GetPalRGBColor(COrvScheme::CLR_FRAME_BACK),
                   COrvScheme::GetPalRGBColor(COrvScheme::CLR_BUTTON_DARK_SHADOW),
                   COrvScheme::GetPalRGBColor(COrvScheme::CLR_BUTTON_FACE));
}

QSize COrvToolBar::sizeHint() const
{
    QSize size = ToolBar::sizeHint();
    // The parent's width can only widen the hint, so a narrow parent never hides the buttons' own
    // demand.
    if (parentWidget()) size.setWidth(std::max(size.width(), parentWidget()->width()));
    return size;
}

platform::ui::ToolBarButton* COrvToolBar::CreateButton(QAction* action, QWidget* parent)
{
    return new COrvToolBarButton(action, *this, parent, Palette()); // the parent owns it
}

void COrvToolBar::PaintBar(gdi::CDC& dc, const gdi::RECT& client)
{
    WithBackgroundPalette(dc, Palette(), [&] { ToolBar::PaintBar(dc, client); });
}
