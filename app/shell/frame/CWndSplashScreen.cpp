/*
 * Shows a bitmap during start-up and takes it away once a minimum time has passed and a close was
 * asked for. ShowSplashScreen loads the image, makes the window and starts the timer.
 * HideSplashScreen and OnTimer then share one static flag: the first to come sets it, the second
 * finds it set and closes the window.
 */
#include "app/shell/frame/CWndSplashScreen.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowHandles.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <string>

namespace gdi = platform::gdi;

CWndSplashScreen* CWndSplashScreen::s_pSplashWnd = nullptr;
bool CWndSplashScreen::s_bCloseReady = false;

namespace {

// Bitmap 266 of the satellite, or a null image.
QImage LoadSplashBitmap(const S_APP_CONTEXT* context)
{
    if (!context || !context->hResources) return {};
    const auto bytes =
        context->hResources->ReadFile("bitmaps/" + std::to_string(int(CWndSplashScreen::IDB_SPLASH)) + ".png");
    if (!bytes) return {};
    // Bytes that are no readable PNG also give a null image, which the caller takes as no splash
    // at all.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()), "PNG");
}

} // namespace

CWndSplashScreen::CWndSplashScreen(S_APP_CONTEXT* context, QImage bitmap, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_pAppContext(context),
      m_bitmap(std::move(bitmap))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);
    // The client area holds the bitmap; a sunken edge goes round it.
    const int edgeX = gdi::GetSystemMetrics(gdi::SM_CXEDGE);
    const int edgeY = gdi::GetSystemMetrics(gdi::SM_CYEDGE);
    // The edge counts on both sides: with edges of 2 pixels a 400 by 300 bitmap needs a window of
    // 404 by 304.
    setFixedSize(m_bitmap.width() + 2 * edgeX, m_bitmap.height() + 2 * edgeY);
    // Centred on the owner, or on the screen.
    const QRect area = parent ? parent->frameGeometry()
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                  : QRect(0, 0, width(), height()));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

CWndSplashScreen::~CWndSplashScreen()
{
    // CloseNow clears the pointer before the deferred deletion, so a new splash may already be
    // registered when this one is destroyed; the comparison leaves that one alone.
    if (s_pSplashWnd == this) s_pSplashWnd = nullptr;
}

void ShowSplashScreen(S_APP_CONTEXT* context, QWidget* parent)
{
    if (CWndSplashScreen::s_pSplashWnd) return;
    QImage bitmap = LoadSplashBitmap(context);
    if (bitmap.isNull()) return;
    auto* splash = new CWndSplashScreen(context, std::move(bitmap), parent); // deletes itself on closing
    CWndSplashScreen::s_pSplashWnd = splash;
    // A closed splash leaves the flag set; kept, it would let the first request close the new
    // window before its time.
    CWndSplashScreen::s_bCloseReady = false;
    platform::ui::SetTimer(platform::ui::WindowHandle(splash), CWndSplashScreen::ID_TIMER,
                           CWndSplashScreen::MINIMUM_DISPLAY_MS,
                           [splash](platform::ui::HWND, platform::ui::TimerId) { splash->OnTimer(); });
    splash->show();
    splash->repaint(); // paints at once, before start-up goes on
}

void HideSplashScreen(bool force)
{
    CWndSplashScreen* splash = CWndSplashScreen::s_pSplashWnd;
    if (!splash) return;
    // Asked at 500 ms, the flag is only set and the timer closes the window at 2000. Asked at 3000
    // ms, the timer has set the flag already and the window closes here.
    if (force || CWndSplashScreen::s_bCloseReady) {
        CWndSplashScreen::s_bCloseReady = true;
        splash->CloseNow();
        return;
    }
    CWndSplashScreen::s_bCloseReady = true; // the timer closes it when the time is over
}

void CWndSplashScreen::OnTimer()
{
    // A further tick would find the flag set below and close the window with no request made, so
    // the first tick stops the timer.
    platform::ui::KillTimer(platform::ui::WindowHandle(this), ID_TIMER);
    if (s_bCloseReady) {
        CloseNow();
        return;
    }
    s_bCloseReady = true;
}

void CWndSplashScreen::CloseNow()
{
    // A forced close can come before the timer has fired; its callback holds a bare pointer to
    // this window.
    platform::ui::KillTimer(platform::ui::WindowHandle(this), ID_TIMER);
    if (s_pSplashWnd == this) s_pSplashWnd = nullptr;
    close(); // deleted from the event loop
}

void CWndSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    gdi::CDC dc;
    if (!dc.CreateForPainter(painter, gdi::ScreenDeviceCaps())) return;
    const gdi::RECT outer{0, 0, width(), height()};
    const gdi::RECT inner{1, 1, width() - 1, height() - 1};
    dc.Draw3dRect(outer, gdi::GetSysColor(gdi::COLOR_3DSHADOW), gdi::GetSysColor(gdi::COLOR_3DHILIGHT));
    dc.Draw3dRect(inner, gdi::GetSysColor(gdi::COLOR_3DDKSHADOW), gdi::GetSysColor(gdi::COLOR_3DLIGHT));
    // The context is not null here, because without one no bitmap loads and no window is made.
    const gdi::HPALETTE old = m_pAppContext->hPalette ? dc.SelectPalette(m_pAppContext->hPalette, false) : nullptr;
    dc.RealizePalette();
    painter.drawImage(QPoint(gdi::GetSystemMetrics(gdi::SM_CXEDGE), gdi::GetSystemMetrics(gdi::SM_CYEDGE)), m_bitmap);
    if (old) dc.SelectPalette(old, false);
}
