// The splash screen on a virtual clock: its window, its two-second minimum
// and the start without a bitmap.
#include "app/shell/frame/CWndSplashScreen.h"

#include "VelBeaconBundle.h"

#include "VelUtilities/Locale.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Timers.h"
#include "platform/ui/VirtualTimerClock.h"
#include "testing/WidgetApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <memory>

namespace {

class CWndSplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        bundle = shell_testing::LoadVelBeaconBundle();
        ASSERT_NE(bundle, nullptr);
        context.hResources = bundle.get();
    }
    void TearDown() override
    {
        HideSplashScreen(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Advances the clock in small steps until the splash window is gone: the
    // time that took, or -1 when it is still there after `limitMs`.
    long MsUntilClosed(long limitMs)
    {
        for (long t = 0; t <= limitMs; t += 10) {
            if (!CWndSplashScreen::Current()) return t;
            clock->Advance(10);
        }
        return -1;
    }

    std::shared_ptr<platform::ui::VirtualTimerClock> clock = std::make_shared<platform::ui::VirtualTimerClock>();
    platform::ui::ScopedTimerClock scopedClock{clock};
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
};

TEST_F(CWndSplashScreenTest, ShowsTheBitmapInAFramelessTopMostToolWindowCentred)
{
    ShowSplashScreen(&context);
    CWndSplashScreen* splash = CWndSplashScreen::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->parentWidget(), nullptr);
    const Qt::WindowFlags flags = splash->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool); // no task-bar entry

    const QImage& bitmap = splash->Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(400, 240));
    const int edgeX = platform::gdi::GetSystemMetrics(platform::gdi::SM_CXEDGE);
    const int edgeY = platform::gdi::GetSystemMetrics(platform::gdi::SM_CYEDGE);
    EXPECT_EQ(splash->size(), QSize(400 + 2 * edgeX, 240 + 2 * edgeY));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((splash->geometry().center() - centre).manhattanLength(), 2);

    // The bitmap unchanged inside the edge.
    const QImage shown = splash->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QPoint p : {QPoint(0, 0), QPoint(80, 130), QPoint(399, 239)})
        EXPECT_EQ(shown.pixel(p + QPoint(edgeX, edgeY)), bitmap.pixel(p)) << p.x() << "," << p.y();

    // One splash window at a time.
    ShowSplashScreen(&context);
    EXPECT_EQ(CWndSplashScreen::Current(), splash);
}

TEST_F(CWndSplashScreenTest, StaysAtLeastTwoSeconds)
{
    struct Case {
        const char* name;
        long askedAtMs;
        bool force;
        long closedAtMs;
    };
    const Case cases[] = {
        {"asked at 0.5 s", 500, false, 2000},
        {"asked at 3 s", 3000, false, 3000},
        {"forced at 0.5 s", 500, true, 500},
        {"asked at once", 0, false, 2000},
    };
    for (const Case& c : cases) {
        ShowSplashScreen(&context);
        ASSERT_NE(CWndSplashScreen::Current(), nullptr) << c.name;
        clock->Advance(c.askedAtMs);
        ASSERT_NE(CWndSplashScreen::Current(), nullptr) << c.name;
        HideSplashScreen(c.force);
        EXPECT_EQ(c.askedAtMs + MsUntilClosed(5000), c.closedAtMs) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The timer alone never closes it.
    ShowSplashScreen(&context);
    clock->Advance(10000);
    EXPECT_NE(CWndSplashScreen::Current(), nullptr);
    EXPECT_EQ(clock->Pending(), 0u);
}

TEST_F(CWndSplashScreenTest, NoBitmapNoWindow)
{
    ASSERT_TRUE(VelUtilities::SetLocale(1033)); // a satellite without bitmap 266
    for (const platform::locale::SatelliteBundle* satellite :
         {static_cast<const platform::locale::SatelliteBundle*>(nullptr), VelUtilities::GetErrorModule()}) {
        context.hResources = satellite;
        ShowSplashScreen(&context);
        EXPECT_EQ(CWndSplashScreen::Current(), nullptr);
        HideSplashScreen(false);
        HideSplashScreen(true);
        EXPECT_EQ(clock->Pending(), 0u);
    }
}

} // namespace
