// The main window on a real X server whose window manager frames it (a
// title bar and borders round the client area): left at each corner and on
// each edge of the screen's work area, placed and maximised, closed as File >
// Exit closes it and opened again as the next start opens it, twice. Its
// frame comes back whole on the screen, where and as large as it was left
// (maximised again, and restored to that rectangle); a screen no larger than
// the smallest frame opens it maximised. The legend window left inside the
// report area comes back there too. Registered once for each screen size
// and font scale; skipped on the offscreen platform and where no window
// manager frames the window.
#include "GraphReportOnFrame.h"
#include "PelControlsRegistration.h"
#include "ShellFixture.h"
#include "VelBeaconBundle.h"
#include "WidgetApplicationFirst.h"

#include "app/meter/CDlgDownloadSummary.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"
#include "testing/RealInput.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Where the window is left along one axis of the work area.
enum class Along { Start, Middle, End };

struct LeftCase {
    const char* name;
    Along x, y;
    bool maximised;
};

void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

// A rectangle as "x,y WIDTHxHEIGHT".
std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// `r` as `like` where it differs from it by less than a screen pixel: a
// scale of 1.25 rounds the frame's margins and the client area apart.
QRect Rounded(const QRect& r, const QRect& like)
{
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (scale == std::floor(scale)) return r;
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    return near(r.left(), like.left()) && near(r.top(), like.top()) && near(r.right(), like.right()) &&
                   near(r.bottom(), like.bottom())
               ? like
               : r;
}

constexpr LeftCase kLeft[] = {
    {"TopLeft", Along::Start, Along::Start, false},
    {"Top", Along::Middle, Along::Start, false},
    {"TopRight", Along::End, Along::Start, false},
    {"Left", Along::Start, Along::Middle, false},
    {"Right", Along::End, Along::Middle, false},
    {"BottomLeft", Along::Start, Along::End, false},
    {"Bottom", Along::Middle, Along::End, false},
    {"BottomRight", Along::End, Along::End, false},
    {"TopLeftMaximised", Along::Start, Along::Start, true},
    {"TopRightMaximised", Along::End, Along::Start, true},
    {"BottomMaximised", Along::Middle, Along::End, true},
    {"BottomRightMaximised", Along::End, Along::End, true},
};

// The smallest frame the main window takes.
constexpr QSize kSmallest(800, 600);

class FrameOnX : public WidgetApplicationFirst, public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        if (!beacon::testing::OnX()) GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        InstallMachineKey();
        bundle = shell_testing::LoadVelBeaconBundle();
        ASSERT_TRUE(bundle);
        context.hResources = bundle.get();
        context.registry.Initialize();
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override
    {
        frame.reset();
        ShellFixture::TearDown();
    }
    // A start: the frame made, loaded and shown as the program does, and
    // given the time its window manager takes to frame it.
    void Start()
    {
        frame = std::make_unique<CFrameOrvia>(&context);
        context.pMainFrame = frame.get();
        frame->LoadFrame(IDR_MAINFRAME);
        frame->show();
        (void)QTest::qWaitForWindowExposed(frame.get());
        (void)QTest::qWaitFor([this] { return Framed(); }, 5000);
        Settle();
    }
    // File > Exit: the placement is saved as the frame closes.
    void Exit()
    {
        frame->close();
        frame.reset();
        context.pMainFrame = nullptr;
    }
    bool Framed() const { return Framed(*frame); }
    static bool Framed(const QWidget& window) { return window.frameGeometry() != window.geometry(); }
    // Lets the window manager and the frame finish what a step set off.
    static void Settle() { QTest::qWait(400); }
    // The frame's outer rectangle where it is left: its size the work area's
    // less a margin, never below the smallest frame nor above the area.
    QRect LeftAt(const LeftCase& c) const
    {
        const QSize size = QSize(std::max(kSmallest.width(), area.width() - 124),
                                 std::max(kSmallest.height(), area.height() - 100))
                               .boundedTo(area.size());
        const auto along = [](Along where, int start, int length, int size) {
            return where == Along::Start ? start : where == Along::End ? start + length - size : start + (length - size) / 2;
        };
        return {QPoint(along(c.x, area.x(), area.width(), size.width()), along(c.y, area.y(), area.height(), size.height())),
                size};
    }
    // The user drags the frame there (the window manager moves the frame;
    // the client area follows inside it).
    void Leave(const QRect& outer)
    {
        if (frame->isMaximized()) frame->showNormal();
        (void)QTest::qWaitFor([this] { return !frame->isMaximized(); }, 3000);
        Settle();
        const QMargins margins = frame->windowHandle()->frameMargins();
        frame->move(outer.topLeft());
        frame->resize(outer.size().shrunkBy(margins));
        (void)QTest::qWaitFor([&] { return frame->frameGeometry() == outer; }, 3000);
    }
    // The screen is no larger than the smallest frame: the frame opens maximised there.
    bool SmallScreen() const
    {
        return area.width() <= kSmallest.width() || area.height() <= kSmallest.height();
    }

    // The frame maximised over a graph report, its legend window shown and framed.
    QWidget& ShowLegend()
    {
        frame->showMaximized();
        (void)QTest::qWaitFor([this] { return frame->isMaximized(); }, 3000);
        Settle();
        shell_testing::ShowGraphReport(*frame, 0, 1);
        QWidget& legend = *frame->GetLegendBar();
        (void)QTest::qWaitFor([&] { return legend.isVisible() && Framed(legend); }, 3000);
        Settle();
        return legend;
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    std::unique_ptr<CFrameOrvia> frame;
    QRect area;
};

