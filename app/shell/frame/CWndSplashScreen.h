#pragma once
// The splash screen: bitmap 266 of the program's satellite in a frameless,
// top-most window without a task-bar entry, centred, shown while the program
// starts. It stays at least two seconds: timer 1 (on platform/ui's timers, so
// tests run it on a virtual clock) and a close request each meet one of the
// two conditions for closing, and whichever comes second closes it. One
// splash window per process. UI thread only.
#include "app/shell/frame/AppContext.h"

#include <QImage>
#include <QWidget>

// Shows the splash screen unless one is shown; owned by `parent` when given.
// Without bitmap 266 in the context's satellite no window is made: that is
// no error, the program starts without it.
void ShowSplashScreen(S_APP_CONTEXT* context, QWidget* parent = nullptr);
// Asks the splash screen to close: at once when `force` is set or the two
// seconds are over, else when they are. Nothing without a splash screen.
void HideSplashScreen(bool force);

class CWndSplashScreen : public QWidget {
public:
    enum { IDB_SPLASH = 266, ID_TIMER = 1, MINIMUM_DISPLAY_MS = 2000 };

    // The splash window shown, or null.
    static CWndSplashScreen* Current() { return s_pSplashWnd; }

    const QImage& Bitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend void ShowSplashScreen(S_APP_CONTEXT* context, QWidget* parent);
    friend void HideSplashScreen(bool force);

    CWndSplashScreen(S_APP_CONTEXT* context, QImage bitmap, QWidget* parent);
    ~CWndSplashScreen() override;
    void OnTimer();
    // Ends the window: it is gone from Current() at once and deletes itself.
    void CloseNow();

    S_APP_CONTEXT* m_pAppContext;
    QImage m_bitmap;

    static CWndSplashScreen* s_pSplashWnd;
    // One of the two conditions for closing (the time is over, or a close was
    // asked for) is already met.
    static bool s_bCloseReady;
};
