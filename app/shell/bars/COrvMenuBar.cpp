/*
 * Gives the menu bar the scheme's font, background and palette. The constructor creates the font
 * once for drawing and copies its face and size to the widget for measuring; each paint then runs
 * with the context's current palette.
 */
#include "app/shell/bars/COrvMenuBar.h"

#include "app/shell/bars/BarButtonEdge.h"
#include "app/shell/bars/COrvMenuBarButton.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/gdi/DeviceCaps.h"

#include <QFont>

#include <cstdlib>

namespace gdi = platform::gdi;

COrvMenuBar::COrvMenuBar(S_APP_CONTEXT* context, QWidget* parent) : MenuBar(parent), m_pAppContext(context)
{
    // An information context is enough here, as the font creation needs the screen's metrics and
    // nothing is drawn.
    gdi::CDC screen;
    screen.CreateIC(gdi::ScreenDeviceCaps());
    font_.Attach(COrvScheme::CreateFont(screen.GetSafeHdc(), COrvScheme::FNT_MENU, 0, 400, false, false, false, 0, 0, 0));
    SetButtonFont(font_);
    // Qt measures the titles with the widget's font, so it matches the drawing font.
    gdi::LOGFONT log;
    if (font_.GetSafeHandle() && gdi::GetObject(static_cast<gdi::HFONT>(font_), log)) {
        QFont font(QString::fromUtf8(log.lfFaceName));
        // A negative height is a character height, so -13 becomes 13 pixels; 0 asks for a default
        // and leaves the widget's size alone.
        if (log.lfHeight) font.setPixelSize(std::abs(log.lfHeight));
        font.setWeight(QFont::Normal);
        setFont(font);
    }
}

void COrvMenuBar::EraseBackground(gdi::CDC& dc, const gdi::RECT& client)
{
    dc.FillSolidRect(client, COrvScheme::GetPalRGBColor(COrvScheme::CLR_FRAME_BACK));
}

std::unique_ptr<platform::ui::MenuBarButton> COrvMenuBar::CreateButton(QAction* action)
{
    // The button keeps this palette handle, whereas the bar asks the context at every paint.
    return std::make_unique<COrvMenuBarButton>(action, *this, Palette());
}

void COrvMenuBar::PaintBar(gdi::CDC& dc, const gdi::RECT& client)
{
    WithBackgroundPalette(dc, Palette(), [&] { MenuBar::PaintBar(dc, client); });
}