class FrameLeftOnX : public FrameOnX, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(FrameLeftOnX, ComesBackWholeWhereAndAsLargeAsItWasLeft)
{
    const LeftCase& c = GetParam();
    Start();
    if (!Framed()) GTEST_SKIP() << "no window manager frames the window";
    const QRect left = LeftAt(c);
    Leave(left);
    ASSERT_EQ(Text(Rounded(frame->frameGeometry(), left)), Text(left)) << "the frame could not be left there";
    if (c.maximised) {
        frame->showMaximized();
        (void)QTest::qWaitFor([this] { return frame->isMaximized(); }, 3000);
    }
    Exit();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Start();
        Settle();
        const QRect outer = Rounded(frame->frameGeometry(), c.maximised || SmallScreen() ? area : left);
        EXPECT_TRUE(area.contains(outer)) << "frame " << Text(outer) << " on the work area " << Text(area);
        if (c.maximised || SmallScreen()) {
            EXPECT_TRUE(frame->isMaximized());
            EXPECT_EQ(Text(outer), Text(area));
        } else {
            EXPECT_FALSE(frame->isMaximized());
            EXPECT_EQ(Text(outer), Text(left));
        }
        if (c.maximised && !SmallScreen()) {
            // Restored by a double click on its title bar: the rectangle it
            // was left at before it was maximised.
            const QRect inner = frame->geometry();
            beacon::testing::XDoTool({"mousemove", QString::number(outer.center().x()),
                                      QString::number((outer.top() + inner.top()) / 2), "click", "--repeat", "2",
                                      "--delay", "80", "1"});
            (void)QTest::qWaitFor([&] { return frame->frameGeometry() == left; }, 3000);
            Settle();
            EXPECT_EQ(Text(Rounded(frame->frameGeometry(), left)), Text(left)) << "restored";
            frame->showMaximized();
            (void)QTest::qWaitFor([this] { return frame->isMaximized(); }, 3000);
        }
        Exit();
    }
}

// A download's summaries, one after another over the download's dialog on
// the maximised frame, each open as Qt places them: centred over the dialog
// under them, their frames whole on the work area. While the window manager
// frames a dialog it may tell a passing place (the screen's corner), which
// the dialog is not moved to; many dialogs, as it tells one now and then.
TEST_F(FrameOnX, ADialogOpensCentredOverTheFrameEachTime)
{
    shell_testing::RegisterControls();
    Start();
    if (!Framed()) GTEST_SKIP() << "no window manager frames the window";
    frame->showMaximized();
    (void)QTest::qWaitFor([this] { return frame->isMaximized(); }, 3000);
    Settle();
    // The download's dialog under them, just shown, as the meter answers at once.
    CDlgDownloadSummary under(&context, frame.get());
    under.SetCounts(1, 0);
    struct Opened {
        QRect outer, over;
    };
    std::vector<Opened> opened;
    QTimer::singleShot(0, &under, [&] {
        for (int shown = 1; shown <= 60; ++shown) {
            QWidget* parent = QApplication::activeModalWidget();
            CDlgDownloadSummary summary(&context, parent);
            summary.SetCounts(12, 0);
            QTimer::singleShot(0, &summary, [&] {
                // The frame as the window manager tells it (Qt's idea of it may lag).
                const auto outer = [&] { return summary.geometry().marginsAdded(platform::ui::FrameMarginsOf(summary)); };
                (void)QTest::qWaitFor([&] { return outer() != summary.geometry(); }, 3000);
                Settle();
                opened.push_back({outer(), parent ? parent->geometry() : QRect()});
                summary.done(platform::ui::IDCANCEL);
            });
            (void)summary.DoModal();
        }
        under.done(platform::ui::IDCANCEL);
    });
    EXPECT_EQ(under.DoModal(), platform::ui::IDCANCEL);
    ASSERT_EQ(opened.size(), 60u);
    for (const Opened& o : opened) {
        EXPECT_TRUE(area.contains(o.outer)) << "frame " << Text(o.outer) << " on the work area " << Text(area);
        // Qt centres the client area and guesses the frame: near the centre, not at it.
        const QPoint off = o.outer.center() - o.over.center();
        EXPECT_LE(std::abs(off.x()), 60) << "frame " << Text(o.outer) << " over " << Text(o.over);
        EXPECT_LE(std::abs(off.y()), 60) << "frame " << Text(o.outer) << " over " << Text(o.over);
    }
}

// The legend window dragged into the report area's middle comes back with
// its frame there at the next start and the one after.
TEST_F(FrameOnX, TheLegendComesBackWhereItWasLeft)
{
    shell_testing::SizeTestPages();
    Start();
    if (!Framed()) GTEST_SKIP() << "no window manager frames the window";
    QWidget* legend = &ShowLegend();
    ASSERT_TRUE(Framed(*legend));
    const QWidget& report = *frame->centralWidget();
    const QPoint left = report.mapToGlobal(QPoint(report.width() / 2, report.height() / 2)) - QPoint(80, 110);
    legend->move(left);
    (void)QTest::qWaitFor([&] { return legend->frameGeometry().topLeft() == left; }, 3000);
    ASSERT_EQ(legend->frameGeometry().topLeft(), left) << "the legend could not be left there";
    Exit();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Start();
        legend = &ShowLegend();
        EXPECT_EQ(legend->frameGeometry().topLeft(), left);
        Exit();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, FrameLeftOnX, ::testing::ValuesIn(kLeft),
                         [](const ::testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

} // namespace
